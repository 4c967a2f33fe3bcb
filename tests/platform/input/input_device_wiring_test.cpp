// The input devices as Setup starts them: the engine's own start-up, run in a
// process of its own (the core and the engine register once per process).

#include "engine/core/engine_startup.h"
#include "os/os_events.h"
#include "os/os_window.h"
#include "platform/input/input_bindings.h"
#include "platform/input/input_device.h"
#include "platform/window/message_pump.h"
#include "platform/window/window.h"
#include "tests/support/fresh_process.h"

#include <gtest/gtest.h>

namespace {
void ApplicationMain(void) {
  ASSERT_EQ(inpGetDeviceCount(), 2);
  CInputDevice *pindNone = inpGetDevice(0);
  CInputDevice *pindKM = inpGetDevice(1);
  EXPECT_STREQ(pindNone->GetName().Text(), "None");
  EXPECT_TRUE(pindNone->ind_bRegistered);
  EXPECT_STREQ(pindKM->GetName().Text(), "Keyboard+Mouse");
  EXPECT_TRUE(pindKM->ind_bRegistered);
  EXPECT_NE(inp_pcbtControlBlocks, nullptr);
  // A key the pump takes reaches the registered device.
  wndInitialize();
  COSWindow *pwnd = wndCreateWindow(nullptr, "Main", {0, 0, 64, 48}, WCF_APPWINDOW | WCF_VISIBLE, WRM_CLIENT);
  wndSetMainWindow(pwnd);
  wndPumpMessages();
  pindKM->Update();
  OsEvent oe;
  oe.oe_eType = OSE_KEY_DOWN;
  oe.oe_ulWindowID = osWindowID(pwnd->Native());
  oe.oe_slScanCode = 0x39;  // Space
  EXPECT_TRUE(osEventPush(oe));
  wndPumpMessages();
  pindKM->Update();
  INDEX iSpace = -1;
  for (INDEX i = 0; i < pindKM->GetControlCount(); i++) {
    if (pindKM->GetControlName(i) == "Space") iSpace = i;
  }
  ASSERT_GE(iSpace, 0);
  EXPECT_EQ(pindKM->GetControlValue(iSpace), 0.5f);
  wndDestroyMainWindow();
}
}  // namespace

TEST(InputDeviceWiring, SetupsStartupRegistersBothDevicesAndThePumpFeedsTheKeyboard) {
  ExpectInFreshProcess([] { EXPECT_EQ(engRunApplication(&ApplicationMain, "", 0, "notimer nozips"), 0); });
}
