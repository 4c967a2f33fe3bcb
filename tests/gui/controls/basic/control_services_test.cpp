/*
 * Checks that control types can be created only once the GUI has been started, and that starting
 * it registers the colours, icons, borders and command handlers the controls use. Everything
 * happens in one test inside a fresh process: a creation that must fail, the start, a table of
 * types created one after another, the lookups, and the stop. The order matters, since the first
 * step needs a process in which no GUI has run.
 */
#include <gtest/gtest.h>

#include "gui/controls/text/console_control.h"
#include "gui/controls/basic/holder_control.h"
#include "gui/controls/basic/image_control.h"
#include "gui/controls/basic/label_control.h"
#include "gui/controls/lists/list_control.h"
#include "gui/controls/meta/meta_tree_control.h"
#include "gui/controls/basic/progress_control.h"
#include "gui/controls/basic/radio_button.h"
#include "gui/controls/basic/radio_control.h"
#include "gui/controls/lists/tab_bar_control.h"
#include "gui/controls/lists/tab_control.h"
#include "gui/controls/lists/tab_item_control.h"
#include "gui/controls/lists/tree_grid_control.h"
#include "gui/controls/text/text_control.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/drawing/gui_borders.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_icons.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_coords.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/type_registry.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/fresh_process.h"

namespace {
// The control suites' GUI, started and stopped by hand.
class CStartedGui : public ControlFixture {
public:
  // testing::Test leaves TestBody pure virtual; the empty body allows an object of this class to
  // be made by hand.
  void TestBody(void) override {}
  // SetUp and TearDown are protected in testing::Test, so the test body reaches them through these
  // two wrappers.
  void Start(void) { SetUp(); }
  void Stop(void) { TearDown(); }
};
}  // namespace

TEST(ControlServices, ControlTypesExistOnceTheGuiGroupRuns) {
  ExpectInFreshProcess([] {
    AugmentRegisterTestMetadata();
    {
      CCodeGuardCounter cgc;
      // Registered metadata alone does not make a control type creatable: the call gives null and
      // exactly one report.
      EXPECT_EQ(guiCreateObject(IDENT::FromText("Control.Holder")), nullptr);
      EXPECT_EQ(cgc.Count(), 1);
    }
    CStartedGui sg;
    // Started before the table is filled, so the mdGetType handles in it are fetched with the GUI
    // running.
    sg.Start();
    const struct {
      const char *strType;
      CDataType *pdtHandle;
      // Rows that name no base get this default. Control.Base gives an empty one, and
      // Control.MetaTree derives from Control.TreeGrid instead.
      const char *strBase = "Control.Base";
    } atp[] = {
        {"Control.Base", mdGetType<IBaseControl>(), ""},    {"Control.Label", mdGetType<ILabelControl>()},
        {"Control.Image", mdGetType<IImageControl>()},      {"Control.Progress", mdGetType<IProgressControl>()},
        {"Control.RadioButton", mdGetType<IRadioButton>()}, {"Control.Holder", mdGetType<IHolderControl>()},
        {"Control.Radio", mdGetType<IRadioControl>()},      {"Control.TabItem", mdGetType<ITabItemControl>()},
        {"Control.TabBar", mdGetType<ITabBarControl>()},    {"Control.Tab", mdGetType<ITabControl>()},
        {"Control.TreeGrid", mdGetType<ITreeControl>()},
        {"Control.MetaTree", mdGetType<IMetaTreeControl>(), "Control.TreeGrid"},
        {"Control.Text", mdGetType<ITextControl>()},
        {"Control.Console", mdGetType<IConsoleControl>()},
    };
    for (const auto &tp : atp) {
      IGuiObject *pgoi = guiCreateObject(IDENT::FromText(tp.strType));
      // The type name goes into each message, because all rows fail on the same source lines.
      ASSERT_NE(pgoi, nullptr) << tp.strType;
      EXPECT_TRUE(guiIsObjectOfType(pgoi, tp.pdtHandle)) << tp.strType;
      EXPECT_EQ(guiGetObjectBaseType(IDENT::FromText(tp.strType)), IDENT::FromText(tp.strBase)) << tp.strType;
      // The interface is turned back into its implementation for termination, so no object of one
      // row is left for the next.
      guiTerminateObject(guiGetObjectImpl(pgoi));
    }
    // What the one-time set-ups register.
    EXPECT_EQ(guiGetColor(IDENT::FromText("Color.ProgressBar")), 0xFF0A246Au);
    // An 11 x 11 cell: 126 - 115 and 46 - 35.
    EXPECT_EQ(guiGetIcon(IDENT::FromText("Image.Radio_Off")).gi_boxRect, (Box2l{115, 35, 126, 46}));
    EXPECT_NE(guiFindCommandHandler(IDENT::FromText("CommandHandler.RadioControl")), nullptr);
    EXPECT_EQ(guiGetColor(IDENT::FromText("TabItem.BackActiveColor")), 0xFFD4D0C8u);
    EXPECT_EQ(guiGetColor(IDENT::FromText("TabItem.BackColor")), 0xFFF7F3E9u);
    EXPECT_NE(guiFindBorder(IDENT::FromText("Border.TabItem_Inactive")), nullptr);
    // The list is made by control type, with its commands.
    CGuiNode *pgnList = guiCreateControlImpl(guiGetRootNode(), IDENT::FromText("Control.List"), grcFullArea, IDENT());
    // Made through guiCreateControlImpl with a parent and an area, unlike the rows of the table,
    // and recognised by the conversion to a list control.
    EXPECT_NE(guiAsListControl(pgnList), nullptr);
    EXPECT_NE(guiFindCommandHandler(IDENT::FromText("CommandHandler.ListControl")), nullptr);
    guiTerminateNode(pgnList);
    // The console icons checked here are 8 x 8 cells of one row, at x 16 and x 40.
    EXPECT_EQ(guiGetIcon(IDENT::FromText("Icon.Console.Error")).gi_boxRect, (Box2l{16, 0, 24, 8}));
    EXPECT_EQ(guiGetIcon(IDENT::FromText("Icon.Console.Trace")).gi_boxRect, (Box2l{40, 0, 48, 8}));
    sg.Stop();
  });
}
