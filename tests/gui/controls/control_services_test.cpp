/*
 * Checks that a set of control types can be created by name only after the GUI is started, and
 * that starting it also registers their colours, icons and a command handler. One test body does
 * it all through ExpectInFreshProcess, since a GUI started earlier in the same process would spoil
 * the first half. Metadata is registered first, one creation must fail, then the GUI starts, the
 * types and registrations are checked, and the GUI stops.
 */
#include <gtest/gtest.h>

#include "gui/controls/console_control.h"
#include "gui/controls/holder_control.h"
#include "gui/controls/image_control.h"
#include "gui/controls/label_control.h"
#include "gui/controls/progress_control.h"
#include "gui/controls/radio_button.h"
#include "gui/controls/radio_control.h"
#include "gui/core/command_handler.h"
#include "gui/core/gui_colors.h"
#include "gui/core/gui_icons.h"
#include "gui/core/type_registry.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/fresh_process.h"

namespace {
// The control suites' GUI, started and stopped by hand.
class CStartedGui : public ControlFixture {
public:
  // Google Test declares TestBody pure virtual, so the class needs this empty body before the test
  // can make an instance itself.
  void TestBody(void) override {}
  void Start(void) { SetUp(); }
  void Stop(void) { TearDown(); }
};
}  // namespace

TEST(ControlServices, ControlTypesExistOnceTheGuiGroupRuns) {
  ExpectInFreshProcess([] {
    AugmentRegisterTestMetadata();
    {
      // With the metadata registered but no GUI started, creation has to give null and trip
      // exactly one code guard.
      CCodeGuardCounter cgc;
      EXPECT_EQ(guiCreateObject(IDENT::FromText("Control.Holder")), nullptr);
      EXPECT_EQ(cgc.Count(), 1);
    }
    CStartedGui sg;
    sg.Start();
    const struct {
      const char *strType;
      CDataType *pdtHandle;
    } atp[] = {
        {"Control.Base", mdGetType<IBaseControl>()},        {"Control.Label", mdGetType<ILabelControl>()},
        {"Control.Image", mdGetType<IImageControl>()},      {"Control.Progress", mdGetType<IProgressControl>()},
        {"Control.RadioButton", mdGetType<IRadioButton>()}, {"Control.Holder", mdGetType<IHolderControl>()},
        {"Control.Radio", mdGetType<IRadioControl>()},      {"Control.Console", mdGetType<IConsoleControl>()},
    };
    for (const auto &tp : atp) {
      IGuiObject *pgoi = guiCreateObject(IDENT::FromText(tp.strType));
      ASSERT_NE(pgoi, nullptr) << tp.strType;
      EXPECT_TRUE(guiIsObjectOfType(pgoi, tp.pdtHandle)) << tp.strType;
      // Control.Base is the root of the table, so its base type is the empty identifier, while the
      // others derive from it directly.
      EXPECT_EQ(guiGetObjectBaseType(IDENT::FromText(tp.strType)),
                tp.strType == std::string("Control.Base") ? IDENT() : IDENT::FromText("Control.Base"));
      guiTerminateObject(guiGetObjectImpl(pgoi));
    }
    // What the one-time set-ups register.
    EXPECT_EQ(guiGetColor(IDENT::FromText("Color.ProgressBar")), 0xFF0A246Au);
    EXPECT_EQ(guiGetIcon(IDENT::FromText("Image.Radio_Off")).gi_boxRect, (Box2l{115, 35, 126, 46}));
    EXPECT_NE(guiFindCommandHandler(IDENT::FromText("CommandHandler.RadioControl")), nullptr);
    EXPECT_EQ(guiGetIcon(IDENT::FromText("Icon.Console.Error")).gi_boxRect, (Box2l{16, 0, 24, 8}));
    EXPECT_EQ(guiGetIcon(IDENT::FromText("Icon.Console.Trace")).gi_boxRect, (Box2l{40, 0, 48, 8}));
    sg.Stop();
  });
}
