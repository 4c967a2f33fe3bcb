/*
 * Opens menus for a node and keeps track of the one that is open. A mouse event, the execute event
 * or a call through the interface picks an entry, and CMenuAugment::SpawnMenu closes the previous
 * menu, obtains a panel and tells the node about it. The panel comes from the entry's filler, or
 * is created empty and filled by the node in answer to a message. The open panel is known only by
 * the weak handle ma_hmpiMenu, with ma_idMenu naming its entry; when the panel terminates,
 * OnMenuTerminated tells the node and clears both.
 */
#include "gui/augments/commands/menu_augment.h"

#include "core/handles/handles.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_registry.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/nodes/gui_record.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/dialogs/menus/menu_filler.h"
#include "gui/dialogs/menus/menu_panel.h"

namespace {
const char *const DESC = "Desc.MenuAugment";
constexpr INDEX ENTRY_GROW_STEP = 16;
// Where a menu opens beside its anchor, and what the sub-menu protocol's
// last two arguments carry for it: the side, and no keyboard selection.
constexpr GNodeSide MENU_SIDE = GNS_BOTTOM;
constexpr INDEX SUB_MENU_SIDE_ARGUMENT = 3;
constexpr INDEX SUB_MENU_KEYBOARD_ARGUMENT = 0;

struct MenuIdents {
  IDENT mi_idKind = IDENT::FromStaticText("Augment.Menu");
  IDENT mi_idExecute = IDENT::FromStaticText("Execute event");
  IDENT mi_idTerminate = IDENT::FromStaticText("Event.Terminate");
  IDENT mi_idMouse = IDENT::FromStaticText("Event.Mouse");
  IDENT mi_idSpawnSubMenu = IDENT::FromStaticText("Message.SpawnSubMenu");
  IDENT mi_idFill = IDENT::FromStaticText("Message.FillMenuPanel");
  IDENT mi_idSpawned = IDENT::FromStaticText("Message.MenuSpawned");
  IDENT mi_idTerminated = IDENT::FromStaticText("Message.MenuTerminated");
};

const MenuIdents &Idents(void) {
  static const MenuIdents mi;
  return mi;
}

void StartMenuAugment(void) { guiRegisterAugmentType<CMenuAugment, IMenuAugment>(Idents().mi_idKind); }

CMenuAugment *AugmentOf(IMenuAugment *pma) { return guiAugmentOf<CMenuAugment>(pma); }

// The entry of the handle's augment; reports (at the caller's one place) go
// through the returned null.
CMenuEntry *EntryOf(IMenuAugment *pma, IDENT idMenu) {
  // Null stands both for a bad handle and for an identifier without an entry, so one check in the
  // caller covers the two cases.
  CMenuAugment *pmaImpl = AugmentOf(pma);
  return pmaImpl != nullptr ? pmaImpl->FindEntry(idMenu) : nullptr;
}

// Releases, moves and wheel steps are left out, so they do not close an open menu in
// CMenuAugment::OnMouse.
BOOL IsPress(MouseEventType met) {
  return met == MET_LMOUSE_DOWN || met == MET_LMOUSE_DOWN2X || met == MET_RMOUSE_DOWN || met == MET_RMOUSE_DOWN2X ||
         met == MET_MMOUSE_DOWN || met == MET_MMOUSE_DOWN2X;
}

BOOL OpensOn(const CMenuEntry &me, MouseEventType met, ULONG ulKeyStates) {
  // An entry without events of its own opens on a plain right press. Adding one event replaces
  // this default: an entry given only the left press no longer opens on the right one.
  if (me.me_maseEvents.Count() == 0) return met == MET_RMOUSE_DOWN && ulKeyStates == 0;
  for (INDEX i = 0; i < me.me_maseEvents.Count(); i++) {
    if (me.me_maseEvents[i].mase_met == met && me.me_maseEvents[i].mase_ulKeyStates == ulKeyStates) return TRUE;
  }
  return FALSE;
}

// The panel's weak handle when the metadata pointer names a menu panel's
// handle; 0 otherwise.
ULONG MenuPanelHandle(const CMetaPointer &mp) {
  // The pointer was supplied by whoever answered the sub-menu event, so its type is checked before
  // it is kept as a panel.
  if (mp.mp_pvObject == nullptr || !CDataType::IsDerivedFrom(mp.mp_pdtType, mdGetType<IMenuPanel>())) return 0;
  return hdlPointerToHandle(mp.mp_pvObject);
}

ULONG OnExecute(void *pvAugment, CGuiObject *) { return static_cast<CMenuAugment *>(pvAugment)->OnExecute(); }

ULONG OnNodeTerminate(void *pvAugment, CGuiObject *) {
  CMenuAugment *pma = static_cast<CMenuAugment *>(pvAugment);
  // The open menu is closed together with the node it belongs to.
  CGuiNode *pgnMenu = pma->OpenMenu();
  if (pgnMenu != nullptr) guiTerminateNode(pgnMenu);
  return TRUE;
}

ULONG OnMenuPanelTerminate(void *pvAugment, CGuiObject *pgo) {
  CMenuAugment *pma = static_cast<CMenuAugment *>(pvAugment);
  // Only the open menu's end concerns the node.
  if (pgo != pma->OpenMenu()) return FALSE;
  pma->OnMenuTerminated();
  return TRUE;
}

ULONG OnMouse(void *pvAugment, CGuiObject *, MouseEventType met, Vector2l *) {
  return static_cast<CMenuAugment *>(pvAugment)->OnMouse(met);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcMenuAugment, "MenuAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartMenuAugment,
            nullptr)

CMenuEntry::CMenuEntry(void) { me_maseEvents.SetGrowStep(1); }

CMenuEntry::~CMenuEntry(void) {
  // The filler is the entry's own clone, made in SetMenuFiller, so it is freed here and the
  // caller's filler is not touched.
  if (me_pmfFiller != nullptr) memDeleteObject(me_pmfFiller);
  me_pmfFiller = nullptr;
}

CMenuAugment::CMenuAugment(void) {
  goa_idIdentifier = Idents().mi_idKind;
  ma_cmeMenuEntries.SetGrowStep(ENTRY_GROW_STEP);
}

CMenuAugment::~CMenuAugment(void) {
  // A menu still open must not call back into a freed augment.
  CGuiNode *pgnMenu = OpenMenu();
  if (pgnMenu != nullptr) guiUnsubscribeEvent(pgnMenu, Idents().mi_idTerminate, this, &OnMenuPanelTerminate);
  // The array holds plain pointers, so the entries are deleted one by one. The count is then set
  // to 0 so that nothing walks the freed pointers afterwards.
  for (INDEX i = 0; i < ma_cmeMenuEntries.Count(); i++) guiDeleteRecord(ma_cmeMenuEntries[i]);
  ma_cmeMenuEntries.ssa_ctUsed = 0;
}

BOOL CMenuAugment::OnAttachedToNode(CGuiNode *pgn) {
  const MenuIdents &mi = Idents();
  // The leading "::" picks the free callback functions; inside the class the plain names OnExecute
  // and OnMouse mean the methods.
  guiSubscribeEvent(pgn, mi.mi_idExecute, this, &::OnExecute, DESC);
  guiSubscribeEvent(pgn, mi.mi_idTerminate, this, &OnNodeTerminate, DESC);
  guiSubscribeMouseEvent(pgn, mi.mi_idMouse, this, &::OnMouse, DESC);
  return TRUE;
}

void CMenuAugment::OnDetachedFromNode(CGuiNode *pgn) {
  const MenuIdents &mi = Idents();
  // Event, augment and callback must match those in OnAttachedToNode for the subscriptions to be
  // found. The terminate subscription on an open menu is separate and is removed in the
  // destructor.
  guiUnsubscribeEvent(pgn, mi.mi_idExecute, this, &::OnExecute);
  guiUnsubscribeEvent(pgn, mi.mi_idTerminate, this, &OnNodeTerminate);
  guiUnsubscribeMouseEvent(pgn, mi.mi_idMouse, this, &::OnMouse);
}

// Entries are searched in the order they were added, so the first one wins if two share an
// identifier.
CMenuEntry *CMenuAugment::FindEntry(IDENT idMenu) {
  for (INDEX i = 0; i < ma_cmeMenuEntries.Count(); i++) {
    if (ma_cmeMenuEntries[i]->me_idIdent == idMenu) return ma_cmeMenuEntries[i];
  }
  return nullptr;
}

CGuiNode *CMenuAugment::OpenMenu(void) {
  // The handle is resolved each time, so a panel that is gone reads as no open menu. Callers that
  // run other code in between ask again instead of keeping the pointer.
  IGuiObject *pgoi = static_cast<IGuiObject *>(hdlHandleToPointer(ma_hmpiMenu));
  if (!guiIsObjectOfType(pgoi, mdGetType<IMenuPanel>())) return nullptr;
  return guiGetTypedImpl<CGuiNode>(pgoi);
}

void CMenuAugment::SpawnMenu(CMenuEntry *pme, const Box2l *pboxAnchor) {
  const MenuIdents &mi = Idents();
  CGuiNode *pgn = gna_pgnNode;
  CGuiNode *pgnOpen = OpenMenu();
  // This comes before the new panel is recorded, since OnMenuTerminated clears ma_hmpiMenu and
  // ma_idMenu. It also comes before the check below, so a call without an entry still closes the
  // old menu.
  if (pgnOpen != nullptr) guiTerminateNode(pgnOpen);
  if (CODEGUARD_FAILS(pme != nullptr && pgn != nullptr)) return;
  // The steps after the node's handlers have run use this copy and do not read the entry again.
  const IDENT idMenu = pme->me_idIdent;
  Box2l boxAnchor;
  // A box from the caller comes first, then the cursor if the entry asks for it, then the node's
  // own box.
  if (pboxAnchor != nullptr) {
    boxAnchor = *pboxAnchor;
  } else if (pme->me_bSpawnAtCursor) {
    const Vector2l vCursor = guiGetCursorPosition();
    // The box has no size: a cursor at 300, 200 gives 300, 200, 300, 200, so the menu opens at
    // that very point.
    boxAnchor = Box2l{vCursor.x, vCursor.y, vCursor.x, vCursor.y};
  } else {
    guiGetNodeTranslatedBox(boxAnchor, pgn);
  }
  if (pme->me_pmfFiller != nullptr) {
    CMenuFiller *pmf = pme->me_pmfFiller;
    // The subscriber receives four arguments, numbered 0 to 3: the filler, the anchor box, the
    // side and the keyboard choice. A subscriber that makes the menu appends its panel as number
    // 4.
    guiPushArguments();
    guiPushArgumentPointer(CMetaPointer(pmf->mdGetDataType(), pmf));
    guiPushArgumentPointer(CMetaPointer(mdFindDataTypeByName("Box2l"), &boxAnchor));
    guiPushArgumentIndex(SUB_MENU_SIDE_ARGUMENT);
    guiPushArgumentIndex(SUB_MENU_KEYBOARD_ARGUMENT);
    // A non-zero answer means the menu was taken over, and the default panel is then not made,
    // even if no panel was appended.
    if (guiFireEvent(pgn, mi.mi_idSpawnSubMenu) != 0) {
      // The subscriber made the menu and appended it; without it nothing
      // changes.
      if (guiGetArgumentCount() > 4) {
        // Five or more arguments mean that number 4 is present. It has to be read before
        // guiPopArguments ends this set of arguments.
        const CMetaPointer mpMenu = guiGetArgumentPointer(4);
        guiArgumentsOk();
        ma_hmpiMenu = MenuPanelHandle(mpMenu);
        ma_idMenu = idMenu;
      }
    } else {
      IMenuPanel *pmp = guiSpawnMenuPanel(guiGetRootNode(), pmf, pgn, boxAnchor, MENU_SIDE, FALSE);
      ma_hmpiMenu = pmp != nullptr ? hdlPointerToHandle(pmp) : 0;
      ma_idMenu = idMenu;
    }
    // Both branches meet here, so the arguments are popped before the check below can return and
    // the pushes stay balanced.
    guiPopArguments();
    if (CODEGUARD_FAILS(OpenMenu() != nullptr)) return;
  } else {
    // Without a filler the node supplies the contents: a small panel is made first, the node fills
    // it on Message.FillMenuPanel, and only then is it opened at the anchor. The handle is stored
    // before the message, so OpenMenu already finds the panel while it is being filled.
    IMenuPanel *pmp = guiCreateMenuPanel(guiGetRootNode(), CGNodeRect::FromFixed(0, 0, 10, 10), pgn, IDENT());
    ma_hmpiMenu = pmp != nullptr ? hdlPointerToHandle(pmp) : 0;
    ma_idMenu = idMenu;
    // A panel that could not be made has nothing to fill or open.
    if (CODEGUARD_FAILS(OpenMenu() != nullptr)) return;
    guiPushArguments();
    guiPushArgumentHandle(guiMakeObjectReference(OpenMenu()));
    guiPushArgumentString(idMenu.GetText());
    guiSendMessage(pgn, mi.mi_idFill);
    guiPopArguments();
    guiOpenMenuPanel(pmp, boxAnchor, MENU_SIDE);
  }
  // Remembered before the message because the node's handler may close this menu or spawn another.
  // A menu spawned from there has its own subscription from the nested call, and the comparison
  // below keeps it from getting a second one.
  CGuiNode *pgnMenu = OpenMenu();
  guiPushArguments();
  guiPushArgumentString(idMenu.GetText());
  guiSendMessage(pgn, mi.mi_idSpawned);
  guiPopArguments();
  // The node heard of it; the menu may have closed meanwhile.
  if (pgnMenu != nullptr && pgnMenu == OpenMenu()) {
    guiSubscribeEvent(pgnMenu, mi.mi_idTerminate, this, &OnMenuPanelTerminate, DESC);
  }
}

void CMenuAugment::OnMenuTerminated(void) {
  if (gna_pgnNode != nullptr) {
    // The message goes out before the two fields are cleared, as its text is taken from ma_idMenu.
    // With no node attached nothing is sent, but the fields are cleared all the same.
    guiPushArguments();
    guiPushArgumentString(ma_idMenu.GetText());
    guiSendMessage(gna_pgnNode, Idents().mi_idTerminated);
    guiPopArguments();
  }
  ma_hmpiMenu = 0;
  ma_idMenu = IDENT();
}

BOOL CMenuAugment::OnMouse(MouseEventType met) {
  if (OpenMenu() != nullptr) {
    CMenuEntry *pme = FindEntry(ma_idMenu);
    if (CODEGUARD_FAILS(pme != nullptr)) return FALSE;
    // The press that closes the menu is used up, so it cannot open it again at once: a right press
    // opens, the next closes, a third opens. Any button closes it, not just the one that opens it.
    // A menu whose entry does not spawn automatically is left open here.
    if (pme->me_bAutoSpawn && IsPress(met)) {
      guiTerminateNode(OpenMenu());
      return TRUE;
    }
  }
  const ULONG ulKeyStates = guiGetCommandModifiers();
  for (INDEX i = 0; i < ma_cmeMenuEntries.Count(); i++) {
    CMenuEntry *pme = ma_cmeMenuEntries[i];
    // Entries are tried in the order they were added, and the first that matches takes the event.
    if (!pme->me_bAutoSpawn || !OpensOn(*pme, met, ulKeyStates)) continue;
    SpawnMenu(pme, nullptr);
    return TRUE;
  }
  return FALSE;
}

// Only the first entry marked for execute is opened. The answer is TRUE once one is found, even if
// its menu could not be made.
BOOL CMenuAugment::OnExecute(void) {
  for (INDEX i = 0; i < ma_cmeMenuEntries.Count(); i++) {
    if (!ma_cmeMenuEntries[i]->me_bSpawnOnExecute) continue;
    SpawnMenu(ma_cmeMenuEntries[i], nullptr);
    return TRUE;
  }
  return FALSE;
}

void IMenuAugment::AddMenuEntry(IMenuAugment *pma, IDENT idMenu) {
  CMenuAugment *pmaImpl = AugmentOf(pma);
  if (CODEGUARD_FAILS(pmaImpl != nullptr)) return;
  // Each entry is allocated on its own and the array stores its pointer, so entries keep their
  // address when the array grows.
  CMenuEntry *pme = guiNewRecord<CMenuEntry>();
  pme->me_idIdent = idMenu;
  pmaImpl->ma_cmeMenuEntries.Push() = pme;
}

void IMenuAugment::SetMenuFiller(IMenuAugment *pma, const CMenuFiller *pmf, IDENT idMenu) {
  CMenuEntry *pme = EntryOf(pma, idMenu);
  if (CODEGUARD_FAILS(pme != nullptr)) return;
  if (pme->me_pmfFiller != nullptr) memDeleteObject(pme->me_pmfFiller);
  // The entry keeps a clone, so the caller may change or free its filler afterwards. Null removes
  // the filler, and the node is then asked to fill the menu itself.
  pme->me_pmfFiller = pmf != nullptr ? pmf->Clone() : nullptr;
}

void IMenuAugment::SetAutoSpawn(IMenuAugment *pma, IDENT idMenu) {
  CMenuEntry *pme = EntryOf(pma, idMenu);
  if (CODEGUARD_FAILS(pme != nullptr)) return;
  // This makes the entry answer to mouse events; unless AddAutoSpawnEvent names others, that is
  // the plain right press.
  pme->me_bAutoSpawn = TRUE;
}

void IMenuAugment::DisableSpawnAtCursor(IMenuAugment *pma, IDENT idMenu) {
  CMenuEntry *pme = EntryOf(pma, idMenu);
  if (CODEGUARD_FAILS(pme != nullptr)) return;
  // The menu then opens beside the node's box, unless the call that spawns it passes an anchor.
  pme->me_bSpawnAtCursor = FALSE;
}

void IMenuAugment::SetSpawnOnExecute(IMenuAugment *pma, IDENT idMenu) {
  CMenuEntry *pme = EntryOf(pma, idMenu);
  if (CODEGUARD_FAILS(pme != nullptr)) return;
  pme->me_bSpawnOnExecute = TRUE;
}

void IMenuAugment::AddAutoSpawnEvent(IMenuAugment *pma, ULONG ulKeyStates, MouseEventType met, IDENT idMenu) {
  CMenuEntry *pme = EntryOf(pma, idMenu);
  if (CODEGUARD_FAILS(pme != nullptr)) return;
  // The event has no effect until SetAutoSpawn is called for the entry as well, since OnMouse
  // skips entries without it. The modifiers are compared for equality, so 0 means that none may be
  // held.
  CMenuAutoSpawnEvent &mase = pme->me_maseEvents.Push();
  mase.mase_ulKeyStates = ulKeyStates;
  mase.mase_met = met;
}

void IMenuAugment::SpawnMenu(IMenuAugment *pma, IDENT idMenu, const Box2l *pboxAnchor) {
  CMenuAugment *pmaImpl = AugmentOf(pma);
  if (CODEGUARD_FAILS(pmaImpl != nullptr)) return;
  // An open menu closes first, even when the identifier has no entry.
  pmaImpl->SpawnMenu(pmaImpl->FindEntry(idMenu), pboxAnchor);
}

void IMenuAugment::TerminateMenu(IMenuAugment *pma) {
  CMenuAugment *pmaImpl = AugmentOf(pma);
  if (CODEGUARD_FAILS(pmaImpl != nullptr)) return;
  CGuiNode *pgnMenu = pmaImpl->OpenMenu();
  // Closing when no menu is open is a report. The fields are not cleared here; that is left to the
  // panel's terminate event.
  if (CODEGUARD_FAILS(pgnMenu != nullptr)) return;
  guiTerminateNode(pgnMenu);
}

CGuiNode *IMenuAugment::GetSpawnedMenu(IMenuAugment *pma) {
  CMenuAugment *pmaImpl = AugmentOf(pma);
  if (CODEGUARD_FAILS(pmaImpl != nullptr)) return nullptr;
  return pmaImpl->OpenMenu();
}

IDENT IMenuAugment::GetMenuIdent(IMenuAugment *pma) {
  CMenuAugment *pmaImpl = AugmentOf(pma);
  if (CODEGUARD_FAILS(pmaImpl != nullptr)) return IDENT();
  return pmaImpl->ma_idMenu;
}

IMenuAugment *guiGetMenuAugment(CGuiNode *pgn) {
  return guiGetNodeAugmentOfKind<IMenuAugment>(pgn, Idents().mi_idKind);
}

IMenuAugment *guiAddMenuAugment(CGuiNode *pgn, IDENT idMenu) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  // A node takes one menu augment: a second request is a report and null, and further menus are
  // added with AddMenuEntry.
  if (CODEGUARD_FAILS(guiGetMenuAugment(pgn) == nullptr)) return nullptr;
  // The first entry is added while the augment is being set up. An empty identifier gives an
  // augment without entries, which opens nothing until one is added.
  return guiCreateAttachedAugment<IMenuAugment>(pgn, Idents().mi_idKind, [idMenu](IMenuAugment *pma) {
    if (idMenu != IDENT()) IMenuAugment::AddMenuEntry(pma, idMenu);
  });
}

// The panel handle is marked as not saved because it refers to a live object, while the filler is
// declared as owned by its entry.
MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(MouseEventType, 1)
    MD_VALUE(MET_NONE, "None")
    MD_VALUE(MET_MOUSE_MOVE, "Move")
    MD_VALUE(MET_MOUSE_PROBE, "Probe")
    MD_VALUE(MET_LMOUSE_UP, "Left up")
    MD_VALUE(MET_LMOUSE_DOWN, "Left down")
    MD_VALUE(MET_LMOUSE_DOWN2X, "Left double down")
    MD_VALUE(MET_RMOUSE_UP, "Right up")
    MD_VALUE(MET_RMOUSE_DOWN, "Right down")
    MD_VALUE(MET_RMOUSE_DOWN2X, "Right double down")
    MD_VALUE(MET_MMOUSE_UP, "Middle up")
    MD_VALUE(MET_MMOUSE_DOWN, "Middle down")
    MD_VALUE(MET_MMOUSE_DOWN2X, "Middle double down")
    MD_VALUE(MET_MOUSEWHEELUP, "Wheel up")
    MD_VALUE(MET_MOUSEWHEELDOWN, "Wheel down")
    MD_VALUE(MET_DATA_DRAG_OVER, "Data drag over")
    MD_VALUE(MET_REQUEST_INFOTIP, "Info tip request")
  MD_END_ENUM()
  MD_STRUCT(CMenuAutoSpawnEvent, 1)
    MD_MEMBER(ULONG, mase_ulKeyStates, 1, 0)
    MD_MEMBER(MouseEventType, mase_met, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(CMenuEntry, 1)
    MD_MEMBER(IDENT, me_idIdent, 1, 0)
    MD_MEMBER(BOOL, me_bAutoSpawn, 2, 0)
    MD_MEMBER(BOOL, me_bSpawnAtCursor, 3, 0)
    MD_MEMBER(BOOL, me_bSpawnOnExecute, 4, 0)
    MD_MEMBER(CMenuFiller *, me_pmfFiller, 5, SMF_OWNED)
    MD_MEMBER(CStaticStackArray<CMenuAutoSpawnEvent>, me_maseEvents, 6, 0)
  MD_END_CLASS()
  MD_CLASS(IMenuAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CMenuAugment, CGNAugment, 1)
    MD_MEMBER(IDENT, ma_idMenu, 1, 0)
    MD_MEMBER(ULONG, ma_hmpiMenu, 2, SMF_DONTSAVE)
  MD_END_CLASS()
}
