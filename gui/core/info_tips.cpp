/*
 * Takes one tip at a time from request to pending to current, all kept in one InfoTipState. Each
 * idle tick asks the mouse controller for a request, compares it with the shown or waiting tip,
 * and keeps or replaces that tip. When the delay ends, or at once under force, ShowPending calls
 * the tip's Create, whose source calls a show function; that one fills a CInfoTipData and passes
 * it to Show. A shown tip is closed by terminating its panel, and the handler of that event
 * deletes both data and tip.
 */
#include "gui/core/info_tips.h"

#include <algorithm>

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/panels/info_tip_panel.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_functions.h"

namespace {
constexpr FLOAT INFO_TIP_DELAY = 0.5f;
constexpr SLONG CONTROL_FULL_WIDTH = 300000;  // glued to the panel's right edge
constexpr SLONG DEFAULT_CONTROL_HEIGHT = 18;
constexpr ULONG KEY_F2 = 82;
const char *const DESC = "Desc.InfoTipInterface";

struct RegisteredTip {
  IDENT rt_idTip;
  InfoTipFill rt_pfFill = nullptr;
};

struct TypeTip {
  CDataType *tt_pdtType = nullptr;
  InfoTipFill tt_pfFill = nullptr;
};

// A tip moves from field to field as it advances. Requested and pending tips are ended with
// Discard; the current one is ended by terminating its panel, never by deleting it directly.
struct InfoTipState {
  CBaseInfoTip *its_pbitCurrent = nullptr;   // shown
  CBaseInfoTip *its_pbitPending = nullptr;   // waiting for the delay
  CBaseInfoTip *its_pbitRequest = nullptr;   // filed in this idle phase
  CBaseInfoTip *its_pbitCreating = nullptr;  // its source is building it
  // While TRUE, a new request skips the delay.
  BOOL its_bForce = FALSE;
  CInfoTipTimer *its_pittTimer = nullptr;  // owned while the service runs
  CStaticStackArray<RegisteredTip> its_artTips;
  CStaticStackArray<TypeTip> its_attTypeTips;
};

InfoTipState &State(void) {
  static InfoTipState its;
  return its;
}

IDENT TimerId(void) { return IDENT::FromText("Timer.InfoTip"); }

CGuiNode *PanelNode(IInfoTipPanel *pitp) { return pitp != nullptr ? guiGetNode(pitp) : nullptr; }

// An empty trigger sets no limit: guiTickInfoTips then keeps the tip wherever the cursor is.
BOOL IsTriggerEmpty(const Box2l &box) { return box.x1 - box.x0 < 1 || box.y1 - box.y0 < 1; }

// All four edges count as inside: {0, 0, 10, 10} contains both (0, 0) and (10, 10).
BOOL Contains(const Box2l &box, const Vector2l &v) {
  return v.x >= box.x0 && v.x <= box.x1 && v.y >= box.y0 && v.y <= box.y1;
}

// The shown or pending tip may stand for the request: same kind and same source.
BOOL StandsFor(CBaseInfoTip *pbitHeld, CBaseInfoTip *pbitRequest) {
  return guiIsObjectOfType(pbitHeld, pbitRequest->mdGetDataType()) && pbitHeld->IsSame(pbitRequest);
}

void StopTimer(InfoTipState &its) {
  // The flag keeps guiKillTimer from being called for a timer that is not running, which it would
  // report.
  if (its.its_pittTimer == nullptr || !its.its_pittTimer->itt_bRunning) return;
  guiKillTimer(its.its_pittTimer, TimerId());
  its.its_pittTimer->itt_bRunning = FALSE;
}

void TerminateCurrentPanel(InfoTipState &its) {
  if (its.its_pbitCurrent == nullptr) return;
  CGuiNode *pgnPanel = PanelNode(its.its_pbitCurrent->bit_pitiImp->iti_pitpiPanel);
  // This sends Event.Terminate, which runs OnPanelTerminated: the tip is deleted and
  // its_pbitCurrent cleared before the call returns. Pointers to the tip, its data or its trigger
  // box are dead afterwards.
  if (pgnPanel != nullptr) guiTerminateObject(pgnPanel);
}

// The panel went, for whatever reason: the tip is closed and, having no
// other owner, deleted.
ULONG OnPanelTerminated(void *pvImp, CGuiObject *) {
  CInfoTipImp *piti = static_cast<CInfoTipImp *>(pvImp);
  InfoTipState &its = State();
  CBaseInfoTip *pbit = piti->iti_pbitOwner;
  // The data goes first, because piti itself is deleted by the tip's destructor below. Destroy
  // therefore runs with the data and panel pointers already null, but with the tip still whole.
  if (piti->iti_pitdData != nullptr) memDeleteObject(piti->iti_pitdData);
  piti->iti_pitdData = nullptr;
  piti->iti_pitpiPanel = nullptr;
  pbit->Destroy();
  if (its.its_pbitCurrent == pbit) its.its_pbitCurrent = nullptr;
  memDeleteObject(pbit);
  return 0;
}

void ShowPending(void) {
  InfoTipState &its = State();
  if (CODEGUARD_FAILS(its.its_pbitCurrent == nullptr)) return;
  CBaseInfoTip *pbit = its.its_pbitPending;
  if (CODEGUARD_FAILS(pbit != nullptr)) return;
  // Out of the pending slot before Create runs, so the tip is no longer taken for a waiting one.
  // its_pbitCreating keeps guiIsInfoTipHeld answering TRUE for it meanwhile.
  its.its_pbitPending = nullptr;
  its.its_pbitCreating = pbit;
  pbit->Create();
  its.its_pbitCreating = nullptr;
  // A request whose source built nothing is not kept anywhere else.
  if (its.its_pbitCurrent != pbit) pbit->Discard();
}

// A new data with its panel under the root; null when no panel was made.
CInfoTipData *NewData(void) {
  CGuiNode *pgnRoot = guiGetRootNode();
  if (pgnRoot == nullptr) return nullptr;
  CGNodeRect rc;
  // A provisional box; Show sets the real size and place once the controls are known.
  guiRectFromCodes(rc, {0, 0, 10, 10});
  IInfoTipPanel *pitp = guiCreateInfoTipPanel(pgnRoot, rc, IDENT());
  if (pitp == nullptr) return nullptr;
  CInfoTipData *pitd = new (mdGetType<CInfoTipData>()) CInfoTipData;
  pitd->itd_pitpiPanel = pitp;
  return pitd;
}

// For data that no tip has taken over yet. OnPanelTerminated is not subscribed to such a panel, so
// ending the panel does not free the data and it is deleted here.
void DiscardData(CInfoTipData *pitd) {
  CGuiNode *pgnPanel = PanelNode(pitd->itd_pitpiPanel);
  if (pgnPanel != nullptr) guiTerminateObject(pgnPanel);
  memDeleteObject(pitd);
}

// Takes over pitd whatever happens: on failure the data and its panel are discarded, on success
// they belong to the tip. Callers must not touch pitd after this call.
IInfoTipPanel *Show(CBaseInfoTip *pbit, CInfoTipData *pitd, const Box2l &boxTrigger) {
  InfoTipState &its = State();
  // Closing the shown tip deletes it: it cannot be shown again in its place.
  if (CODEGUARD_FAILS(pbit != its.its_pbitCurrent)) {
    DiscardData(pitd);
    return nullptr;
  }
  CGuiNode *pgnPanel = PanelNode(pitd->itd_pitpiPanel);
  SLONG slY = 0, slWidest = 0;
  for (INDEX i = 0; i < pitd->itd_aitcControls.Count(); i++) {
    const InfoTipControl &itc = pitd->itd_aitcControls[i];
    // Only sizes given as negative are measured. If the desired size is negative too, the height
    // becomes 18 and the width adds nothing to the panel's.
    Vector2l vDesired = {-1, -1};
    if (itc.itc_slWidth < 0 || itc.itc_slHeight < 0) guiGetNodeDesiredSize(vDesired, itc.itc_pbcControl);
    const SLONG slW = itc.itc_slWidth >= 0 ? itc.itc_slWidth : vDesired.x;
    SLONG slH = itc.itc_slHeight >= 0 ? itc.itc_slHeight : vDesired.y;
    if (slH < 0) slH = DEFAULT_CONTROL_HEIGHT;
    // Controls are stacked from the top in the order they were added. With sizes 120 x 18 and 80 x
    // 30 they take y 0 to 18 and 18 to 48, and the client area becomes 120 x 48.
    guiSetNodeFixedPlacement(itc.itc_pbcControl, {0, slY, CONTROL_FULL_WIDTH, slY + slH});
    slY += slH;
    slWidest = std::max(slWidest, std::max(slW, SLONG(0)));
  }
  guiSetNodeClientSize(pgnPanel, {slWidest, slY});
  CGuiNode *pgnRoot = guiGetRootNode();
  if (CODEGUARD_FAILS(pgnRoot != nullptr)) {
    DiscardData(pitd);
    return nullptr;
  }
  Box2l boxRoot, boxPanel;
  // Read after the client size is set, because the placement works with the panel's resulting
  // outer box.
  guiGetNodeAbsoluteBox(boxRoot, pgnRoot);
  guiGetNodeAbsoluteBox(boxPanel, pgnPanel);
  const Vector2l vSize = {boxPanel.x1 - boxPanel.x0, boxPanel.y1 - boxPanel.y0};
  guiSetNodeFixedPlacement(pgnPanel, guiPlaceInfoTip(boxRoot, guiGetCursorPosition(), vSize));
  // The old tip is closed only when the new panel is sized and placed, so the earlier failures
  // leave it on screen.
  TerminateCurrentPanel(its);
  if (CODEGUARD_FAILS(its.its_pbitCurrent == nullptr)) {
    DiscardData(pitd);
    return nullptr;
  }
  // A waiting request that its source shows at once is the shown tip from
  // now on, and the shown tip's panel alone ends it.
  if (its.its_pbitPending == pbit) {
    its.its_pbitPending = nullptr;
    StopTimer(its);
  }
  // A tip shown straight from the request slot must leave it, or the next tick would treat the
  // shown tip as a new request.
  if (its.its_pbitRequest == pbit) its.its_pbitRequest = nullptr;
  CInfoTipImp *piti = pbit->bit_pitiImp;
  piti->iti_boxTrigger = boxTrigger;
  its.its_pbitCurrent = pbit;
  piti->iti_pitpiPanel = pitd->itd_pitpiPanel;
  piti->iti_pitdData = pitd;
  // From here on the end of the panel, whoever causes it, frees the data and the tip. The handler
  // gets piti and reaches the tip through iti_pbitOwner.
  guiSubscribeEvent(pgnPanel, IDENT::FromText("Event.Terminate"), piti, &OnPanelTerminated, DESC);
  return piti->iti_pitpiPanel;
}

// Takes effect when a request next becomes pending; a tip already waiting still waits out its
// delay.
ULONG EnableForce(void *) {
  State().its_bForce = TRUE;
  return 1;
}

ULONG DisableForce(void *) {
  State().its_bForce = FALSE;
  return 1;
}

void Tick(void *) { guiTickInfoTips(); }

void StartInfoTips(void) {
  InfoTipState &its = State();
  its.its_pittTimer = new (mdGetType<CInfoTipTimer>()) CInfoTipTimer;
  CCommandHandler *pch = guiGetSuperCommandHandler();
  // Without a command handler only the force key is lost; the tips themselves still work.
  if (!CODEGUARD_FAILS(pch != nullptr)) {
    guiRegisterCommand(pch, "Command.EnableInfoTipForce", "Enable info tip force", "", &EnableForce, nullptr);
    guiRegisterCommand(pch, "Command.DisableInfoTipForce", "Disable info tip force", "", &DisableForce, nullptr);
    // Press and release are bound to opposite commands, so force lasts as long as the key is held.
    guiRegisterShortcut(pch, "Command.EnableInfoTipForce", "", KEY_F2, CAE_KEYPRESS, nullptr);
    guiRegisterShortcut(pch, "Command.DisableInfoTipForce", "", KEY_F2, CAE_KEYRELEASE, nullptr);
  }
  guiAddIdleCallback(&Tick, nullptr);
}

// Nothing of a tip outlives the service.
void StopInfoTips(void) {
  InfoTipState &its = State();
  // The tick goes first, so no new request is filed or shown while the rest is taken down.
  guiRemoveIdleCallback(&Tick, nullptr);
  // Must come before the timer object is deleted below, since the timer table's record points to
  // it.
  StopTimer(its);
  if (CBaseInfoTip *pbit = its.its_pbitRequest) {
    // The slot is cleared before Discard, so the manager never refers to a tip that is being
    // deleted.
    its.its_pbitRequest = nullptr;
    pbit->Discard();
  }
  if (CBaseInfoTip *pbit = its.its_pbitPending) {
    its.its_pbitPending = nullptr;
    pbit->Discard();
  }
  TerminateCurrentPanel(its);
  its.its_bForce = FALSE;
  memDeleteObject(its.its_pittTimer);
  its.its_pittTimer = nullptr;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcInfoTips, "InfoTips", "DovuvaDUZ", 0, 100, SST_AUTOMATIC, &StartInfoTips, &StopInfoTips)

CBaseInfoTip::CBaseInfoTip(void) : bit_pitiImp(new (mdGetType<CInfoTipImp>()) CInfoTipImp) {
  bit_pitiImp->iti_pbitOwner = this;
}

// Frees only the Imp. The data and panel of a shown tip are handled in OnPanelTerminated, which
// then deletes the tip.
CBaseInfoTip::~CBaseInfoTip(void) { memDeleteObject(bit_pitiImp); }

// By default a tip stays while its source keeps asking and the cursor stays in the trigger area.
BOOL CBaseInfoTip::Update(void) { return TRUE; }
BOOL CBaseInfoTip::Destroy(void) { return TRUE; }

CInfoTipData::CInfoTipData(void) {
  itd_cobjOwned.SetGrowStep(16);
  itd_aitcControls.SetGrowStep(16);
}

CInfoTipData::~CInfoTipData(void) {
  // Last added, first deleted, so an object goes before the earlier ones it may refer to.
  for (INDEX i = itd_cobjOwned.Count() - 1; i >= 0; i--) memDeleteObject(itd_cobjOwned[i]);
}

SLONG CInfoTipTimer::OnElapsed(IDENT) {
  // Killed at its first elapse, which makes the delay a single one. The flag is cleared before
  // ShowPending, so a StopTimer reached from the tip's Create does not kill the timer twice.
  guiKillTimer(this, TimerId());
  itt_bRunning = FALSE;
  ShowPending();
  return 1;
}

void guiRegisterInfoTip(IDENT idTip, InfoTipFill pf) {
  CStaticStackArray<RegisteredTip> &art = State().its_artTips;
  for (INDEX i = 0; i < art.Count(); i++) {
    if (art[i].rt_idTip == idTip) {
      art[i].rt_pfFill = pf;
      return;
    }
  }
  RegisteredTip &rt = art.Push();
  rt.rt_idTip = idTip;
  rt.rt_pfFill = pf;
}

void guiRegisterTypeInfoTip(CDataType *pdt, InfoTipFill pf) {
  // Unlike guiRegisterInfoTip, this does not look for an existing entry of the type; each call
  // adds one.
  TypeTip &tt = State().its_attTypeTips.Push();
  tt.tt_pdtType = pdt;
  tt.tt_pfFill = pf;
}

BOOL guiFileInfoTipRequest(CBaseInfoTip *pbit) {
  InfoTipState &its = State();
  if (CODEGUARD_FAILS(pbit != nullptr)) return FALSE;
  // The first request of the phase wins. The manager takes over the tip in both cases, so after
  // FALSE the caller must not use pbit again.
  if (its.its_pbitRequest != nullptr) {
    pbit->Discard();
    return FALSE;
  }
  its.its_pbitRequest = pbit;
  return TRUE;
}

void guiSetInfoTipArea(const Box2l &box) {
  CBaseInfoTip *pbit = State().its_pbitCurrent;
  if (CODEGUARD_FAILS(pbit != nullptr)) return;
  pbit->bit_pitiImp->iti_boxTrigger = box;
}

IInfoTipPanel *guiShowRegisteredTip(CBaseInfoTip *pbit, IDENT idTip, const InfoTipArguments &ita,
                                    const Box2l &boxTrigger) {
  if (CODEGUARD_FAILS(pbit != nullptr)) return nullptr;
  const CStaticStackArray<RegisteredTip> &art = State().its_artTips;
  InfoTipFill pf = nullptr;
  for (INDEX i = 0; i < art.Count() && pf == nullptr; i++) {
    if (art[i].rt_idTip == idTip) pf = art[i].rt_pfFill;
  }
  // Checked before NewData, so an unknown identifier leaves no panel behind.
  if (CODEGUARD_FAILS(pf != nullptr)) return nullptr;
  CInfoTipData *pitd = NewData();
  if (pitd == nullptr) return nullptr;
  pitd->itd_itaArguments = ita;
  pf(ita, pitd);
  return Show(pbit, pitd, boxTrigger);
}

namespace {
// The nearest registered class on the type's chain, or null.
const TypeTip *FindTypeTip(CDataType *pdt) {
  const CStaticStackArray<TypeTip> &att = State().its_attTypeTips;
  const TypeTip *ptt = nullptr;
  for (INDEX i = 0; i < att.Count(); i++) {
    if (!CDataType::IsDerivedFrom(pdt, att[i].tt_pdtType)) continue;
    // A candidate replaces the best so far only if its class derives from that one's. With C
    // derived from B and B from A, and both A and B registered, C gets B's tip in either order of
    // registration.
    if (ptt == nullptr || CDataType::IsDerivedFrom(att[i].tt_pdtType, ptt->tt_pdtType)) ptt = &att[i];
  }
  return ptt;
}
}  // namespace

IInfoTipPanel *guiShowTypeTip(CBaseInfoTip *pbit, CDataType *pdt, const InfoTipArguments &ita,
                              const Box2l &boxTrigger) {
  if (CODEGUARD_FAILS(pbit != nullptr)) return nullptr;
  CInfoTipData *pitd = NewData();
  if (pitd == nullptr) return nullptr;
  pitd->itd_itaArguments = ita;
  const TypeTip *ptt = FindTypeTip(pdt);
  // A missing filler is reported, but Show still runs, with a panel that has no controls.
  if (!CODEGUARD_FAILS(ptt != nullptr && ptt->tt_pfFill != nullptr)) ptt->tt_pfFill(ita, pitd);
  return Show(pbit, pitd, boxTrigger);
}

void guiAddInfoTipObject(CInfoTipData *pitd, CDataType *pdt, void *pvObject) {
  if (CODEGUARD_FAILS(pitd != nullptr && pvObject != nullptr)) return;
  const TypeTip *ptt = FindTypeTip(pdt);
  if (CODEGUARD_FAILS(ptt != nullptr && ptt->tt_pfFill != nullptr)) return;
  InfoTipArguments ita;
  ita.ita_ulArg0 = hdlPointerToHandle(pvObject);
  // The filler appends to the same list, so its controls appear below those already added. This
  // lets one filler build its tip out of the tips of other objects.
  ptt->tt_pfFill(ita, pitd);
}

IInfoTipPanel *guiShowTextTip(CBaseInfoTip *pbit, const char *strText, const Box2l &boxTrigger) {
  if (CODEGUARD_FAILS(pbit != nullptr)) return nullptr;
  CInfoTipData *pitd = NewData();
  if (pitd == nullptr) return nullptr;
  // Both sizes are left at -1, so Show measures the label, by which time its caption is set.
  CBaseControl *pbc = guiAddInfoTipControl(pitd, IDENT::FromText("Control.Label"), -1, -1);
  if (pbc != nullptr) guiSetControlCaption(pbc, strText != nullptr ? strText : "");
  return Show(pbit, pitd, boxTrigger);
}

CBaseControl *guiAddInfoTipControl(CInfoTipData *pitd, IDENT idControlType, SLONG slWidth, SLONG slHeight) {
  if (CODEGUARD_FAILS(pitd != nullptr)) return nullptr;
  // The box is provisional, as Show places every listed control. The panel is the parent, so the
  // control must be created in the tip where it is to appear.
  CBaseControl *pbc = guiCreateControl(PanelNode(pitd->itd_pitpiPanel), idControlType,
                                       {0, 0, CONTROL_FULL_WIDTH, CONTROL_FULL_WIDTH}, IDENT());
  if (CODEGUARD_FAILS(pbc != nullptr)) return nullptr;
  InfoTipControl &itc = pitd->itd_aitcControls.Push();
  itc.itc_slWidth = slWidth;
  itc.itc_slHeight = slHeight;
  itc.itc_pbcControl = pbc;
  return pbc;
}

CBaseInfoTip *guiGetCurrentInfoTip(void) { return State().its_pbitCurrent; }
CBaseInfoTip *guiGetPendingInfoTip(void) { return State().its_pbitPending; }
BOOL guiIsInfoTipForced(void) { return State().its_bForce; }

BOOL guiIsInfoTipHeld(CBaseInfoTip *pbit) {
  const InfoTipState &its = State();
  // Without the null test a null argument would equal any empty slot and count as held.
  return pbit != nullptr && (pbit == its.its_pbitCurrent || pbit == its.its_pbitPending ||
                             pbit == its.its_pbitRequest || pbit == its.its_pbitCreating);
}

void guiTickInfoTips(void) {
  InfoTipState &its = State();
  IMouseController *pimc = guiGetMouseController();
  // The node under the cursor files its request during this call, so the slot is read only
  // afterwards.
  if (pimc != nullptr) pimc->HandleMouseEvent(MET_REQUEST_INFOTIP);
  CBaseInfoTip *pbitRequest = its.its_pbitRequest;
  if (its.its_pbitCurrent != nullptr) {
    CBaseInfoTip *pbit = its.its_pbitCurrent;
    // Update is asked only when the request matches the shown tip. A null request, a different
    // source, a refusal by Update or a cursor outside the trigger area each close the tip.
    if (pbitRequest != nullptr && StandsFor(pbit, pbitRequest) && pbit->Update()) {
      const Box2l &box = pbit->bit_pitiImp->iti_boxTrigger;
      if (IsTriggerEmpty(box) || Contains(box, guiGetCursorPosition())) {
        // The matching request only confirms the shown tip; it is discarded and the panel stays as
        // it is.
        its.its_pbitRequest = nullptr;
        pbitRequest->Discard();
        return;
      }
    }
    TerminateCurrentPanel(its);
  } else if (its.its_pbitPending != nullptr) {
    if (pbitRequest != nullptr && StandsFor(its.its_pbitPending, pbitRequest)) {
      // The running timer is left alone, so repeated requests from the same source do not restart
      // the delay.
      its.its_pbitRequest = nullptr;
      pbitRequest->Discard();
      return;
    }
    CBaseInfoTip *pbit = its.its_pbitPending;
    its.its_pbitPending = nullptr;
    pbit->Discard();
    // The next request uses the same timer key, and guiSetTimer refuses a key that is still
    // running.
    StopTimer(its);
  }
  // The former tip has been ended by now. With no request nothing follows it; otherwise the new
  // one starts its own delay, even when it directly replaces a shown tip.
  if (pbitRequest == nullptr) return;
  its.its_pbitPending = pbitRequest;
  its.its_pbitRequest = nullptr;
  if (its.its_bForce) {
    ShowPending();
  } else if (its.its_pittTimer != nullptr) {
    // The state's address serves as the owner half of the key, as there is only one state.
    guiSetTimer(its.its_pittTimer, INFO_TIP_DELAY, TimerId(), &its);
    its.its_pittTimer->itt_bRunning = TRUE;
  }
}

Box2l guiPlaceInfoTip(const Box2l &boxRoot, const Vector2l &vCursor, const Vector2l &vSize) {
  const Box2l &R = boxRoot;
  const SLONG cx = vCursor.x, cy = vCursor.y, W = vSize.x, H = vSize.y;
  // How far a box starting at the cursor would pass the root's right and bottom edges; candidates
  // are shifted back by that much. The offsets of 20, 12 and 4 keep the box off the cursor. With
  // root {0, 0, 800, 600}, cursor (750, 100) and size 100 x 50, dx is 50 and the box below is
  // {700, 120, 800, 170}.
  const SLONG dx = std::max(SLONG(0), cx + W - R.x1);
  const SLONG dy = std::max(SLONG(0), cy + H - R.y1);
  const Box2l aboxCandidates[4] = {
      {std::max(cx - dx, R.x0), cy + 20, std::min(cx + W - dx, R.x1), std::min(cy + H + 20, R.y1)},
      {cx + 12, std::max(cy - dy, R.y0), std::min(cx + W + 12, R.x1), std::min(cy + H - dy, R.y1)},
      {std::max(cx - W - 4, R.x0), std::max(cy - dy, R.y0), cx - 4, std::min(cy + H - dy, R.y1)},
      {std::max(cx - dx, R.x0), std::max(cy - H - 4, R.y0), std::min(cx + W - dx, R.x1), cy - 4},
  };
  SQUAD llBest = -1;
  INDEX iBest = -1;
  for (INDEX i = 0; i < 4; i++) {
    const Box2l &box = aboxCandidates[i];
    // Widened before subtracting, so that neither the sides nor their product overflow SLONG.
    const SQUAD llW = SQUAD(box.x1) - box.x0, llH = SQUAD(box.y1) - box.y0;
    // An inverted box has no area, whatever its product says.
    const SQUAD llArea = llW < 0 || llH < 0 ? -1 : llW * llH;
    // Strictly greater, so equal areas go to the earlier candidate: below, right, left, above.
    // Inverted boxes score -1 and cannot win. With the root and size above and the cursor at (100,
    // 590), the box below is inverted, the right one scores 5000 and the left one, cut at the
    // root's edge, 4800.
    if (llArea > llBest) {
      llBest = llArea;
      iBest = i;
    }
  }
  if (iBest >= 0) return aboxCandidates[iBest];
  // Nothing fits: the box below, kept inside the root.
  Box2l box = aboxCandidates[0];
  // std::clamp needs its lower bound not above its upper one; the inner max ensures that even for
  // an inverted root box. The result may have no area.
  box.x0 = std::clamp(box.x0, R.x0, std::max(R.x0, R.x1));
  box.x1 = std::clamp(box.x1, R.x0, std::max(R.x0, R.x1));
  box.y0 = std::clamp(box.y0, R.y0, std::max(R.y0, R.y1));
  box.y1 = std::clamp(box.y1, R.y0, std::max(R.y0, R.y1));
  return box;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CBaseInfoTip, CObject, 1)
    MD_MEMBER(CInfoTipImp *, bit_pitiImp, 1, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(CInfoTipImp, CObject, 1)
    MD_MEMBER(Box2l, iti_boxTrigger, 1, 0)
    MD_MEMBER(CInfoTipData *, iti_pitdData, 2, SMF_DONTSAVE)
    MD_MEMBER(CBaseInfoTip *, iti_pbitOwner, 3, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_STRUCT(InfoTipControl, 1)
    MD_MEMBER(SLONG, itc_slWidth, 1, 0)
    MD_MEMBER(SLONG, itc_slHeight, 2, 0)
  MD_END_CLASS()
  MD_CLASS(CInfoTipData, CObject, 1)
    MD_MEMBER(CStaticStackArray<InfoTipControl>, itd_aitcControls, 1, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(CInfoTipTimer, CBaseTimer, 1)
    MD_MEMBER(BOOL, itt_bRunning, 1, 0)
  MD_END_CLASS()
}
