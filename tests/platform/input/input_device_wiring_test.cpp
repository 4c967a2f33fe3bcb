// The input devices as Setup starts them: the engine's own start-up, run in a
// process of its own (the core and the engine register once per process).

#include "engine/core/engine_startup.h"
#include "os/os_events.h"
#include "os/os_window.h"
#include "platform/input/input_bindings.h"
#include "platform/input/input_device.h"
#include "platform/window/message_pump.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
std::vector<std::string> g_astrFailures;

void Check(bool bHolds, const std::string &strWhat) {
  if (!bHolds) g_astrFailures.push_back(strWhat);
}

void ApplicationMain(void) {
  Check(inpGetDeviceCount() == 2, "engine start-up registered two devices");
  if (inpGetDeviceCount() != 2) return;
  CInputDevice *pindNone = inpGetDevice(0);
  CInputDevice *pindKM = inpGetDevice(1);
  Check(pindNone->GetName() == "None" && pindNone->ind_bRegistered, "the first is \"None\", registered");
  Check(pindKM->GetName() == "Keyboard+Mouse" && pindKM->ind_bRegistered,
        "the second is \"Keyboard+Mouse\", registered");
  Check(inp_pcbtControlBlocks != nullptr, "the control-block table exists");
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
  Check(osEventPush(oe) == TRUE, "the key is queued");
  wndPumpMessages();
  pindKM->Update();
  INDEX iSpace = -1;
  for (INDEX i = 0; i < pindKM->GetControlCount(); i++) {
    if (pindKM->GetControlName(i) == "Space") iSpace = i;
  }
  Check(iSpace >= 0 && pindKM->GetControlValue(iSpace) == 0.5f, "the pressed key reads 0.5");
  wndDestroyMainWindow();
}

// Exits with 0 when everything held, else prints what failed and exits with 1.
void RunSetupStartup(void) {
  Check(engRunApplication(&ApplicationMain, "", 0, "notimer nozips") == 0, "the application ran");
  for (const std::string &str : g_astrFailures) std::fprintf(stderr, "failed: %s\n", str.c_str());
  std::exit(g_astrFailures.empty() ? 0 : 1);
}
}  // namespace

TEST(InputDeviceWiring, SetupsStartupRegistersBothDevicesAndThePumpFeedsTheKeyboard) {
  const std::string strStyle = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunSetupStartup(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, strStyle);
}
