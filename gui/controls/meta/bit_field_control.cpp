/*
 * Shows and edits a set of flags held by an integer value, for all objects of a data path at once.
 * RebuildMembers lists the flag names from the metadata type of the value; ReadValue then brings
 * the value the objects agree on into bfc_uqBitsState, from which both the caption and the check
 * marks of the menu are made. A menu choice comes back as a message, passes through Toggle into
 * that state and goes out to the objects by WriteValue. The state is 64 bits wide whatever the
 * stored size.
 */
#include "gui/controls/meta/bit_field_control.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declare.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/background_augment.h"
#include "gui/augments/state/blocker_augment.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/decorators/icon_augment.h"
#include "gui/augments/commands/menu_augment.h"
#include "gui/augments/state/selection_augment.h"
#include "gui/augments/activation/tab_stop_augment.h"
#include "gui/controls/meta/common_value_type.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/controls/lists/drop_down_control.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/gui_args.h"
#include "gui/core/settings/gui_preferences.h"
#include "gui/dialogs/menus/menu_check.h"
#include "gui/dialogs/menus/menu_filler.h"
#include "gui/dialogs/menus/menu_node.h"

namespace {
struct BitFieldIdents {
  IDENT bfi_idType = IDENT::FromText("Control.BitField");
  IDENT bfi_idMenu = IDENT::FromText("Menu.Default");
  IDENT bfi_idToggle = IDENT::FromText("Message.ToggleBitFieldItem");
  IDENT bfi_idModification = IDENT::FromText("Message.ModificationRequested");
  IDENT bfi_idCustomCaption = IDENT::FromText("NodeState.CustomCaption");
};
// The identifiers are made at the first call and shared by the controls from then on.
const BitFieldIdents &Idents(void) {
  static const BitFieldIdents bfi;
  return bfi;
}

// Integers and flag sets; a string is a simple type of the metadata system
// but holds no bits.
BOOL IsBitsType(const CDataType *pdt) {
  if (pdt == nullptr) return FALSE;
  if (pdt->dt_slKind == DTT_VALUEFIELD) return TRUE;
  return pdt->dt_slKind == DTT_SIMPLE && pdt != mdGetType<CString>();
}

BOOL IsReadableSize(SLONG slSize) { return slSize == 1 || slSize == 2 || slSize == 4 || slSize == 8; }

// Smaller values are extended with zeros: a byte of 0x80 reads as 128, not as a negative number.
// Type and address must not be null, which the callers check with HasValue. A size other than 1,
// 2, 4 or 8 reads as 0.
UQUAD ReadBits(const CMetaPointer &mp) {
  switch (mp.mp_pdtType->dt_slSize) {
    case 1: return *static_cast<const UBYTE *>(mp.mp_pvObject);
    case 2: return *static_cast<const UWORD *>(mp.mp_pvObject);
    case 4: return *static_cast<const ULONG *>(mp.mp_pvObject);
    case 8: return *static_cast<const UQUAD *>(mp.mp_pvObject);
  }
  return 0;
}

// Cuts the 64-bit state to what a value of this size can hold, so that it can be compared with the
// result of ReadBits: 0x180 becomes 0x80 for one byte.
UQUAD Narrow(UQUAD uq, SLONG slSize) {
  switch (slSize) {
    case 1: return uq & 0xFFu;
    case 2: return uq & 0xFFFFu;
    case 4: return uq & 0xFFFFFFFFu;
  }
  return uq;
}

void WriteBits(const CMetaPointer &mp, UQUAD uq) {
  switch (mp.mp_pdtType->dt_slSize) {
    case 1: *static_cast<UBYTE *>(mp.mp_pvObject) = UBYTE(uq); break;
    case 2: *static_cast<UWORD *>(mp.mp_pvObject) = UWORD(uq); break;
    case 4: *static_cast<ULONG *>(mp.mp_pvObject) = ULONG(uq); break;
    case 8: *static_cast<UQUAD *>(mp.mp_pvObject) = uq; break;
  }
}

BOOL HasValue(const CMetaPointer &mp) { return mp.mp_pdtType != nullptr && mp.mp_pvObject != nullptr; }

// Flags are INDEX values: they meet only the low half of the state.
BOOL SharesBit(INDEX iBit, UQUAD uqState) { return (ULONG(iBit) & ULONG(uqState)) != 0; }

// Leads from the plain function pointer that CCustomMenuFiller takes to the method. The cast is
// unchecked, so the pointer registered with it must be a CBitFieldControl, as it is in BuildStyle.
SLONG FillBitFieldMenu(void *pvControl, IMenuNode *pmn) {
  static_cast<CBitFieldControl *>(pvControl)->FillMenu(pmn);
  return 0;
}
}  // namespace

CBitFieldControl::CBitFieldControl(void) {
  bc_ulControlFlags |= BCF_SYNC_ALLWAYS;
  bfc_abfmMembers.SetGrowStep(16);
}

void CBitFieldControl::BuildStyle(IDENT idControlType) {
  const BitFieldIdents &bfi = Idents();
  // A control built under another identifier gets no border; the steps after this one apply to it
  // as well.
  if (idControlType == bfi.bfi_idType) {
    guiCreateBorderDecorator(this, IDENT::FromText("Border.Thin_3D"), FALSE, IDENT());
  }
  IActivationAugment::AddGroup(guiAddActivationAugment(this), IDENT::FromText("ActivationGroup.FocusedControl"), TRUE);
  guiAddTabStopAugment(this);
  ICaptionAugment::SetAcceleratorMode(guiAddDropDownLook(this, "BitField", TRUE), TRUE, FALSE);
  guiAddDropDownMenu(this, bfi.bfi_idMenu, CCustomMenuFiller(this, &FillBitFieldMenu));
  guiAddSelectionAugment(this);
}

BOOL CBitFieldControl::PaintContent(CDrawPort *pdp) {
  guiPaintDropDownLook(this, pdp);
  return TRUE;
}

BOOL CBitFieldControl::HandleMessage(IDENT idMessage) {
  const BitFieldIdents &bfi = Idents();
  if (idMessage == bfi.bfi_idToggle) {
    const INDEX iBit = guiGetArgumentIndex(0);
    // The argument is fetched first and judged afterwards; iBit may be used only once this check
    // has passed.
    if (CODEGUARD_FAILS(guiArgumentsOk())) return FALSE;
    Toggle(iBit);
    return TRUE;
  }
  if (idMessage == bfi.bfi_idModification) {
    IMenuAugment::SpawnMenu(guiGetMenuAugment(this), bfi.bfi_idMenu, nullptr);
    return TRUE;
  }
  return CBaseControl::HandleMessage(idMessage);
}

// A flag counts as set as soon as one of its bits is. With a flag of value 3 and state 1 the
// toggle therefore clears both bits and gives 0, and the next toggle gives 3. A flag of value 0
// shares no bit and leaves the state as it is.
void CBitFieldControl::Toggle(INDEX iBit) {
  // Widened with its sign: a flag of bit 31 covers the whole upper half too.
  const UQUAD uqBits = UQUAD(SQUAD(iBit));
  if (SharesBit(iBit, bfc_uqBitsState)) {
    bfc_uqBitsState &= ~uqBits;
  } else {
    bfc_uqBitsState |= uqBits;
  }
  UpdateCaption();
  WriteValue();
}

void CBitFieldControl::AddMember(const char *strName, INDEX iBit) {
  BitFieldMember &bfm = bfc_abfmMembers.Push();
  bfm.bfm_strName = strName != nullptr ? strName : "";
  bfm.bfm_iBit = iBit;
  UpdateCaption();
}

// Joins the names of the set flags in list order: with A=1, B=2, C=4 and state 5 the caption is
// "A,C". Bits that no listed flag covers do not show, so a nonzero state can still read "(none)".
void CBitFieldControl::UpdateCaption(void) {
  if (guiIsStateBlocked(this, Idents().bfi_idCustomCaption)) return;
  CString strCaption;
  for (INDEX i = 0; i < bfc_abfmMembers.Count(); i++) {
    const BitFieldMember &bfm = bfc_abfmMembers[i];
    if (!SharesBit(bfm.bfm_iBit, bfc_uqBitsState)) continue;
    strCaption = strCaption.IsEmpty() ? bfm.bfm_strName : strCaption + "," + bfm.bfm_strName;
  }
  SetCaption(strCaption.IsEmpty() ? "(none)" : strCaption.Text());
}

void CBitFieldControl::FillMenu(IMenuNode *pmn) {
  for (INDEX i = 0; i < bfc_abfmMembers.Count(); i++) {
    const BitFieldMember &bfm = bfc_abfmMembers[i];
    IMenuCheck *pmc = IMenuNode::AddCheck(pmn, bfm.bfm_strName.Text());
    // The item carries the flag's value, not its position in the list, so Toggle can use it
    // without looking at the list again.
    const CCmdArgHolder cah = CCmdArgHolder::FromIndex(bfm.bfm_iBit);
    IMenuCheck::SetMessage(pmc, Idents().bfi_idToggle, cah.cah_pcalList, this);
    if (SharesBit(bfm.bfm_iBit, bfc_uqBitsState)) IMenuCheck::Check(pmc);
  }
}

// An unbound path resolves to an empty list and so to no common type, which ends the rebuild
// early. A plain integer passes the type test but names no flags, so its list stays empty.
void CBitFieldControl::RebuildMembers(void) {
  bfc_abfmMembers.Clear();
  CDataType *pdt = guiGetCommonValueType(bc_pdpDataPath->ResolveAll());
  if (!IsBitsType(pdt) || !bc_pdpDataPath->HasRoot()) {
    // Zero differs from a nonzero modification count, so the next ReadValue tries again to build
    // the list.
    bfc_iOBIAge = 0;
    return;
  }
  if (pdt->dt_slKind == DTT_VALUEFIELD) {
    const CDataType_ValueField *pdtvf = static_cast<const CDataType_ValueField *>(pdt);
    const BOOL bCodeNames = guiForceMDCodeNames();
    for (INDEX i = 0; i < pdtvf->dtvf_avfeEntries.Count(); i++) {
      const CDataType_ValueFieldEntry &vfe = pdtvf->dtvf_avfeEntries[i];
      // With code names forced, an entry lacking one falls back to its description. Otherwise an
      // entry without a description is left out, even if it has a code name.
      if (bCodeNames && !vfe.vfe_strName.IsEmpty()) {
        AddMember(vfe.vfe_strName.Text(), vfe.vfe_slValue);
      } else if (!vfe.vfe_strDescription.IsEmpty()) {
        AddMember(vfe.vfe_strDescription.Text(), vfe.vfe_slValue);
      }
    }
  }
  bfc_iOBIAge = bc_pdpDataPath->dp_pdprRoot->GetModificationCount();
}

void CBitFieldControl::OnDataPathSet(const CDataPath &) { RebuildMembers(); }

void CBitFieldControl::OnDataChanged(void) { ReadValue(); }

BOOL CBitFieldControl::ReadValue(void) {
  // After a modification the listed flags may belong to an earlier type, so they are renewed
  // before the bits are read and named.
  if (bc_pdpDataPath->HasRoot() && bc_pdpDataPath->dp_pdprRoot->GetModificationCount() != bfc_iOBIAge) {
    RebuildMembers();
  }
  CStaticStackArray<CMetaPointer> amp;
  bc_pdpDataPath->ResolveAllInto(amp);
  const char *strNoValue = amp.Count() == 0 ? "(no data)" : "(error)";
  if (!IsBitsType(guiGetCommonValueType(amp))) {
    SetCaption(strNoValue);
    return FALSE;
  }
  // A separate mark for the first value is needed because 0 is a proper value and cannot stand for
  // "nothing read yet".
  BOOL bRead = FALSE;
  BOOL bMixed = FALSE;
  UQUAD uqCandidate = 0;
  for (INDEX i = 0; i < amp.Count(); i++) {
    if (!HasValue(amp[i])) continue;
    const UQUAD uq = ReadBits(amp[i]);
    if (!bRead) {
      uqCandidate = uq;
      bRead = TRUE;
    } else if (uq != uqCandidate) {
      bMixed = TRUE;
    }
  }
  if (!bRead) {
    SetCaption(strNoValue);
    return FALSE;
  }
  if (bMixed) {
    SetCaption("(mixed)");
    return FALSE;
  }
  if (uqCandidate == bfc_uqBitsState) return FALSE;
  bfc_uqBitsState = uqCandidate;
  UpdateCaption();
  return TRUE;
}

void CBitFieldControl::WriteValue(void) {
  CStaticStackArray<CMetaPointer> amp;
  bc_pdpDataPath->ResolveAllInto(amp);
  if (!IsBitsType(guiGetCommonValueType(amp))) return;
  // Entry i belongs to object i of the root, since resolving adds an entry even where the path
  // fits nothing. That is why the same index can be handed to the two notification calls.
  for (INDEX i = 0; i < amp.Count(); i++) {
    // Another size would read as 0 and not be written, yet still be announced as a change.
    if (!HasValue(amp[i]) || !IsReadableSize(amp[i].mp_pdtType->dt_slSize)) continue;
    const UQUAD uqNew = Narrow(bfc_uqBitsState, amp[i].mp_pdtType->dt_slSize);
    // An object that already holds the value is neither written nor announced.
    if (ReadBits(amp[i]) == uqNew) continue;
    guiDataPathNotify(*bc_pdpDataPath, i);
    WriteBits(amp[i], uqNew);
    guiDataPathWrite(*bc_pdpDataPath, i);
  }
}

CGuiNode *guiNewBitFieldControl(void) { return guiNewControlPair<CBitFieldControl, IBaseControl>(Idents().bfi_idType); }

// clang-format off
MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(BitFieldMember, 1)
    MD_MEMBER(CString, bfm_strName, 1, 0)
    MD_MEMBER(INDEX, bfm_iBit, 2, 0)
  MD_END_CLASS()
  MD_CLASS(CBitFieldControl, CBaseControl, 1)
    MD_MEMBER(UQUAD, bfc_uqBitsState, 1, 0)
    MD_MEMBER(CStaticStackArray<BitFieldMember>, bfc_abfmMembers, 2, 0)
    MD_MEMBER(INDEX, bfc_iOBIAge, 3, 0)
  MD_END_CLASS()
}
