/*
 * Manages a column of radio buttons of which at most one is on, and can tie the choice to an
 * enumeration member reached through a data path. Each item joins an identifier, a value and a
 * button. Clicks, keyboard commands and calls through the handle end in SelectItem, which moves
 * the group selection, writes the bound member if asked to and fires the change message. In the
 * other direction, a new data path rebuilds the items from the enumeration's entries, and changed
 * data selects the matching item without writing it back.
 */
#include "gui/controls/basic/radio_control.h"

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/augments/activation/tab_stop_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/basic/radio_button.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/settings/gui_preferences.h"
#include "gui/core/nodes/node_coords.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/input/shortcut_keys.h"

namespace {
// The selection group and the request message must be spelt as the radio button spells them. With
// another group a selected button would not draw itself as on, and with another message its clicks
// would not arrive here.
struct RadioControlIdents {
  IDENT rci_idType = IDENT::FromText("Control.Radio");
  IDENT rci_idHandler = IDENT::FromText("CommandHandler.RadioControl");
  IDENT rci_idFocusGroup = IDENT::FromText("ActivationGroup.FocusedControl");
  IDENT rci_idGroupOn = IDENT::FromText("SelectionGroup.RadioOn");
  IDENT rci_idRequest = IDENT::FromText("Message.RequestSelection");
  IDENT rci_idChanged = IDENT::FromText("Message.SelectionChanged");
};
const RadioControlIdents &Idents(void) {
  static const RadioControlIdents rci;
  return rci;
}

// Stand in for a dimension that a button's GetDesiredSize leaves at -1.
constexpr PIX DEFAULT_ITEM_WIDTH = 100;
constexpr PIX DEFAULT_ITEM_HEIGHT = 16;

// Checks the type before casting down, so a pointer to another kind of object comes back as null.
CRadioControl *RadioOf(void *pv) {
  CObject *pobj = static_cast<CObject *>(pv);
  return guiIsObjectOfType(pobj, mdGetType<CRadioControl>()) ? static_cast<CRadioControl *>(pobj) : nullptr;
}

// Makes a plain function out of a member function, since a command table row holds a function that
// takes only a context pointer. The result is 1 whether or not the context was a radio control.
template <void (CRadioControl::*Op)(void)> ULONG RadioCommand(void *pv) {
  CRadioControl *prc = RadioOf(pv);
  if (CODEGUARD_FAILS(prc != nullptr)) return 1;
  (prc->*Op)();
  return 1;
}

// Home and End pick the first and last item, Down and Up the next and previous one. The rows are
// bound to the handler ident that creation passes to the command router.
void RegisterRadioCommands(void) {
  // clang-format off
  static const CommandTableRow actr[] = {
    {"Command.PushFirstRadioItem", "Push first radio item", &RadioCommand<&CRadioControl::SelectFirst>,    {KEY_HOME, 0}},
    {"Command.PushLastRadioItem",  "Push last radio item",  &RadioCommand<&CRadioControl::SelectLast>,     {KEY_END, 0}},
    {"Command.PushNextRadioItem",  "Push next radio item",  &RadioCommand<&CRadioControl::SelectNext>,     {KEY_DOWN, 0}},
    {"Command.PushPrevRadioItem",  "Push prev radio item",  &RadioCommand<&CRadioControl::SelectPrevious>, {KEY_UP, 0}},
  };
  // clang-format on
  guiRegisterCommandTable(Idents().rci_idHandler, actr);
}

void BeginRadioControlCreation(IDENT, IGuiObject *pgoi) {
  CRadioControl *prc = guiGetTypedImpl<CRadioControl>(pgoi);
  if (CODEGUARD_FAILS(prc != nullptr)) return;
  IActivationAugment::AddGroup(guiAddActivationAugment(prc), Idents().rci_idFocusGroup, TRUE);
  guiAddTabStopAugment(prc);
  // The handler ident must be the one RegisterRadioCommands uses, or the keys would find no
  // command for this control.
  ICommandRouterAugment::AddRouter(guiAddCommandRouterAugment(prc), guiGetGlobalCommandRouter(), 1000, FALSE,
                                   Idents().rci_idHandler, TRUE);
}

void StartRadioControl(void) {
  guiRegisterObjectType(Idents().rci_idType, IDENT::FromText("Control.Base"),
                        &guiNewControlImplementation<CRadioControl>, &guiNewControlHandle<IRadioControl>,
                        &BeginRadioControlCreation, nullptr, &RegisterRadioCommands);
  // The object type outlives a stop of the GUI, the command handlers do not.
  RegisterRadioCommands();
}

// A radio button of the control asks to be the one on.
ULONG OnButtonRequest(void *pv, CGuiObject *pgo) {
  CRadioControl *prc = RadioOf(pv);
  if (CODEGUARD_FAILS(prc != nullptr && guiIsObjectOfType(pgo, mdGetType<CRadioButton>()))) return FALSE;
  // The event brings only the button, so its item is looked up by node pointer.
  const INDEX iItem = prc->FindItemOfButton(static_cast<CGuiNode *>(pgo));
  if (CODEGUARD_FAILS(iItem >= 0)) return FALSE;
  // A request from a button is a user's choice and is therefore written to the bound member.
  prc->SelectItem(prc->rc_ariItems[iItem].ri_idIdent, TRUE);
  return TRUE;
}

// The enumeration behind a resolved value; null for any other value.
CDataType_ValueField *EnumerationOf(const CMetaPointer &mp) {
  // Typedefs are skipped first, so an alias of an enumeration is accepted as well.
  CDataType *pdt = CDataType::SkipTypedefs(mp.mp_pdtType);
  if (pdt == nullptr || pdt->dt_slKind != DTT_VALUEFIELD) return nullptr;
  return static_cast<CDataType_ValueField *>(pdt);
}

// The bound member when it is an enumeration stored in 4 bytes; null when
// the path reaches nothing now, and a report for a member of another kind.
SLONG *BoundEnumeration(const CDataPath &dp) {
  const CMetaPointer mp = dp.ResolveFrom(0, 0);
  if (mp.mp_pdtType == nullptr || mp.mp_pvObject == nullptr) return nullptr;
  const CDataType_ValueField *pdtvf = EnumerationOf(mp);
  // The size matters because the member is read and written as a whole SLONG; a narrower one would
  // have its neighbours overwritten.
  if (CODEGUARD_FAILS(pdtvf != nullptr && pdtvf->dt_slSize == SLONG(sizeof(SLONG)))) return nullptr;
  return static_cast<SLONG *>(mp.mp_pvObject);
}

// Can give null, which the callers have to test for.
CGuiNode *ButtonOf(const RadioItem &ri) { return ri.ri_hrbButton.Get(); }

IBaseControl *ButtonHandle(const RadioItem &ri) {
  CGuiNode *pgn = ButtonOf(ri);
  return pgn != nullptr ? static_cast<IBaseControl *>(guiGetNodeInterface(pgn)) : nullptr;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcRadioControl, "RadioControl", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartRadioControl,
            nullptr)

CRadioControl::CRadioControl(void) { rc_ariItems.SetGrowStep(16); }

INDEX CRadioControl::FindItem(IDENT idItem) {
  for (INDEX i = 0; i < rc_ariItems.Count(); i++) {
    if (rc_ariItems[i].ri_idIdent == idItem) return i;
  }
  return -1;
}

// When several items share a value, the one added first is found.
INDEX CRadioControl::FindItemOfValue(INDEX iValue) {
  for (INDEX i = 0; i < rc_ariItems.Count(); i++) {
    if (rc_ariItems[i].ri_iValue == iValue) return i;
  }
  return -1;
}

INDEX CRadioControl::FindItemOfButton(CGuiNode *pgnButton) {
  for (INDEX i = 0; i < rc_ariItems.Count(); i++) {
    // Without the null test, a null argument would match the first item whose button is gone.
    if (pgnButton != nullptr && ButtonOf(rc_ariItems[i]) == pgnButton) return i;
  }
  return -1;
}

// Counts up from 0 to the first number not in use: with 0 and 2 taken it returns the ident
// numbered 1. A removed item's number can thus come back.
IDENT CRadioControl::MakeItemIdentifier(void) {
  for (INDEX n = 0;; n++) {
    const CString strIdent = strPrintF("GNR_RadioButtonID_%1", n);
    BOOL bTaken = FALSE;
    for (INDEX i = 0; i < rc_ariItems.Count() && !bTaken; i++) {
      bTaken = strIdent == rc_ariItems[i].ri_idIdent.GetText();
    }
    if (!bTaken) return IDENT::FromText(strIdent.Text());
  }
}

IDENT CRadioControl::AddItem(const char *strCaption, INDEX iValue, IDENT idItem) {
  // An identifier passed in is used as it is. The caller has to keep it unique, because FindItem
  // stops at the first match.
  if (idItem == IDENT()) idItem = MakeItemIdentifier();
  IRadioButton *prbi = guiCreateRadioButton(this, grcComposed, IDENT());
  CGuiNode *pgnButton = guiGetNode(prbi);
  // Returns before anything is added to the list, so a failed creation leaves the items as they
  // were.
  if (CODEGUARD_FAILS(pgnButton != nullptr)) return IDENT();
  guiSetControlCaption(guiAsControl(pgnButton), strCaption != nullptr ? strCaption : "");
  // The control itself is the context that OnButtonRequest casts back.
  guiSubscribeEvent(pgnButton, Idents().rci_idRequest, this, &OnButtonRequest, "Desc.RadioControl");
  RadioItem &ri = rc_ariItems.Push();
  ri.ri_idIdent = idItem;
  ri.ri_iValue = iValue;
  ri.ri_hrbButton = pgnButton;
  LayoutItems();
  return idItem;
}

// Stacks the buttons from the top without gaps. Desired heights of 13, -1 and 15 put them at 0, 13
// and 29, as the middle one takes the default of 16. Must run after every change to the list.
void CRadioControl::LayoutItems(void) {
  PIX pixTop = 0;
  for (INDEX i = 0; i < rc_ariItems.Count(); i++) {
    CGuiNode *pgnButton = ButtonOf(rc_ariItems[i]);
    // An item whose button is gone takes no room.
    if (pgnButton == nullptr) continue;
    // Preset to -1, so a button that sets no size falls back to the default.
    Vector2l v(-1, -1);
    pgnButton->GetDesiredSize(v);
    const PIX pixHeight = v.y == -1 ? DEFAULT_ITEM_HEIGHT : v.y;
    guiApplyNodePlacement(pgnButton,
                          CGNodeRect(CGNCFixed(0), CGNCFixed(pixTop), CGNCGlued(0), CGNCFixed(pixTop + pixHeight)));
    pixTop += pixHeight;
  }
}

// The widest button sets the width and the heights add up. Defaults and skipped items are treated
// as in LayoutItems, and the two must stay in step for the buttons to fit.
void CRadioControl::GetDesiredSize(Vector2l &vOut) {
  vOut = Vector2l(0, 0);
  for (INDEX i = 0; i < rc_ariItems.Count(); i++) {
    CGuiNode *pgnButton = ButtonOf(rc_ariItems[i]);
    if (pgnButton == nullptr) continue;
    Vector2l v(-1, -1);
    pgnButton->GetDesiredSize(v);
    const PIX pixWidth = v.x == -1 ? DEFAULT_ITEM_WIDTH : v.x;
    if (pixWidth > vOut.x) vOut.x = pixWidth;
    vOut.y += v.y == -1 ? DEFAULT_ITEM_HEIGHT : v.y;
  }
}

// Takes the old item off before putting the new one on, so two buttons are not on together. An
// empty identifier only clears the selection. Choosing the item that is already on goes through
// all steps again, event included. bWriteBack is FALSE when the selection follows the bound
// member, whose value then needs no writing.
void CRadioControl::SelectItem(IDENT idItem, BOOL bWriteBack) {
  BOOL bChanged = FALSE;
  if (rc_idSelected != IDENT()) {
    const INDEX iOld = FindItem(rc_idSelected);
    if (iOld >= 0) {
      IBaseControl::DeselectInGroup(ButtonHandle(rc_ariItems[iOld]), Idents().rci_idGroupOn);
      rc_idSelected = IDENT();
      bChanged = TRUE;
    }
  }
  if (idItem != IDENT()) {
    const INDEX iNew = FindItem(idItem);
    if (CODEGUARD_FAILS(iNew >= 0)) return;
    IBaseControl::SelectInGroup(ButtonHandle(rc_ariItems[iNew]), Idents().rci_idGroupOn);
    rc_idSelected = idItem;
  } else if (!bChanged) {
    // Nothing was on and nothing is asked for, so no event is fired.
    return;
  }
  // Written before the event, so that its handlers find the bound member already up to date.
  if (bWriteBack) WriteValue();
  guiFireEvent(this, Idents().rci_idChanged);
  Invalidate();
}

void CRadioControl::SelectIndex(INDEX iItem) {
  // A wrong index is a report here; SelectFirst, SelectLast and the stepping methods test for an
  // empty list first.
  if (CODEGUARD_FAILS(iItem >= 0 && iItem < rc_ariItems.Count())) return;
  SelectItem(rc_ariItems[iItem].ri_idIdent, TRUE);
}

void CRadioControl::SelectNext(void) {
  const INDEX ct = rc_ariItems.Count();
  if (ct == 0) return;
  // Wraps round at the end: with 4 items and the last one on, (3 + 4 + 1) % 4 is 0. With nothing
  // selected it starts at the first item.
  SelectIndex(rc_idSelected == IDENT() ? 0 : (FindItem(rc_idSelected) + ct + 1) % ct);
}

void CRadioControl::SelectPrevious(void) {
  const INDEX ct = rc_ariItems.Count();
  if (ct == 0) return;
  // Adding the count keeps the left side from going below zero, where % would give a negative
  // index: from item 0 of 4, (0 + 4 - 1) % 4 is 3. With nothing selected it starts at the last
  // item.
  SelectIndex(rc_idSelected == IDENT() ? ct - 1 : (FindItem(rc_idSelected) + ct - 1) % ct);
}

void CRadioControl::SelectFirst(void) {
  if (rc_ariItems.Count() > 0) SelectIndex(0);
}

void CRadioControl::SelectLast(void) {
  if (rc_ariItems.Count() > 0) SelectIndex(rc_ariItems.Count() - 1);
}

void CRadioControl::RemoveItem(IDENT idItem) {
  const INDEX iItem = FindItem(idItem);
  if (CODEGUARD_FAILS(iItem >= 0)) return;
  if (rc_idSelected == idItem) {
    // Cleared before the event, so a handler asking for the selected item gets the empty
    // identifier. The bound member is not written.
    rc_idSelected = IDENT();
    guiFireEvent(this, Idents().rci_idChanged);
  }
  // The event's handlers may have changed the items.
  const INDEX iNow = FindItem(idItem);
  if (iNow < 0) return;
  CGuiNode *pgnButton = ButtonOf(rc_ariItems[iNow]);
  // The handle may still lead to a button that is already terminated; it must not be terminated a
  // second time.
  if (pgnButton != nullptr && !guiIsNodeTerminated(pgnButton)) guiTerminateNode(pgnButton);
  rc_ariItems.RemoveAt(iNow);
  LayoutItems();
}

// Rebuilds the list for a new path. All earlier items go, those added by hand too, and they go
// from the end so that the remaining ones keep their places. If the path reaches no object now,
// the control stays empty.
void CRadioControl::OnDataPathSet(const CDataPath &dp) {
  while (rc_ariItems.Count() > 0) RemoveItem(rc_ariItems[rc_ariItems.Count() - 1].ri_idIdent);
  const CMetaPointer mp = dp.ResolveFrom(0, 0);
  if (mp.mp_pdtType == nullptr || mp.mp_pvObject == nullptr) return;
  const CDataType_ValueField *pdtvf = EnumerationOf(mp);
  if (CODEGUARD_FAILS(pdtvf != nullptr)) return;
  const BOOL bCodeNames = guiForceMDCodeNames();
  for (INDEX i = 0; i < pdtvf->dtvf_avfeEntries.Count(); i++) {
    const CDataType_ValueFieldEntry &vfe = pdtvf->dtvf_avfeEntries[i];
    // The captions are either the names used in code or the descriptions, as the preference says.
    const CString &strCaption = bCodeNames ? vfe.vfe_strName : vfe.vfe_strDescription;
    // An entry without a caption in the chosen form gets no button, so its value later finds no
    // item. The empty identifier makes AddItem generate one.
    if (strCaption.Length() > 0) AddItem(strCaption.Text(), vfe.vfe_slValue, IDENT());
  }
}

// Selects even when the matching item is already on, and so fires the change message each time;
// ReadValue leaves out that case.
void CRadioControl::OnDataChanged(void) {
  const SLONG *pslValue = BoundEnumeration(*bc_pdpDataPath);
  if (pslValue == nullptr) return;
  const INDEX iItem = FindItemOfValue(*pslValue);
  // A value without an item is logged and the earlier selection stays.
  if (iItem < 0) {
    conError("Can't find item with set member index in radio control\n");
    return;
  }
  SelectItem(rc_ariItems[iItem].ri_idIdent, FALSE);
}

// Tells the caller whether the selection moved. Unlike OnDataChanged it passes over an unknown
// value without a log entry.
BOOL CRadioControl::ReadValue(void) {
  const SLONG *pslValue = BoundEnumeration(*bc_pdpDataPath);
  if (pslValue == nullptr) return FALSE;
  const INDEX iItem = FindItemOfValue(*pslValue);
  if (iItem < 0 || rc_ariItems[iItem].ri_idIdent == rc_idSelected) return FALSE;
  SelectItem(rc_ariItems[iItem].ri_idIdent, FALSE);
  return TRUE;
}

void CRadioControl::WriteValue(void) {
  SLONG *pslValue = BoundEnumeration(*bc_pdpDataPath);
  if (pslValue == nullptr) return;
  const INDEX iItem = rc_idSelected != IDENT() ? FindItem(rc_idSelected) : -1;
  // With nothing selected there is no value to store, so the member keeps its old one.
  if (iItem < 0) {
    conError("Can't find selected item in radio control\n");
    return;
  }
  // This call runs while the member still holds the old value, guiDataPathWrite below once it
  // holds the new one; the assignment has to stay between them.
  guiDataPathNotify(*bc_pdpDataPath, 0);
  *pslValue = SLONG(rc_ariItems[iItem].ri_iValue);
  guiDataPathWrite(*bc_pdpDataPath, 0);
}

namespace {
CRadioControl *RadioOfHandle(IRadioControl *prci) { return guiGetTypedImpl<CRadioControl>(prci); }
}  // namespace

IDENT IRadioControl::AddItem(IRadioControl *prci, const char *strCaption, INDEX iValue, IDENT idItem) {
  CRadioControl *prc = RadioOfHandle(prci);
  if (CODEGUARD_FAILS(prc != nullptr)) return IDENT();
  return prc->AddItem(strCaption, iValue, idItem);
}

IDENT IRadioControl::GetSelected(IRadioControl *prci) {
  CRadioControl *prc = RadioOfHandle(prci);
  if (CODEGUARD_FAILS(prc != nullptr)) return IDENT();
  return prc->rc_idSelected;
}

IDENT IRadioControl::GetItemOfValue(IRadioControl *prci, INDEX iValue) {
  CRadioControl *prc = RadioOfHandle(prci);
  if (CODEGUARD_FAILS(prc != nullptr)) return IDENT();
  const INDEX iItem = prc->FindItemOfValue(iValue);
  // A value no item has is a report here, whereas FindItemOfValue itself just returns -1.
  if (CODEGUARD_FAILS(iItem >= 0)) return IDENT();
  return prc->rc_ariItems[iItem].ri_idIdent;
}

void IRadioControl::Select(IRadioControl *prci, IDENT idItem) {
  CRadioControl *prc = RadioOfHandle(prci);
  if (CODEGUARD_FAILS(prc != nullptr)) return;
  // A selection made through the handle is written to the bound member just like a click. The
  // empty identifier clears the selection.
  prc->SelectItem(idItem, TRUE);
}

IRadioControl *guiCreateRadioControl(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier) {
  return guiCreateControlOfClass<IRadioControl>(Idents().rci_idType, pgnParent, rcPlacement, idIdentifier);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(RadioItem, 1)
    MD_MEMBER(IDENT, ri_idIdent, 1, 0)
    MD_MEMBER(INDEX, ri_iValue, 2, 0)
    MD_MEMBER(Handle<CGuiNode>, ri_hrbButton, 3, 0)
  MD_END_CLASS()
  MD_CLASS(IRadioControl, IBaseControl, 1)
  MD_END_CLASS()
  MD_CLASS(CRadioControl, CBaseControl, 1)
    MD_MEMBER(IDENT, rc_idSelected, 1, 0)
    MD_MEMBER(CStaticStackArray<RadioItem>, rc_ariItems, 2, 0)
  MD_END_CLASS()
}
