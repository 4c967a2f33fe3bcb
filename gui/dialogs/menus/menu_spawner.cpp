/*
 * Implements the control that opens a sub-menu, by press, hover, execution or a direction key.
 * These routes meet in CMenuSpawner::Spawn, which first offers a request to whatever menu or
 * toolbar holds the spawner and opens a menu of its own when nobody takes it. The direction
 * commands reach the spawner through a router that is connected while it is highlighted. The
 * filler that builds the menu's contents is a private clone, so one spawner can open its menu
 * again and again.
 */
#include "gui/dialogs/menus/menu_spawner.h"

#include <cstring>

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_registry.h"
#include "core/modules/service.h"
#include "gui/augments/decorators/base_decorator.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/augments/layout/direction_augment.h"
#include "gui/augments/panels/info_tip_augment.h"
#include "gui/augments/state/selection_augment.h"
#include "gui/augments/layout/size_desc_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/gui_args.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/drawing/text_measure.h"
#include "gui/dialogs/menus/menu_filler.h"
#include "gui/dialogs/menus/menu_item.h"
#include "gui/dialogs/menus/menu_panel.h"

namespace {
constexpr INDEX SPAWNER_ROUTER_PRIORITY = 1000;

IDENT SpawnerType(void) { return IDENT::FromText("Control.MenuSpawner"); }
IDENT SpawnerHandler(void) { return IDENT::FromText("CommandHandler.MenuSpawner"); }
IDENT SpawnerFont(void) { return IDENT::FromText("Font.Default_Normal"); }

CMenuSpawner *SpawnerOf(IMenuSpawner *pms) { return guiGetTypedImpl<CMenuSpawner>(pms); }

// The direction icon of a side; empty for a value that is no side.
IDENT DirectionIcon(GNodeSide gns) {
  switch (gns) {
    case GNS_LEFT: return IDENT::FromText("Icon.Direction.Left_Enabled");
    case GNS_TOP: return IDENT::FromText("Icon.Direction.Up_Enabled");
    case GNS_RIGHT: return IDENT::FromText("Icon.Direction.Right_Enabled");
    case GNS_BOTTOM: return IDENT::FromText("Icon.Direction.Down_Enabled");
  }
  // The callers compare with the empty identifier and then leave the icon out, both when measuring
  // and when painting.
  return IDENT();
}

// A direction command acts only for a spawner opening on its side; another
// one goes on to the next router.
ULONG SpawnOnSide(void *pvContext, GNodeSide gns) {
  CObject *pobj = static_cast<CObject *>(pvContext);
  if (CODEGUARD_FAILS(guiIsObjectOfType(pobj, mdGetType<CMenuSpawner>()))) return 0;
  CMenuSpawner *pms = static_cast<CMenuSpawner *>(pobj);
  if (pms->ms_gnsSpawnDir != gns) return 0;
  // The commands come from keys, so the new menu opens with its first item highlighted.
  pms->Spawn(TRUE);
  return 1;
}

ULONG SpawnLeft(void *pvContext) { return SpawnOnSide(pvContext, GNS_LEFT); }
ULONG SpawnUp(void *pvContext) { return SpawnOnSide(pvContext, GNS_TOP); }
ULONG SpawnRight(void *pvContext) { return SpawnOnSide(pvContext, GNS_RIGHT); }
ULONG SpawnDown(void *pvContext) { return SpawnOnSide(pvContext, GNS_BOTTOM); }

// The handler goes with every stop of the GUI, the type record stays: each
// start makes it again when it is missing.
void RegisterSpawnerCommands(void) {
  if (guiFindCommandHandler(SpawnerHandler()) != nullptr) return;
  CCommandHandler *pch = guiGetCommandHandler(SpawnerHandler());
  const struct {
    const char *strCommand;
    const char *strTooltip;
    ULONG ulKey;
    GuiCommandExecute pfExecute;
  } acmd[] = {
      {"Command.SpawnSubMenu_DirLeft", "Spawn sub menu dir left", 130, &SpawnLeft},
      {"Command.SpawnSubMenu_DirUp", "Spawn sub menu dir up", 128, &SpawnUp},
      {"Command.SpawnSubMenu_DirRight", "Spawn sub menu dir right", 131, &SpawnRight},
      {"Command.SpawnSubMenu_DirDown", "Spawn sub menu dir down", 129, &SpawnDown},
  };
  // Each command gets a single key, and all four share the same activation event.
  for (const auto &cmd : acmd) {
    guiRegisterCommand(pch, cmd.strCommand, cmd.strTooltip, "", cmd.pfExecute, nullptr);
    guiRegisterShortcut(pch, cmd.strCommand, "", cmd.ulKey, CAE_PRESSANDHELD, nullptr);
  }
}

void BeginSpawnerCreation(IDENT, IGuiObject *pgoi) {
  CMenuSpawner *pms = guiGetTypedImpl<CMenuSpawner>(pgoi);
  if (CODEGUARD_FAILS(pms != nullptr)) return;
  ICaptionAugment *pca = guiAddCaptionAugment(pms, "");
  ICaptionAugment::SetAcceleratorMode(pca, TRUE, TRUE);
  ICaptionAugment::SetUseAccelerators(pca, TRUE);
  ISelectionAugment::EnableAutoSelect(guiAddSelectionAugment(pms));
  guiAddDirectionAugment(pms, GND_HORIZONTAL);
  // The router names its handler by identifier. HandleMessage connects and disconnects it as the
  // highlight comes and goes.
  ICommandRouterAugment::AddRouter(guiAddCommandRouterAugment(pms), nullptr, SPAWNER_ROUTER_PRIORITY, FALSE,
                                   SpawnerHandler(), FALSE);
  guiAddInfoTipAugment(pms);
  ISizeDescAugment::SetDesiredIsMin(guiAddSizeDescAugment(pms));
}

void StartMenuSpawner(void) {
  // Called here and again as the type's class set-up; whichever call comes second finds the
  // handler and returns.
  RegisterSpawnerCommands();
  guiRegisterObjectType(SpawnerType(), IDENT::FromText("Control.Base"), &guiNewControlImplementation<CMenuSpawner>,
                        &guiNewControlHandle<IMenuSpawner>, &BeginSpawnerCreation, nullptr, &RegisterSpawnerCommands);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcMenuSpawner, "MenuSpawner", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartMenuSpawner,
            nullptr)

CMenuSpawner::~CMenuSpawner(void) { SetFiller(nullptr); }

// The spawner keeps a clone and the caller keeps its own filler. Null just frees the old clone,
// which is how the destructor uses it.
void CMenuSpawner::SetFiller(const CMenuFiller *pmf) {
  if (ms_pmfFiller != nullptr) memDeleteObject(ms_pmfFiller);
  ms_pmfFiller = pmf != nullptr ? pmf->Clone() : nullptr;
}

void CMenuSpawner::Spawn(BOOL bKeyboard) {
  Box2l boxAnchor;
  guiGetNodeTranslatedBox(boxAnchor, this);
  // The arguments are filler, anchor, side and keyboard flag, the parts that a MenuSpawnRequest
  // holds. The order is part of the message, so a change here needs the same change in its reader.
  guiPushArguments();
  // Without a filler the null pointer still travels with a type, that of the base class; otherwise
  // the filler's own dynamic type is sent.
  CDataType *pdtFiller = ms_pmfFiller != nullptr ? ms_pmfFiller->mdGetDataType() : mdGetType<CMenuFiller>();
  guiPushArgumentPointer(CMetaPointer(pdtFiller, ms_pmfFiller));
  // The box is a local variable, so a receiver may use the pointer only while the message is being
  // handled.
  guiPushArgumentPointer(CMetaPointer(mdFindDataTypeByName("Box2l"), &boxAnchor));
  guiPushArgumentIndex(INDEX(ms_gnsSpawnDir));
  guiPushArgumentIndex(bKeyboard ? 1 : 0);
  const ULONG ulHandled = guiFireEvent(this, IDENT::FromText("Message.SpawnSubMenu"));
  // Popped before the result is looked at, so that both ways out leave the argument stack
  // balanced.
  guiPopArguments();
  if (ulHandled != 0) return;
  // No menu holds this spawner: a menu of its own.
  guiSpawnMenuPanel(guiGetRootNode(), ms_pmfFiller, nullptr, boxAnchor, ms_gnsSpawnDir, bKeyboard);
}

BOOL CMenuSpawner::HandleMessage(IDENT idMessage) {
  const char *str = idMessage.GetText();
  // Execution and accelerators count as keyboard use, so the sub-menu starts with its first item
  // highlighted.
  if (strcmp(str, "Message.Execute") == 0 || strcmp(str, "Message.AutoExecute") == 0 ||
      strcmp(str, "Message.Accelerate") == 0) {
    Spawn(TRUE);
    return TRUE;
  }
  const BOOL bSelected = strcmp(str, "Message.NodeSelected") == 0;
  if (bSelected || strcmp(str, "Message.NodeDeselected") == 0) {
    ISelectionAugment *psa = guiGetSelectionAugment(this);
    if (CODEGUARD_FAILS(psa != nullptr)) return FALSE;
    // The direction keys reach the spawner only while it is highlighted.
    const INDEX ctGroups = ISelectionAugment::GetGroupCount(psa);
    // The group count keeps connecting and disconnecting in pairs when several groups select the
    // spawner: going from 0 to 1 connects, from 1 to 2 and back to 1 changes nothing, and from 1
    // to 0 disconnects.
    ICommandRouterAugment *pcra = guiGetCommandRouterAugment(this);
    if (bSelected && ctGroups == 1) ICommandRouterAugment::ConnectRouters(pcra, IDENT());
    if (!bSelected && ctGroups == 0) ICommandRouterAugment::DisconnectRouters(pcra, IDENT());
    return TRUE;
  }
  if (strcmp(str, "Message.HoverStatusGained") == 0) {
    // Hovering opens the menu without highlighting an item. The message counts as handled even
    // when automatic opening is off.
    if (ms_bAutoSpawn) Spawn(FALSE);
    return TRUE;
  }
  return CBaseControl::HandleMessage(idMessage);
}

void CMenuSpawner::GetDesiredSize(Vector2l &vOut) {
  const Vector2l vText = guiGetAcceleratedTextExtent(GetCaption().Text(), SpawnerFont());
  // A text of 50 by 13 with an offset of 4 asks for 50 + 8 + 2 = 60 by 16. The offset counts on
  // both sides.
  vOut = {vText.x + 2 * ms_slTextOffset + 2, vText.y + 3};
  const IDENT idIcon = DirectionIcon(ms_gnsSpawnDir);
  if (ms_bShowShawnIcon && idIcon != IDENT()) {
    const SLONG slIconW = guiGetIconWidth(idIcon);
    // An icon 8 wide turns the 60 of that example into 70. The height follows the text alone, so a
    // taller icon does not raise it.
    if (slIconW > 0) vOut.x += slIconW + 2;
  }
}

BOOL CMenuSpawner::PaintContent(CDrawPort *pdp) {
  IDENT idText, idAccent, idBack, idFrame;
  guiGetMenuColors(IsSelected(), idText, idAccent, idBack, idFrame);
  const SLONG slW = guiGetDrawPortWidth(*pdp);
  const SLONG slH = guiGetDrawPortHeight(*pdp);
  guiFillBox(pdp, idBack, nullptr);
  const IDENT idIcon = DirectionIcon(ms_gnsSpawnDir);
  // The same three conditions as in GetDesiredSize, so an icon is drawn just when room was
  // reserved for it.
  const BOOL bIcon = ms_bShowShawnIcon && idIcon != IDENT() && guiGetIconWidth(idIcon) > 0;
  const Vector2l vIcon = bIcon ? guiGetIconSize(idIcon) : Vector2l{0, 0};
  const CString strCaption = GetCaption();
  if (!strCaption.IsEmpty()) {
    const Vector2l vText = guiGetAcceleratedTextExtent(strCaption.Text(), SpawnerFont());
    // Drawn from the left at the offset plus one pixel, and centred in height: a port 16 high with
    // a text of 13 gives 1.
    guiDrawAcceleratedText(pdp, ms_slTextOffset + 1, (slH - vText.y) / 2, SpawnerFont(), strCaption.Text(), idText,
                           idAccent, TRUE, IsEnabled(), FALSE);
    // Beside a caption the icon keeps two pixels from the right edge: 70 - 8 - 2 = 60 in a port 70
    // wide.
    if (bIcon) guiDrawIcon(pdp, slW - vIcon.x - 2, (slH - vIcon.y) / 2, idIcon);
  } else if (bIcon) {
    // Without a caption the icon takes the middle: in a port 20 wide an icon of 8 starts at 6.
    guiDrawIcon(pdp, (slW - vIcon.x) / 2, (slH - vIcon.y) / 2, idIcon);
  }
  // The frame comes last so that the background and the text do not cover it; an empty identifier
  // means none.
  if (idFrame != IDENT()) guiDrawFrame(pdp, idFrame);
  return TRUE;
}

BOOL CMenuSpawner::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  // The menu opens on the press, not on the release, and without a highlighted item. Other mouse
  // events go to the base control.
  if (guiIsMenuMousePress(met)) {
    Spawn(FALSE);
    return TRUE;
  }
  return CBaseControl::OnMouse(met, vClientPoint);
}

void IMenuSpawner::EnableAutoSpawn(IMenuSpawner *pms) {
  CMenuSpawner *pmsImpl = SpawnerOf(pms);
  if (CODEGUARD_FAILS(pmsImpl != nullptr)) return;
  pmsImpl->ms_bAutoSpawn = TRUE;
}

void IMenuSpawner::SetFiller(IMenuSpawner *pms, const CMenuFiller *pmf) {
  CMenuSpawner *pmsImpl = SpawnerOf(pms);
  if (CODEGUARD_FAILS(pmsImpl != nullptr)) return;
  pmsImpl->SetFiller(pmf);
}

void IMenuSpawner::SetSpawnSide(IMenuSpawner *pms, GNodeSide gns) {
  CMenuSpawner *pmsImpl = SpawnerOf(pms);
  if (CODEGUARD_FAILS(pmsImpl != nullptr)) return;
  // The side decides three things at once: where the menu opens, which icon is shown and which
  // direction command the spawner answers.
  pmsImpl->ms_gnsSpawnDir = gns;
}

void IMenuSpawner::ShowSpawnIcon(IMenuSpawner *pms, BOOL bShow) {
  CMenuSpawner *pmsImpl = SpawnerOf(pms);
  if (CODEGUARD_FAILS(pmsImpl != nullptr)) return;
  pmsImpl->ms_bShowShawnIcon = bShow;
}

void IMenuSpawner::SetTextOffset(IMenuSpawner *pms, SLONG slOffset) {
  CMenuSpawner *pmsImpl = SpawnerOf(pms);
  if (CODEGUARD_FAILS(pmsImpl != nullptr)) return;
  // Used twice: on both sides of the text in the desired width, and as the left inset when
  // painting.
  pmsImpl->ms_slTextOffset = slOffset;
}

IMenuSpawner *guiCreateMenuSpawner(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, const CMenuFiller *pmf,
                                   IDENT idNode) {
  // The callback sets identifier, placement and filler on the new node. The filler is cloned
  // there, so the caller still owns the one it passed and may pass null.
  return guiCreateNodeOfKind<IMenuSpawner>(pgnParent, SpawnerType(), [&](IMenuSpawner *pms, CGuiNode *pgn) {
    guiSetNodeIdentifier(pgn, idNode);
    guiApplyNodePlacement(pgn, rcPlacement);
    SpawnerOf(pms)->SetFiller(pmf);
  });
}

MD_DECLARATIONS(DovuvaDuz) {
  // The filler is declared as owned, in line with SetFiller, which clones it and deletes the one
  // before.
  MD_CLASS(IMenuSpawner, IBaseControl, 1)
  MD_END_CLASS()
  MD_CLASS(CMenuSpawner, CBaseControl, 1)
    MD_MEMBER(BOOL, ms_bAutoSpawn, 1, 0)
    MD_MEMBER(SLONG, ms_slTextOffset, 2, 0)
    MD_MEMBER(BOOL, ms_bShowShawnIcon, 3, 0)
    MD_MEMBER(GNodeSide, ms_gnsSpawnDir, 4, 0)
    MD_MEMBER(CMenuFiller *, ms_pmfFiller, 5, SMF_OWNED)
  MD_END_CLASS()
}
