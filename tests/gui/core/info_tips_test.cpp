#include "gui/core/info_tips.h"

#include <string>

#include "core/handles/handles.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "gui/core/drawing/gui_fonts.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_services.h"
#include "platform/gfx/font.h"
#include "platform/window/cursor.h"
#include "tests/gui/core/gui_window_fixture.h"
#include "tests/gui/core/service_test_node.h"
#include "tests/support/code_guard_counter.h"

// A request that logs what the manager does with it.
class CLoggingTip : public CBaseInfoTip {
public:
  MD_DECLARE_TYPE()
  std::string *lt_pstrLog = nullptr;
  INDEX lt_iSource = 0;

  BOOL Create(void) override {
    *lt_pstrLog += "create" + std::to_string(lt_iSource) + " ";
    return TRUE;
  }
  BOOL IsSame(CBaseInfoTip *pbitOther) override {
    return static_cast<CLoggingTip *>(pbitOther)->lt_iSource == lt_iSource;
  }
  void Discard(void) override {
    *lt_pstrLog += "discard" + std::to_string(lt_iSource) + " ";
    memDeleteObject(this);
  }
};

MD_DECLARATIONS(GuiCoreTest) {
  MD_CLASS(CLoggingTip, CBaseInfoTip, 1)
  MD_END_CLASS()
}

namespace {
constexpr SLONG KEY_F2 = 82;

// Two nodes side by side in a window; only the right one wants a tip.
class InfoTip : public GuiWindowFixture {
protected:
  void SetUp(void) override {
    GuiWindowFixture::SetUp();
    // A shown text tip lays its label out in the default font; the built-in
    // font stands for the skin's.
    guiRegisterFont(IDENT::FromText("Font.Default_Normal"), Ptr<CFont>(fntCreateDefaultFont()));
    it_ptnMain = Windowed("Main", {0, 0, 200, 100});
    it_pstnLeft = NewServiceTestNode("Left", &gwf_strLog, it_ptnMain, {0, 0, 100, 100});
    it_pstnRight = NewServiceTestNode("Right", &gwf_strLog, it_ptnMain, {100, 0, 200, 100});
    it_pstnRight->stn_bWantsTip = TRUE;
    gwf_strLog.clear();
  }
  BOOL Key(SLONG slKey, BOOL bPressed) {
    COSWindowEvent we;
    we.we_eKind = WEK_KEY;
    we.we_slKey = slKey;
    we.we_slKeyState = bPressed ? WKS_PRESSED : WKS_RELEASED;
    return guiOnWindowEvent(Window(it_ptnMain), we, Impl(it_ptnMain));
  }
  // The idle event the window layer sends the main window.
  void Idle(void) {
    COSWindowEvent we;
    we.we_eKind = WEK_IDLE;
    guiOnWindowEvent(Window(it_ptnMain), we, Impl(it_ptnMain));
  }
  CLoggingTip *NewTip(INDEX iSource) {
    CLoggingTip *plt = new (mdGetType<CLoggingTip>()) CLoggingTip;
    plt->lt_pstrLog = &it_strTips;
    plt->lt_iSource = iSource;
    return plt;
  }

  CTestNode *it_ptnMain = nullptr;
  CServiceTestNode *it_pstnLeft = nullptr;
  CServiceTestNode *it_pstnRight = nullptr;
  std::string it_strTips;
};

TEST_F(InfoTip, ARequestWaitsWhileItsNodeAsksAndEndsWhenTheCursorLeaves) {
  wndSetCursorPos({150, 50});
  // The idle step asks the node under the cursor.
  Idle();
  CBaseInfoTip *pbit = guiGetPendingInfoTip();
  ASSERT_NE(pbit, nullptr);
  EXPECT_TRUE(guiIsObjectOfType(pbit, mdGetType<CNodeInfoTip>()));
  wndSetCursorPos({180, 20});
  guiTickInfoTips();
  EXPECT_EQ(guiGetPendingInfoTip(), pbit);
  wndSetCursorPos({50, 50});
  guiTickInfoTips();
  EXPECT_EQ(guiGetPendingInfoTip(), nullptr);
  EXPECT_EQ(guiGetCurrentInfoTip(), nullptr);
  // Nothing was built for a tip that never showed.
  EXPECT_EQ(gwf_strLog.find("create"), std::string::npos) << gwf_strLog;
}

TEST_F(InfoTip, HoldingF2ShowsANewRequestInTheSamePhase) {
  Key(KEY_F2, TRUE);
  EXPECT_TRUE(guiIsInfoTipForced());
  wndSetCursorPos({150, 50});
  guiTickInfoTips();
  // The node was asked to build its tip at once, and the tip shows.
  EXPECT_EQ(gwf_strLog, "Right:create ");
  EXPECT_EQ(guiGetPendingInfoTip(), nullptr);
  EXPECT_NE(guiGetCurrentInfoTip(), nullptr);
  Key(KEY_F2, FALSE);
  EXPECT_FALSE(guiIsInfoTipForced());
  // Away from the node the shown tip goes; back over it a new request waits.
  wndSetCursorPos({50, 50});
  guiTickInfoTips();
  EXPECT_EQ(guiGetCurrentInfoTip(), nullptr);
  wndSetCursorPos({150, 50});
  gwf_strLog.clear();
  guiTickInfoTips();
  EXPECT_EQ(gwf_strLog.find("create"), std::string::npos) << gwf_strLog;
  EXPECT_NE(guiGetPendingInfoTip(), nullptr);
}

TEST_F(InfoTip, AWaitingRequestShownByItsNodeIsNoLongerWaiting) {
  wndSetCursorPos({150, 50});
  Idle();
  CBaseInfoTip *pbit = guiGetPendingInfoTip();
  ASSERT_NE(pbit, nullptr);
  // The node builds its tip before the delay ran out.
  EXPECT_TRUE(guiSendMessage(it_pstnRight, IDENT::FromText("Message.CreateInfoTip")));
  EXPECT_EQ(guiGetCurrentInfoTip(), pbit);
  EXPECT_EQ(guiGetPendingInfoTip(), nullptr);
  // Away from the node the tip goes, and nothing of it is left waiting.
  wndSetCursorPos({50, 50});
  guiTickInfoTips();
  EXPECT_EQ(guiGetCurrentInfoTip(), nullptr);
  EXPECT_EQ(guiGetPendingInfoTip(), nullptr);
}

TEST_F(InfoTip, RequestsOfOnePhase) {
  wndSetCursorPos({50, 50});  // over the node that wants none
  EXPECT_TRUE(guiFileInfoTipRequest(NewTip(1)));
  EXPECT_FALSE(guiFileInfoTipRequest(NewTip(2)));
  EXPECT_EQ(it_strTips, "discard2 ");
  guiTickInfoTips();
  CBaseInfoTip *pbit = guiGetPendingInfoTip();
  ASSERT_NE(pbit, nullptr);
  // The same source again keeps the waiting request; another replaces it.
  EXPECT_TRUE(guiFileInfoTipRequest(NewTip(1)));
  guiTickInfoTips();
  EXPECT_EQ(guiGetPendingInfoTip(), pbit);
  EXPECT_EQ(it_strTips, "discard2 discard1 ");
  EXPECT_TRUE(guiFileInfoTipRequest(NewTip(3)));
  guiTickInfoTips();
  EXPECT_EQ(it_strTips, "discard2 discard1 discard1 ");
  // A phase without a request lets the waiting one go.
  guiTickInfoTips();
  EXPECT_EQ(it_strTips, "discard2 discard1 discard1 discard3 ");
  EXPECT_EQ(guiGetPendingInfoTip(), nullptr);
}

TEST_F(InfoTip, TheTipGoesWhereItFits) {
  const Box2l boxRoot = {0, 0, 800, 600};
  const struct {
    Vector2l vCursor;
    Box2l boxExpected;
  } aCases[] = {
      // Below the cursor.
      {{100, 100}, {100, 120, 200, 170}},
      // Below, moved left by what would stick out on the right.
      {{750, 100}, {700, 120, 800, 170}},
      // Near the bottom right corner nothing fits below or to the right: to
      // the left, moved up by what would stick out at the bottom.
      {{790, 590}, {686, 550, 786, 600}},
      // At the top left of a root too small for any: the box below, inside.
      {{0, 0}, {0, 10, 10, 10}},
  };
  for (const auto &c : aCases) {
    const Box2l &boxR = c.vCursor.x == 0 ? Box2l{0, 0, 10, 10} : boxRoot;
    EXPECT_EQ(guiPlaceInfoTip(boxR, c.vCursor, {100, 50}), c.boxExpected) << c.vCursor.x;
  }
}

TEST_F(InfoTip, ShowingWithoutATipOrARegistrationReports) {
  CCodeGuardCounter cgc;
  EXPECT_EQ(guiShowTextTip(nullptr, "Text", {0, 0, 1, 1}), nullptr);
  CLoggingTip *plt = NewTip(1);
  EXPECT_EQ(guiShowRegisteredTip(plt, IDENT::FromText("InfoTip.Unregistered"), {}, {0, 0, 1, 1}), nullptr);
  EXPECT_EQ(cgc.Count(), 2);
  guiSetInfoTipArea({0, 0, 1, 1});
  EXPECT_EQ(cgc.Count(), 3);
  EXPECT_EQ(guiAddInfoTipControl(nullptr, IDENT::FromText("Control.Label"), -1, -1), nullptr);
  EXPECT_EQ(cgc.Count(), 4);
  memDeleteObject(plt);
}

CBaseInfoTip *_pbitFilled = nullptr;
std::string _strFiller;
void FillBaseTip(const InfoTipArguments &ita, CInfoTipData *) {
  _strFiller = "base";
  _pbitFilled = static_cast<CBaseInfoTip *>(hdlHandleToPointer(ita.ita_ulArg0));
}
void FillLoggingTip(const InfoTipArguments &ita, CInfoTipData *) {
  _strFiller = "logging";
  _pbitFilled = static_cast<CBaseInfoTip *>(hdlHandleToPointer(ita.ita_ulArg0));
}

TEST_F(InfoTip, AnObjectJoinsThroughTheTypeTipOfItsNearestClass) {
  guiRegisterTypeInfoTip(mdGetType<CLoggingTip>(), &FillLoggingTip);
  guiRegisterTypeInfoTip(mdGetType<CBaseInfoTip>(), &FillBaseTip);
  CInfoTipData *pitd = new (mdGetType<CInfoTipData>()) CInfoTipData;
  CLoggingTip *plt = NewTip(1);
  guiAddInfoTipObject(pitd, mdGetType<CLoggingTip>(), plt);
  EXPECT_EQ(_strFiller, "logging");
  EXPECT_EQ(_pbitFilled, plt);  // the object travels as its weak handle
  _strFiller.clear();
  CCodeGuardCounter cgc;
  guiAddInfoTipObject(pitd, mdGetType<CServiceTestNode>(), it_pstnLeft);
  EXPECT_EQ(cgc.Count(), 1);
  EXPECT_EQ(_strFiller, "");
  memDeleteObject(plt);
  memDeleteObject(pitd);
}
}  // namespace

namespace {
TEST_F(InfoTip, AfterTheDelayTheNodeIsAskedToBuildItsTip) {
  wndSetCursorPos({150, 50});
  Idle();
  ASSERT_NE(guiGetPendingInfoTip(), nullptr);
  auto Created = [this] { return gwf_strLog.find("Right:create") != std::string::npos; };
  EXPECT_FALSE(Created());
  // The loop waits for its next timer (the tip's is the only one); the node
  // wakes it when asked to build the tip.
  for (INDEX i = 0; i < 100 && !Created(); i++) {
    guiProcessMessages();
    guiRunIdle(TRUE);
  }
  EXPECT_TRUE(Created()) << gwf_strLog;
  EXPECT_EQ(guiGetPendingInfoTip(), nullptr);
}
}  // namespace
