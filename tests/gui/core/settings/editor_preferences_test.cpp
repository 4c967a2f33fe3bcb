/*
 * Checks the preference objects that a started GUI offers: the default light configurations, their
 * storage across a shutdown and a second start, and the replies of the memory tracking commands.
 * The fixture supplies the running GUI, and the tests fetch the preference objects through the
 * global getters. The light checks share one helper, used on fresh preferences and again after a
 * reset.
 */
#include "gui/core/settings/editor_preferences.h"

#include <string>

#include "gui/core/gui_startup.h"
#include "tests/gui/core/gui_fixture.h"
#include "tests/support/console_capture.h"

namespace {
using EditorPrefs = GuiFixture;

// An ASSERT that fails here leaves only this helper; the calling test carries on with its own
// checks.
void ExpectDefaultLights(const CLightConfigPreferences &lcp) {
  ASSERT_EQ(lcp.lcp_aslcLightConfigs.Count(), 10);
  for (INDEX i = 0; i < 10; i++) {
    const CSceneLightingConfig &slc = *lcp.lcp_aslcLightConfigs[i];
    EXPECT_EQ(std::string(slc.slc_idConfigName.GetText()), "Configuration " + std::to_string(i));
    EXPECT_FALSE(slc.slc_bExlusiveConfig);
    // Configuration 4 is the coloured one, with no ambient or camera light and four point lights,
    // so it is checked on its own after the loop.
    if (i == 4) continue;
    ASSERT_EQ(slc.elc_csalAmbientLights.Count(), 1);
    ASSERT_EQ(slc.elc_csplPointLights.Count(), 1);
    ASSERT_EQ(slc.elc_csclCameraLights.Count(), 1);
    EXPECT_EQ(slc.elc_csalAmbientLights[0]->sal_colAmbient, 0xFF202020u);
    const CScenePointLight &spl = *slc.elc_csplPointLights[0];
    EXPECT_EQ(spl.spl_colColor, 0xFF606060u);
    EXPECT_EQ(spl.spl_fFallOff, 256.0f);
    EXPECT_EQ(spl.spl_fDistance, 3.5f);
    EXPECT_EQ(spl.spl_vOrientation, (Vector3f{0.0f, -45.0f, 0.0f}));
    EXPECT_EQ(slc.elc_csclCameraLights[0]->scl_vOrientOffset, (Vector3f{10.0f, 0.0f, 0.0f}));
  }
  const CSceneLightingConfig &slcColoured = *lcp.lcp_aslcLightConfigs[4];
  EXPECT_EQ(slcColoured.elc_csalAmbientLights.Count(), 0);
  EXPECT_EQ(slcColoured.elc_csclCameraLights.Count(), 0);
  ASSERT_EQ(slcColoured.elc_csplPointLights.Count(), 4);
  const COLOR acol[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF606060};
  for (INDEX i = 0; i < 4; i++) {
    EXPECT_EQ(slcColoured.elc_csplPointLights[i]->spl_colColor, acol[i]);
    // The four lights stand a quarter turn apart: i = 0 to 3 gives headings of 45, 135, 225 and
    // 315 degrees.
    EXPECT_EQ(slcColoured.elc_csplPointLights[i]->spl_vOrientation, (Vector3f{45.0f + 90.0f * i, -45.0f, 0.0f}));
  }
}
}  // namespace

TEST_F(EditorPrefs, FreshLightConfigurations) {
  CLightConfigPreferences *plcp = guiGetLightConfigPreferences();
  ASSERT_NE(plcp, nullptr);
  ExpectDefaultLights(*plcp);
  EXPECT_EQ(plcp->iDefaultConfig, 6);
  // Defaults again: the configurations are remade, the default number stays.
  plcp->iDefaultConfig = 3;
  // A changed colour shows whether SetDefaults really remakes the lights: had it left them alone,
  // the helper would find 0xFF123456 instead of 0xFF202020.
  plcp->lcp_aslcLightConfigs[0]->elc_csalAmbientLights[0]->sal_colAmbient = 0xFF123456;
  plcp->SetDefaults();
  ExpectDefaultLights(*plcp);
  EXPECT_EQ(plcp->iDefaultConfig, 3);
  ASSERT_NE(guiGetMacroCompileLogPreferences(), nullptr);
  EXPECT_FALSE(guiGetMacroCompileLogPreferences()->dlgp_bAutoShowAfterCompiling);
}

TEST_F(EditorPrefs, LightConfigurationsAreSavedWithTheProfile) {
  CLightConfigPreferences *plcp = guiGetLightConfigPreferences();
  ASSERT_NE(plcp, nullptr);
  plcp->lcp_aslcLightConfigs[2]->elc_csplPointLights[0]->spl_fDistance = 7.25f;
  guiGetMacroCompileLogPreferences()->dlgp_bAutoShowAfterCompiling = TRUE;
  ShutDown();
  // The getter gives null once the GUI is down, so plcp must be fetched again after the restart
  // before it is used.
  EXPECT_EQ(guiGetLightConfigPreferences(), nullptr);
  guiStartup("GuiFixture");
  // The test made this start by itself, so it sets the fixture's flag by itself too.
  gf_bStarted = TRUE;
  plcp = guiGetLightConfigPreferences();
  ASSERT_NE(plcp, nullptr);
  ASSERT_EQ(plcp->lcp_aslcLightConfigs.Count(), 10);
  EXPECT_EQ(plcp->lcp_aslcLightConfigs[2]->elc_csplPointLights[0]->spl_fDistance, 7.25f);
  EXPECT_TRUE(guiGetMacroCompileLogPreferences()->dlgp_bAutoShowAfterCompiling);
}

TEST_F(EditorPrefs, MemoryTrackerCommandsSayTheTrackerIsMissing) {
  CConsoleCapture cc;
  EXPECT_EQ(guiMemTrackingSetBeginAge(nullptr), 1u);
  EXPECT_EQ(cc.Count("Setting begin age as 0"), 1u);
  // The capture spans the whole test, so the counts add up: each of the two age commands prints
  // this line twice (2, then 4), and the two dumps bring it to 6.
  EXPECT_EQ(cc.Count("Memory tracking is not enabled."), 2u);
  EXPECT_EQ(guiMemTrackingSetEndAge(nullptr), 1u);
  EXPECT_EQ(cc.Count("End age set as 0"), 1u);
  EXPECT_EQ(cc.Count("Memory tracking is not enabled."), 4u);
  EXPECT_EQ(guiMemTrackingDumpDataTypes(nullptr), 1u);
  EXPECT_EQ(guiMemTrackingDumpStackTrace(nullptr), 1u);
  EXPECT_EQ(cc.Count("Memory tracking is not enabled."), 6u);
}
