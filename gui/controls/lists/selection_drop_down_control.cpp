/*
 * Shows the selection of a source in a drop-down's caption and lets the user change it from a
 * menu. Source and control refer to each other, and SetSource and the two destructors keep both
 * sides in step. The caption is not pushed: OnIdle polls the source's two change counts, refreshes
 * when they differ from those last seen, and keeps an open default menu in line with the source.
 * Each object row carries its index in its identifier and its message; choosing it leads through
 * HandleMessage to SelectOrToggle, which brackets clearing and selecting so that listeners hear of
 * one change.
 */
#include "gui/controls/lists/selection_drop_down_control.h"

#include <algorithm>

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/handles/typed_handle.h"
#include "core/meta/types/declare.h"
#include "core/text/compare.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/background_augment.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/decorators/icon_augment.h"
#include "gui/augments/commands/menu_augment.h"
#include "gui/augments/state/selection_augment.h"
#include "gui/controls/lists/drop_down_control.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/type_registry.h"
#include "gui/dialogs/menus/menu_filler.h"
#include "gui/dialogs/menus/menu_check.h"
#include "gui/dialogs/menus/menu_item.h"
#include "gui/dialogs/menus/menu_node.h"
#include "platform/window/keyboard_state.h"

namespace {
struct SelectionIdents {
  IDENT si_idSingleType = IDENT::FromText("Control.SelectionDropDown");
  IDENT si_idDefaultMenu = IDENT::FromText("Menu.Default");
  IDENT si_idAdditionalMenu = IDENT::FromText("Menu.Additional");
  IDENT si_idSelectOrToggle = IDENT::FromText("Message.SelectOrToggleObject");
};
const SelectionIdents &Idents(void) {
  // Built on the first call rather than during static initialisation, and shared by all controls
  // afterwards.
  static const SelectionIdents si;
  return si;
}

CSelectionDropDownControl *Target(CGuiNode *pgn) {
  // This check is what makes the static_cast valid; callers have to handle null.
  if (!guiIsObjectOfType(pgn, mdGetType<CSelectionDropDownControl>())) return nullptr;
  return static_cast<CSelectionDropDownControl *>(pgn);
}

// Fills the default menu, or the additional commands.
class CSelectionMenuFiller : public CMenuFiller {
public:
  MD_DECLARE_TYPE()
  Handle<CGuiNode> smf_hgnControl;
  // Chooses between the control's two fill methods; everything else about the two menus' fillers
  // is the same.
  BOOL smf_bAdditional = FALSE;

  SLONG CopyFrom(const CMenuFiller &mfOther) override {
    // A filler of another type is refused and this one keeps its members.
    if (CODEGUARD_FAILS(guiIsObjectOfType(&mfOther, mdGetType<CSelectionMenuFiller>()))) return 0;
    const CSelectionMenuFiller &smf = static_cast<const CSelectionMenuFiller &>(mfOther);
    smf_hgnControl = smf.smf_hgnControl;
    smf_bAdditional = smf.smf_bAdditional;
    return 0;
  }
  CMenuFiller *Clone(void) const override {
    CSelectionMenuFiller *psmf = new (mdGetType<CSelectionMenuFiller>()) CSelectionMenuFiller;
    psmf->CopyFrom(*this);
    return psmf;
  }
  SLONG Fill(IMenuNode *pmn) override {
    // The control is looked up through the handle at each fill. If that does not yield a selection
    // drop-down, nothing is added to the menu.
    CSelectionDropDownControl *psdd = Target(smf_hgnControl.Get());
    if (CODEGUARD_FAILS(psdd != nullptr)) return 0;
    if (smf_bAdditional) {
      psdd->FillAdditionalMenu(pmn);
    } else {
      psdd->FillDefaultMenu(pmn);
    }
    return 0;
  }
};

// The array owns the new entry until DeleteCommands frees it. The arguments are copied, so the
// caller keeps its own list and the entry's destructor deletes the copy. A null caption becomes an
// empty one.
void AddCommand(CStaticStackArray<CSDDCustomCommands *> &acc, const char *strCaption, IDENT idCommand,
                const CCmdArgList *pcalArgs) {
  CSDDCustomCommands *pcc = new CSDDCustomCommands;
  pcc->cc_strCaption = strCaption != nullptr ? strCaption : "";
  pcc->cc_idCommand = idCommand;
  pcc->cc_pcalArgList = pcalArgs != nullptr ? guiCopyArgumentList(pcalArgs) : nullptr;
  acc.Push() = pcc;
}

void AddCommandItems(IMenuNode *pmn, const CStaticStackArray<CSDDCustomCommands *> &acc) {
  for (INDEX i = 0; i < acc.Count(); i++) {
    IMenuNode::AddItem(pmn, acc[i]->cc_strCaption.Text(), acc[i]->cc_idCommand, acc[i]->cc_pcalArgList, IDENT());
  }
}

void DeleteCommands(CStaticStackArray<CSDDCustomCommands *> &acc) {
  for (INDEX i = 0; i < acc.Count(); i++) delete acc[i];
  // Clearing drops the pointers that have just been freed.
  acc.Clear();
}
}  // namespace

// Opens a bracket in which notifications are held back until EndChange. Brackets do not nest: a
// second BeginChange is refused, as it would overwrite the saved counts and lose a pending mark.
void CSelectionChangeNotifier::BeginChange(void) {
  if (CODEGUARD_FAILS(!scn_bInChange)) return;
  scn_bInChange = TRUE;
  scn_ctSavedA = scn_ctChangesA;
  scn_ctSavedB = scn_ctChangesB;
}

void CSelectionChangeNotifier::NotifyA(void) {
  if (scn_bInChange) {
    // Leaves a mark instead of calling the listeners. With the count at 5, three calls inside a
    // bracket set the saved value to -1; EndChange sees that it differs from 5 and notifies once,
    // raising the count to 6.
    scn_ctSavedA = -1;
    return;
  }
  // Raised before the listeners run, so one that reads the count gets the new value.
  scn_ctChangesA++;
  for (INDEX i = 0; i < scn_alrA.Count(); i++) scn_alrA[i].lr_pf(scn_alrA[i].lr_pvUserData);
}

// Works like NotifyA on its own count and listeners, so a bracket can end with one kind of
// notification, both or none.
void CSelectionChangeNotifier::NotifyB(void) {
  if (scn_bInChange) {
    scn_ctSavedB = -1;
    return;
  }
  scn_ctChangesB++;
  for (INDEX i = 0; i < scn_alrB.Count(); i++) scn_alrB[i].lr_pf(scn_alrB[i].lr_pvUserData);
}

void CSelectionChangeNotifier::EndChange(void) {
  if (CODEGUARD_FAILS(scn_bInChange)) return;
  // Has to be cleared first, or the calls below would only set their marks again and no listener
  // would be called.
  scn_bInChange = FALSE;
  if (scn_ctChangesA != scn_ctSavedA) NotifyA();
  if (scn_ctChangesB != scn_ctSavedB) NotifyB();
}

CSelectionSource::~CSelectionSource(void) {
  // Each detach takes the control off the list.
  while (ss_apsddShownIn.Count() > 0) ss_apsddShownIn[ss_apsddShownIn.Count() - 1]->SetSource(nullptr);
}

CSDDCustomCommands::~CSDDCustomCommands(void) {
  if (cc_pcalArgList != nullptr) guiDeleteArgumentList(cc_pcalArgList);
}

CSelectionDropDownControl::CSelectionDropDownControl(void) {
  sdd_accCustom.SetGrowStep(16);
  sdd_accAdditional.SetGrowStep(16);
}

CSelectionDropDownControl::~CSelectionDropDownControl(void) {
  // The source outlives the control: it must not detach a freed one.
  Unlist();
  DeleteCommands(sdd_accCustom);
  DeleteCommands(sdd_accAdditional);
}

void CSelectionDropDownControl::BuildStyle(IDENT idControlType) {
  const SelectionIdents &si = Idents();
  // A control built under any identifier but the single one allows several objects to be selected.
  if (idControlType != si.si_idSingleType) sdd_ulFlags |= SDDF_MULTI_SELECT;
  guiCreateBorderDecorator(this, IDENT::FromText("Border.Thin_3D"), FALSE, IDENT());
  IActivationAugment::AddGroup(guiAddActivationAugment(this), IDENT::FromText("ActivationGroup.FocusedControl"), TRUE);
  ICaptionAugment::SetAcceleratorMode(guiAddDropDownLook(this, "Selection", TRUE), TRUE, TRUE);

  // The left button opens the default menu and the right button the additional one, each on single
  // and double clicks.
  IMenuAugment *pma = guiAddMenuAugment(this, si.si_idDefaultMenu);
  IMenuAugment::AddMenuEntry(pma, si.si_idAdditionalMenu);
  CSelectionMenuFiller smf;
  smf.smf_hgnControl = this;
  IMenuAugment::SetAutoSpawn(pma, si.si_idDefaultMenu);
  IMenuAugment::AddAutoSpawnEvent(pma, 0, MET_LMOUSE_DOWN, si.si_idDefaultMenu);
  IMenuAugment::AddAutoSpawnEvent(pma, 0, MET_LMOUSE_DOWN2X, si.si_idDefaultMenu);
  IMenuAugment::SetSpawnOnExecute(pma, si.si_idDefaultMenu);
  IMenuAugment::DisableSpawnAtCursor(pma, si.si_idDefaultMenu);
  IMenuAugment::SetMenuFiller(pma, &smf, si.si_idDefaultMenu);
  // The same local filler now serves the additional menu. Setting the flag before the default menu
  // has its filler would give that menu the wrong entries.
  smf.smf_bAdditional = TRUE;
  IMenuAugment::SetAutoSpawn(pma, si.si_idAdditionalMenu);
  IMenuAugment::AddAutoSpawnEvent(pma, 0, MET_RMOUSE_DOWN, si.si_idAdditionalMenu);
  IMenuAugment::AddAutoSpawnEvent(pma, 0, MET_RMOUSE_DOWN2X, si.si_idAdditionalMenu);
  IMenuAugment::DisableSpawnAtCursor(pma, si.si_idAdditionalMenu);
  IMenuAugment::SetMenuFiller(pma, &smf, si.si_idAdditionalMenu);
  guiAddSelectionAugment(this);
}

// Takes the control off its source's list but leaves sdd_pssSource set; SetSource overwrites it
// right after, and the destructor no longer uses it.
void CSelectionDropDownControl::Unlist(void) {
  if (sdd_pssSource == nullptr) return;
  CStaticStackArray<CSelectionDropDownControl *> &apsdd = sdd_pssSource->ss_apsddShownIn;
  // Runs backwards so that removing an entry does not shift one that is still to be checked.
  for (INDEX i = apsdd.Count() - 1; i >= 0; i--) {
    if (apsdd[i] == this) apsdd.RemoveAt(i);
  }
}

void CSelectionDropDownControl::SetSource(CSelectionSource *pss) {
  // Must come before the new pointer is stored, since it finds the list through the old one.
  Unlist();
  sdd_pssSource = pss;
  if (pss != nullptr) pss->ss_apsddShownIn.Push() = this;
  // Resets the counts last seen, so that the next OnIdle finds a difference and refreshes the
  // caption for the new source.
  sdd_iSeenChangeA = -1;
  sdd_iSeenChangeB = -1;
  // Detached, nothing polls: the caption says so at once. A terminated
  // control, detached by its source going, may have lost its caption.
  if (pss == nullptr && guiGetCaptionAugment(this) != nullptr) RefreshCaption();
}

void CSelectionDropDownControl::AddCustomCommand(const char *strCaption, IDENT idCommand, const CCmdArgList *pcal) {
  AddCommand(sdd_accCustom, strCaption, idCommand, pcal);
}

void CSelectionDropDownControl::AddAdditionalCommand(const char *strCaption, IDENT idCommand,
                                                     const CCmdArgList *pcal) {
  AddCommand(sdd_accAdditional, strCaption, idCommand, pcal);
}

CString CSelectionDropDownControl::CaptionText(void) {
  CSelectionSource *pss = sdd_pssSource;
  if (pss == nullptr) return CString("uninitialized");
  const INDEX ctSelected = pss->GetSelectedCount();
  if (ctSelected <= 0) return CString("(none)");
  if (ctSelected > 1) return strPrintF("%1 object(s)", ctSelected);
  // The argument 0 is a position within the selection; GetSelectedObject turns it into the
  // object's index in the source.
  const CString strName = pss->GetObjectName(pss->GetSelectedObject(0)).GetText();
  return strName.Length() > 0 ? strName : CString("<unnamed>");
}

void CSelectionDropDownControl::RefreshCaption(void) {
  ICaptionAugment::SetCaption(guiGetCaptionAugment(this), CaptionText().Text());
}

BOOL CSelectionDropDownControl::OnIdle(void) {
  CSelectionSource *pss = sdd_pssSource;
  if (pss == nullptr) return FALSE;
  const INDEX iChangeA = pss->GetChangeCountA(), iChangeB = pss->GetChangeCountB();
  // The counts serve only as a sign of change, so any difference will do. They are stored after
  // the refresh to keep the next idle call from repeating it.
  if (iChangeA != sdd_iSeenChangeA || iChangeB != sdd_iSeenChangeB) {
    RefreshCaption();
    Invalidate();
    sdd_iSeenChangeA = iChangeA;
    sdd_iSeenChangeB = iChangeB;
  }
  IMenuAugment *pma = guiGetMenuAugment(this);
  CGuiNode *pgnMenu = IMenuAugment::GetSpawnedMenu(pma);
  // Only the default menu holds object rows, so the additional one needs no matching.
  if (pgnMenu == nullptr || IMenuAugment::GetMenuIdent(pma) != Idents().si_idDefaultMenu) return TRUE;
  // The open menu follows the source; one that misses an object's item, or
  // still lists an object the source no longer has, is out of date and
  // closes.
  const INDEX ctObjects = pss->GetObjectCount();
  // Rows are numbered from 0 without gaps, so one probe past the end is enough: with 3 objects, a
  // row named Object 3 means that the menu was filled when there were more.
  if (guiFindMenuCheck(pgnMenu, IDENT::FromText(strPrintF("Object %1", ctObjects).Text())) != nullptr) {
    IMenuAugment::TerminateMenu(pma);
    return FALSE;
  }
  for (INDEX i = 0; i < ctObjects; i++) {
    // Rows are found by identifier because their order in the menu follows the names, not the
    // indices.
    IMenuCheck *pmc = guiFindMenuCheck(pgnMenu, IDENT::FromText(strPrintF("Object %1", i).Text()));
    if (pmc == nullptr) {
      IMenuAugment::TerminateMenu(pma);
      return FALSE;
    }
    const BOOL bSelected = pss->IsSelected(i);
    if (IMenuCheck::IsChecked(pmc) == bSelected) continue;
    if (bSelected) {
      IMenuCheck::Check(pmc);
    } else {
      IMenuCheck::Uncheck(pmc);
    }
  }
  return TRUE;
}

BOOL CSelectionDropDownControl::PaintContent(CDrawPort *pdp) {
  guiPaintDropDownLook(this, pdp);
  return TRUE;
}

void CSelectionDropDownControl::ListObjects(std::vector<SelectionMenuRow> &arows) {
  CSelectionSource *pss = sdd_pssSource;
  if (pss == nullptr) return;
  for (INDEX i = 0; i < pss->GetObjectCount(); i++) {
    SelectionMenuRow row;
    row.smr_strName = pss->GetObjectName(i).GetText();
    if (row.smr_strName.Length() == 0) row.smr_strName = "<unnamed>";
    row.smr_strItem = strPrintF("Object %1", i);
    // Sorting separates a row's place from the object's index, so the row has to carry the index
    // along.
    row.smr_iObject = i;
    row.smr_bSelected = pss->IsSelected(i);
    arows.push_back(row);
  }
  // Compares without regard to case. std::sort promises no order among equal names, but each row
  // still leads to its own object.
  std::sort(arows.begin(), arows.end(), [](const SelectionMenuRow &a, const SelectionMenuRow &b) {
    return strCompareNoCase(a.smr_strName.Text(), b.smr_strName.Text()) < 0;
  });
}

void CSelectionDropDownControl::FillDefaultMenu(IMenuNode *pmn) {
  AddCommandItems(pmn, sdd_accCustom);
  std::vector<SelectionMenuRow> arows;
  ListObjects(arows);
  for (const SelectionMenuRow &row : arows) {
    IMenuCheck *pmc = IMenuNode::AddCheck(pmn, row.smr_strName.Text());
    if (pmc == nullptr) continue;
    guiSetNodeIdentifier(guiGetNode(pmc), IDENT::FromText(row.smr_strItem.Text()));
    const CCmdArgHolder cah = CCmdArgHolder::FromIndex(row.smr_iObject);
    // Sends the object's index back to this control, where HandleMessage reads it as argument 0.
    IMenuCheck::SetMessage(pmc, Idents().si_idSelectOrToggle, cah.cah_pcalList, this);
    if (row.smr_bSelected) IMenuCheck::Check(pmc);
  }
  // Without additional commands the menu ends with the objects, with no trailing separator or
  // empty submenu.
  if (sdd_accAdditional.Count() == 0) return;
  IMenuNode::AddSeparator(pmn);
  CSelectionMenuFiller smf;
  smf.smf_hgnControl = this;
  smf.smf_bAdditional = TRUE;
  IMenuNode::AddSpawner(pmn, "Actions", &smf);
}

void CSelectionDropDownControl::FillAdditionalMenu(IMenuNode *pmn) { AddCommandItems(pmn, sdd_accAdditional); }

void CSelectionDropDownControl::SelectOrToggle(INDEX iObject) {
  CSelectionSource *pss = sdd_pssSource;
  if (CODEGUARD_FAILS(pss != nullptr)) return;
  // Read before ClearSelection runs, which would make the answer useless for the Shift case.
  const BOOL bSelected = pss->IsSelected(iObject);
  const BOOL bShift = (guiGetModifierKeys() & WND_MOD_SHIFT) != 0;
  CSelectionChangeNotifier &scn = pss->ss_scnNotifier;
  if (sdd_ulFlags & SDDF_MULTI_SELECT) {
    // In multiple selection Shift toggles this object alone. That is a single change and needs no
    // bracket.
    if (bShift) {
      if (bSelected) {
        pss->Deselect(iObject);
      } else {
        pss->Select(iObject);
      }
      return;
    }
    // Without the bracket, listeners could be called between the two steps and see an empty
    // selection.
    scn.BeginChange();
    pss->ClearSelection();
    pss->Select(iObject);
    scn.EndChange();
    return;
  }
  scn.BeginChange();
  pss->ClearSelection();
  if (bShift && bSelected) {
    // Shift on the selected object leaves nothing selected.
    scn.EndChange();
    return;
  }
  pss->Select(iObject);
  scn.EndChange();
  // In single selection a plain choice closes the menu, while Shift leaves it open. With multiple
  // selection this method never closes it, and OnIdle updates the check marks.
  if (!bShift) {
    IMenuAugment *pma = guiGetMenuAugment(this);
    if (IMenuAugment::GetSpawnedMenu(pma) != nullptr) IMenuAugment::TerminateMenu(pma);
  }
}

BOOL CSelectionDropDownControl::HandleMessage(IDENT idMessage) {
  if (idMessage != Idents().si_idSelectOrToggle) return CBaseControl::HandleMessage(idMessage);
  const INDEX iObject = guiGetArgumentIndex(0);
  // Checked after the read, so a missing or unsuitable argument is caught before the index is
  // used.
  if (CODEGUARD_FAILS(guiArgumentsOk())) return FALSE;
  SelectOrToggle(iObject);
  return TRUE;
}

CGuiNode *guiNewSelectionDropDownControl(void) {
  // This is the identifier BuildStyle compares with, so a control styled under it selects one
  // object at a time.
  return guiNewControlPair<CSelectionDropDownControl, IBaseControl>(IDENT::FromText("Control.SelectionDropDown"));
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CSDDCustomCommands, 1)
  MD_END_CLASS()
  MD_CLASS(CSelectionDropDownControl, CBaseControl, 1)
  MD_END_CLASS()
  MD_CLASS(CSelectionMenuFiller, CMenuFiller, 1)
    MD_MEMBER(Handle<CGuiNode>, smf_hgnControl, 1, 0)
    MD_MEMBER(BOOL, smf_bAdditional, 2, 0)
  MD_END_CLASS()
}
