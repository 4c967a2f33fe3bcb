// The shading services as Setup starts them: the engine's own start-up, run
// in a process of its own (the core and the engine register once per
// process).

#include <gtest/gtest.h>

#include "core/hooks.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/resources/browse_info.h"
#include "engine/core/engine_startup.h"
#include "engine/render/material_attributes.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/shader_streams.h"
#include "platform/gfx/software_shaders.h"
#include "platform/window/window.h"
#include "tests/support/fresh_process.h"

namespace {
// Runs the console's command as the console does: through its binding stub.
void CallConsole(const char *strCommand) {
  CMetaGlobal *pmg = mdFindMetaGlobal(strCommand);
  ASSERT_NE(pmg, nullptr) << strCommand;
  vmInitStack();
  const SLONG slSP = _vm_slSP;
  vmPushPointer(nullptr);
  reinterpret_cast<MetaStub>(pmg->mg_pvAddress)();
  _vm_slSP = slSP;
}

// Counts what the console's reload does to every shader.
class CCountingShader : public CShader {
public:
  MD_DECLARE_TYPE()
  static INDEX cs_ctCreated;
  static INDEX cs_ctDeleted;
  SLONG Execute(CShaderArgs *) override { return 1; }
  void CreatePrograms(void) override { cs_ctCreated++; }
  void DeletePrograms(void) override { cs_ctDeleted++; }
  void FillShaderState(CShaderArgs *, GfxShaderState *) override {}
};
INDEX CCountingShader::cs_ctCreated = 0;
INDEX CCountingShader::cs_ctDeleted = 0;

void ApplicationMain(void) {
  EXPECT_EQ(stb_pfReloadShaders, &shaReloadShaders) << "the Shader service fills the console's shader reload";
  CResourceBrowseInfo rbi;
  EXPECT_TRUE(resFindFileType("CShaderPreset", rbi, FALSE) && rbi.rbi_strPatterns == "*.mtr");
  EXPECT_TRUE(resFindFileType("CMaterialAttributes", rbi, FALSE) && rbi.rbi_strPatterns == "");
  ASSERT_NE(mtr_pmaDefaultAttributes.Get(), nullptr) << "engine start-up made the default material attributes";
  EXPECT_EQ(mtr_pmaDefaultAttributes->ma_fFriction, 0.707f);

  // The graphics start-up raises the graphics group: the software shaders
  // exist while it runs.
  EXPECT_EQ(swr_pshInverseShader.Get(), nullptr);
  wndInitialize();
  COSWindow *pwnd = wndCreateWindow(nullptr, "Main", {0, 0, 64, 48}, WCF_APPWINDOW, WRM_CLIENT);
  wndSetMainWindow(pwnd);
  gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
  EXPECT_NE(swr_pshInverseShader.Get(), nullptr);
  EXPECT_NE(swr_pisaInverseArgs, nullptr);
  EXPECT_NE(swr_pshDepthShader.Get(), nullptr);

  CCountingShader *psh = new (mdGetType<CCountingShader>()) CCountingShader;
  Ptr<CShader> pHold = psh;
  CallConsole("shaReloadShaders");
  EXPECT_EQ(CCountingShader::cs_ctDeleted, 1);
  EXPECT_EQ(CCountingShader::cs_ctCreated, 1);
  gfxShutdown();
  EXPECT_EQ(CCountingShader::cs_ctDeleted, 2) << "graphics shut-down releases every shader's programs";
  EXPECT_EQ(swr_pshInverseShader.Get(), nullptr);
  EXPECT_EQ(swr_pshDepthShader.Get(), nullptr);
  pHold.Reset();
  wndDestroyWindow(pwnd);
}
}  // namespace

MD_DECLARATIONS(Engine) {
  MD_CLASS(CCountingShader, CShader, 1)
  MD_END_CLASS()
}

TEST(ShadingServicesWiring, SetupsStartupRunsTheShadingServices) {
  ExpectInFreshProcess([] {
    EXPECT_EQ(engRunApplication(&ApplicationMain, "", 0, "notimer nozips"), 0);
    EXPECT_EQ(stb_pfReloadShaders, nullptr) << "the Shader service let go of the console's shader reload";
  });
}
