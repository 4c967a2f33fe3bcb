/*
 * Implements a drop-down that holds a list of members, shows the chosen one's name as its caption
 * and offers the list as a menu. The members come from the enumeration shared by the values on the
 * data path, or from callers through guiAddDropDownMember. ReadValue turns the current values into
 * a member. A menu choice comes back as a message carrying the member's identifier and ends in
 * SelectMember, which writes the value and then fires the change event. The look, paint and menu
 * helpers take a plain CBaseControl, so they do not depend on this class.
 */
#include "gui/controls/lists/drop_down_control.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declare.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/background_augment.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/decorators/icon_augment.h"
#include "gui/augments/commands/menu_augment.h"
#include "gui/augments/state/selection_augment.h"
#include "gui/augments/activation/tab_stop_augment.h"
#include "gui/controls/meta/common_value_type.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/settings/gui_preferences.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/dialogs/menus/menu_filler.h"
#include "gui/dialogs/menus/menu_item.h"
#include "gui/dialogs/menus/menu_node.h"

namespace {
// These identifiers are made from their text once, when Idents is first called, and reused for
// later messages and events.
struct DropDownIdents {
  IDENT ddi_idNakedType = IDENT::FromText("Control.DropDown_Naked");
  IDENT ddi_idMenu = IDENT::FromText("Menu.Default");
  IDENT ddi_idSelectItem = IDENT::FromText("Message.SelectDropDownItem");
  IDENT ddi_idModification = IDENT::FromText("Message.ModificationRequested");
  IDENT ddi_idValueChange = IDENT::FromText("Value change");
};
const DropDownIdents &Idents(void) {
  static const DropDownIdents ddi;
  return ddi;
}

// The enumeration the values share, or null; bit-flag sets are no
// enumerations.
CDataType_ValueField *CommonEnum(const CStaticStackArray<CMetaPointer> &amp) {
  CDataType *pdt = guiGetCommonValueType(amp);
  // A null type means the values share none. The kind must be tested before the cast, as only a
  // value field has the flag set and the entries.
  if (pdt == nullptr || pdt->dt_slKind != DTT_VALUEFIELD) return nullptr;
  CDataType_ValueField *pdtvf = static_cast<CDataType_ValueField *>(pdt);
  return pdtvf->dtvf_ulFlagSet == 0 ? pdtvf : nullptr;
}

// Receives the pointer that BuildStyle gave to the menu filler, so that pointer must be a
// CDropDownControl.
SLONG FillDropDownMenu(void *pvControl, IMenuNode *pmn) {
  static_cast<CDropDownControl *>(pvControl)->FillMenu(pmn);
  return 0;
}

// A null control or one of another type trips the code guard and yields null. The public functions
// below then do nothing or return an empty identifier or 0.
CDropDownControl *AsDropDown(CBaseControl *pbc) {
  if (CODEGUARD_FAILS(pbc != nullptr && guiIsObjectOfType(pbc, mdGetType<CDropDownControl>()))) return nullptr;
  return static_cast<CDropDownControl *>(pbc);
}
}  // namespace

CDropDownControl::CDropDownControl(void) {
  bc_ulControlFlags |= BCF_SYNC_ALLWAYS;
  ddc_addmMembers.SetGrowStep(16);
}

void CDropDownControl::BuildStyle(IDENT idControlType) {
  const DropDownIdents &ddi = Idents();
  // The naked type differs from the others only in having no border.
  if (idControlType != ddi.ddi_idNakedType) {
    guiCreateBorderDecorator(this, IDENT::FromText("Border.Thin_3D"), FALSE, IDENT());
  }
  IActivationAugment::AddGroup(guiAddActivationAugment(this), IDENT::FromText("ActivationGroup.FocusedControl"), TRUE);
  guiAddTabStopAugment(this);
  ICaptionAugment::SetAcceleratorMode(guiAddDropDownLook(this, "DropDown", TRUE), TRUE, TRUE);
  // The entries are supplied by FillMenu through this callback, so the menu offers the members
  // held at the time it is filled.
  guiAddDropDownMenu(this, ddi.ddi_idMenu, CCustomMenuFiller(this, &FillDropDownMenu));
  guiAddSelectionAugment(this);
}

BOOL CDropDownControl::HandleMessage(IDENT idMessage) {
  const DropDownIdents &ddi = Idents();
  if (idMessage == ddi.ddi_idSelectItem) {
    // Argument 0 is the identifier text that FillMenu put into the menu item. Without it there is
    // nothing to select, and the message is reported as not handled.
    const CString strMember = guiGetArgumentString(0);
    if (CODEGUARD_FAILS(guiArgumentsOk() && !strMember.IsEmpty())) return FALSE;
    // A choice from the menu is both written to the data and announced, unlike the selections that
    // ReadValue makes.
    SelectMember(IDENT::FromText(strMember.Text()), TRUE, TRUE);
    return TRUE;
  }
  if (idMessage == ddi.ddi_idModification) {
    IMenuAugment::SpawnMenu(guiGetMenuAugment(this), ddi.ddi_idMenu, nullptr);
    return TRUE;
  }
  return CBaseControl::HandleMessage(idMessage);
}

BOOL CDropDownControl::PaintContent(CDrawPort *pdp) {
  guiPaintDropDownLook(this, pdp);
  return TRUE;
}

// Members keep the order in which they are added, and neither identifiers nor values are checked
// for duplicates. The two searches below return the first match.
void CDropDownControl::AddMember(const char *strName, INDEX iValue, IDENT idMember, INDEX iPriority) {
  DropDownMember &ddm = ddc_addmMembers.Push();
  ddm.ddm_strName = strName != nullptr ? strName : "";
  ddm.ddm_iValue = iValue;
  ddm.ddm_iPriority = iPriority;
  ddm.ddm_idMember = idMember;
}

INDEX CDropDownControl::FindMemberIndex(IDENT idMember) const {
  for (INDEX i = 0; i < ddc_addmMembers.Count(); i++) {
    if (ddc_addmMembers[i].ddm_idMember == idMember) return i;
  }
  return -1;
}

// When two members share a value, the one added first stands for it. A value with no member gives
// an empty identifier.
IDENT CDropDownControl::FindMemberByValue(INDEX iValue) const {
  for (INDEX i = 0; i < ddc_addmMembers.Count(); i++) {
    if (ddc_addmMembers[i].ddm_iValue == iValue) return ddc_addmMembers[i].ddm_idMember;
  }
  return IDENT();
}

// An empty identifier clears the caption, and an unknown one shows "error!". Both are stored as
// the selection but return before the write and the event, so only a known member reaches the
// data.
void CDropDownControl::SelectMember(IDENT idMember, BOOL bWrite, BOOL bNotify) {
  ddc_idSelected = idMember;
  if (idMember == IDENT()) {
    SetCaption("");
    return;
  }
  const INDEX iMember = FindMemberIndex(idMember);
  if (iMember < 0) {
    SetCaption("error!");
    return;
  }
  SetCaption(ddc_addmMembers[iMember].ddm_strName.Text());
  // WriteValue takes the member from ddc_idSelected, which is why that is set at the top. Without
  // a root the write is skipped, so a list filled by a caller still works. The event comes last,
  // when the data already holds the new value.
  if (bWrite && bc_pdpDataPath->HasRoot()) WriteValue();
  if (bNotify) guiFireEvent(this, Idents().ddi_idValueChange);
}

void CDropDownControl::RebuildMembers(void) {
  // Clearing the selection makes the next ReadValue see any member it finds as a change and set
  // the caption again.
  ddc_idSelected = IDENT();
  ddc_addmMembers.Clear();
  CDataType_ValueField *pdtvf = CommonEnum(bc_pdpDataPath->ResolveAll());
  if (pdtvf == nullptr) {
    // With 0 stored here, ReadValue tries the rebuild again as long as the root's modification
    // count is not 0.
    ddc_iOBIAge = 0;
    return;
  }
  const BOOL bCodeNames = guiForceMDCodeNames();
  for (INDEX i = 0; i < pdtvf->dtvf_avfeEntries.Count(); i++) {
    const CDataType_ValueFieldEntry &vfe = pdtvf->dtvf_avfeEntries[i];
    // The identifier is made from the entry's name even when the description is shown, so the
    // choice of display text does not alter which member is selected.
    const IDENT idMember = IDENT::FromText(vfe.vfe_strName.Text());
    // An entry named "A" with the description "First" shows as "A" when code names are forced and
    // as "First" otherwise. Without forced names an entry that has no description is left out, and
    // its value then matches no member.
    if (bCodeNames && !vfe.vfe_strName.IsEmpty()) {
      AddMember(vfe.vfe_strName.Text(), vfe.vfe_slValue, idMember, 0);
    } else if (!vfe.vfe_strDescription.IsEmpty()) {
      AddMember(vfe.vfe_strDescription.Text(), vfe.vfe_slValue, idMember, 0);
    }
  }
  // ReadValue compares this count with the root's and rebuilds the list when they differ.
  ddc_iOBIAge = bc_pdpDataPath->dp_pdprRoot->GetModificationCount();
}

// Only the list is renewed here. The selection is left empty until ReadValue or SelectMember sets
// it.
void CDropDownControl::OnDataPathSet(const CDataPath &) { RebuildMembers(); }

void CDropDownControl::OnDataChanged(void) { ReadValue(); }

void CDropDownControl::WriteValue(void) {
  const INDEX iMember = FindMemberIndex(ddc_idSelected);
  // A selection that is empty or not in the list has no value to write, so the data stays as it
  // is.
  if (iMember < 0) return;
  const INDEX iValue = ddc_addmMembers[iMember].ddm_iValue;
  CStaticStackArray<CMetaPointer> amp;
  bc_pdpDataPath->ResolveAllInto(amp);
  const CDataType_ValueField *pdtvf = CommonEnum(amp);
  // The type is looked up afresh for the pointers just resolved, because the loop below writes to
  // them as raw INDEX values.
  if (pdtvf == nullptr) return;
  // An enumeration stored in another size would have the wrong bytes read and overwritten through
  // the INDEX pointer.
  if (CODEGUARD_FAILS(pdtvf->dt_slSize == SLONG(sizeof(INDEX)))) return;
  for (INDEX i = 0; i < amp.Count(); i++) {
    if (!amp[i].IsValid()) continue;
    INDEX *pi = static_cast<INDEX *>(amp[i].mp_pvObject);
    // Objects that already hold the value are passed over. With 2, 5, 5 in the data and 5 chosen,
    // only the first is notified and written.
    if (*pi == iValue) continue;
    // The notification runs while the old value is still in place, and guiDataPathWrite runs once
    // the new one is stored. Both take the object's index in the resolved array, so skipped
    // entries must still count.
    guiDataPathNotify(*bc_pdpDataPath, i);
    *pi = iValue;
    guiDataPathWrite(*bc_pdpDataPath, i);
  }
}

// Returns TRUE only when the selection changed. Without a root it leaves the selection and caption
// of a list filled by a caller untouched.
BOOL CDropDownControl::ReadValue(void) {
  if (!bc_pdpDataPath->HasRoot()) return FALSE;
  // This must come before the values are looked up, as FindMemberByValue searches the list that
  // the rebuild renews.
  if (bc_pdpDataPath->dp_pdprRoot->GetModificationCount() != ddc_iOBIAge) RebuildMembers();
  CStaticStackArray<CMetaPointer> amp;
  bc_pdpDataPath->ResolveAllInto(amp);
  const CDataType_ValueField *pdtvf = CommonEnum(amp);
  INDEX ctValues = 0;
  IDENT idCommon;
  BOOL bMixed = FALSE;
  if (pdtvf != nullptr) {
    if (CODEGUARD_FAILS(pdtvf->dt_slSize == SLONG(sizeof(INDEX)))) return FALSE;
    for (INDEX i = 0; i < amp.Count(); i++) {
      if (!amp[i].IsValid()) continue;
      const IDENT idMember = FindMemberByValue(*static_cast<const INDEX *>(amp[i].mp_pvObject));
      // The first valid value sets idCommon and the later ones are compared with it. For members
      // A, A, B the third sets bMixed, and ctValues ends at 3. Testing before storing keeps the
      // first value from being compared with the empty idCommon.
      if (ctValues > 0 && idMember != idCommon) bMixed = TRUE;
      if (ctValues == 0) idCommon = idMember;
      ctValues++;
    }
  }
  if (ctValues == 0) {
    // "(error)" means that the path gave pointers but none could be read as a shared enumeration,
    // "(no data)" that it gave none.
    SetCaption(amp.Count() > 0 ? "(error)" : "(no data)");
    return FALSE;
  }
  if (!bMixed) {
    if (idCommon == ddc_idSelected) return FALSE;
    // The value came from the data, so it is neither written back nor announced.
    SelectMember(idCommon, FALSE, FALSE);
    return TRUE;
  }
  const BOOL bHadSelection = ddc_idSelected != IDENT();
  // Dropping the selection lets a later return to a common member count as a change, which
  // replaces the "(mixed)" caption. SelectMember blanks the caption, so the text must be set after
  // it.
  if (bHadSelection) SelectMember(IDENT(), FALSE, FALSE);
  SetCaption("(mixed)");
  // The first mixed read after a selection returns TRUE. Further mixed reads return FALSE, as
  // there is no selection left to lose.
  return bHadSelection;
}

void CDropDownControl::FillMenu(IMenuNode *pmn) {
  for (INDEX i = 0; i < ddc_addmMembers.Count(); i++) {
    const DropDownMember &ddm = ddc_addmMembers[i];
    // The item carries the identifier as text, which HandleMessage turns back into an identifier
    // to find the member.
    const CCmdArgHolder cah = CCmdArgHolder::FromString(ddm.ddm_idMember.GetText());
    IMenuItem *pmi = IMenuNode::AddMessageItem(pmn, ddm.ddm_strName.Text(), Idents().ddi_idSelectItem, cah.cah_pcalList,
                                               this, IDENT());
    // The current member is marked in the menu. The item is checked first, since adding it can
    // give null.
    if (pmi != nullptr && ddm.ddm_idMember == ddc_idSelected) IMenuNode::SelectItem(pmn, guiGetNode(pmi));
  }
}

namespace {
// Asked on every paint of every drop-down: made once.
IDENT DropDownIcon(void) {
  static const IDENT s_id = IDENT::FromText("DropDown.Icon");
  return s_id;
}
}  // namespace

ICaptionAugment *guiAddDropDownLook(CBaseControl *pbc, const char *strCaptionStyle, BOOL bBackground) {
  ICaptionAugment *pca = guiAddCaptionAugment(pbc, strCaptionStyle);
  // The margin is 2 on the left and 9 on the right, the side where guiPaintDropDownArrow draws.
  ICaptionAugment::SetMargin(pca, Box2l{2, 0, 9, 0});
  ICaptionAugment::SetEllipsis(pca, TRUE);
  if (bBackground) guiAddBackgroundAugment(pbc);
  IIconAugment::SetIcon(guiAddIconAugment(pbc), DropDownIcon(), IDENT::FromText("Icon.Direction.Down_Enabled"));
  // The caption augment is handed back for further setup, as BuildStyle does with the accelerator
  // mode.
  return pca;
}

// The icon is looked up under the identifier that guiAddDropDownLook registered it with, so both
// must go through DropDownIcon.
void guiPaintDropDownArrow(CBaseControl *pbc, CDrawPort *pdp) {
  IIconAugment::PaintIcon(guiGetIconAugment(pbc), pdp, CGNodeAlign{GNAH_RIGHT, GNAV_CENTER}, Vector2l{4, 0},
                          DropDownIcon());
}

void guiPaintDropDownLook(CBaseControl *pbc, CDrawPort *pdp) {
  IBackgroundAugment *pba = guiGetBackgroundAugment(pbc);
  // The background is optional in guiAddDropDownLook, hence the null check. It is painted first so
  // that the caption and the arrow end up on top.
  if (pba != nullptr) IBackgroundAugment::PaintBackground(pba, pdp);
  ICaptionAugment::PaintCaption(guiGetCaptionAugment(pbc), pdp, FALSE);
  guiPaintDropDownArrow(pbc, pdp);
}

void guiAddDropDownMenu(CBaseControl *pbc, IDENT idMenu, const CCustomMenuFiller &cmf) {
  IMenuAugment *pma = guiAddMenuAugment(pbc, idMenu);
  IMenuAugment::SetAutoSpawn(pma, idMenu);
  // Double presses are listed beside single ones, so the menu opens on either, with the left or
  // the right button.
  for (MouseEventType met : {MET_LMOUSE_DOWN, MET_LMOUSE_DOWN2X, MET_RMOUSE_DOWN, MET_RMOUSE_DOWN2X}) {
    IMenuAugment::AddAutoSpawnEvent(pma, 0, met, idMenu);
  }
  IMenuAugment::SetSpawnOnExecute(pma, idMenu);
  IMenuAugment::DisableSpawnAtCursor(pma, idMenu);
  IMenuAugment::SetMenuFiller(pma, &cmf, idMenu);
}

CGuiNode *guiNewDropDownControl(void) {
  return guiNewControlPair<CDropDownControl, IBaseControl>(IDENT::FromText("Control.DropDown"));
}

void guiAddDropDownMember(CBaseControl *pbc, const char *strName, INDEX iValue, IDENT idMember) {
  CDropDownControl *pddc = AsDropDown(pbc);
  if (pddc == nullptr) return;
  // A member added as "Low" without an identifier gets the one made from "Low", which is then what
  // guiSetDropDownSelection expects for it.
  if (idMember == IDENT()) idMember = IDENT::FromText(strName != nullptr ? strName : "");
  pddc->AddMember(strName, iValue, idMember, 0);
}

void guiSetDropDownSelection(CBaseControl *pbc, IDENT idMember, BOOL bNotify) {
  CDropDownControl *pddc = AsDropDown(pbc);
  // Writing is always asked for here, and SelectMember leaves it out when the data path has no
  // root.
  if (pddc != nullptr) pddc->SelectMember(idMember, TRUE, bNotify);
}

IDENT guiGetDropDownSelection(CBaseControl *pbc) {
  CDropDownControl *pddc = AsDropDown(pbc);
  return pddc != nullptr ? pddc->ddc_idSelected : IDENT();
}

INDEX guiGetDropDownMemberValue(CBaseControl *pbc, IDENT idMember) {
  CDropDownControl *pddc = AsDropDown(pbc);
  if (pddc == nullptr) return 0;
  const INDEX iMember = pddc->FindMemberIndex(idMember);
  // A result of 0 can mean an unknown member as well as one whose value is 0. Callers that need to
  // tell them apart must know that the member exists.
  return iMember >= 0 ? pddc->ddc_addmMembers[iMember].ddm_iValue : 0;
}

void guiClearDropDown(CBaseControl *pbc) {
  CDropDownControl *pddc = AsDropDown(pbc);
  if (pddc == nullptr) return;
  // The selection goes together with the members, because an identifier without its member has no
  // value to write.
  pddc->ddc_idSelected = IDENT();
  pddc->ddc_addmMembers.Clear();
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(DropDownMember, 1)
    MD_MEMBER(CString, ddm_strName, 1, 0)
    MD_MEMBER(INDEX, ddm_iValue, 2, 0)
    MD_MEMBER(INDEX, ddm_iPriority, 3, 0)
    MD_MEMBER(IDENT, ddm_idMember, 4, 0)
  MD_END_CLASS()
  MD_CLASS(CDropDownControl, CBaseControl, 1)
    MD_MEMBER(IDENT, ddc_idSelected, 1, 0)
    MD_MEMBER(INDEX, ddc_iOBIAge, 2, 0)
    MD_MEMBER(CStaticStackArray<DropDownMember>, ddc_addmMembers, 3, 0)
  MD_END_CLASS()
}
