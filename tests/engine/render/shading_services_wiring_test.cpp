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
#include "core/meta/types/create_by_name.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "engine/render/default_shader.h"
#include "engine/render/material_attributes.h"
#include "engine/render/shader_preset.h"
#include "engine/render/texture_layer_shader.h"
#include "platform/gfx/shader_execution.h"
#include "platform/textures/texture.h"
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

void ShadingWiringMain(void) {
  EXPECT_EQ(stb_pfReloadShaders, &shaReloadShaders) << "the Shader service fills the console's shader reload";
  CResourceBrowseInfo rbi;
  EXPECT_TRUE(resFindFileType("CShaderPreset", rbi, FALSE) && rbi.rbi_strPatterns == "*.mtr");
  EXPECT_TRUE(resFindFileType("CMaterialAttributes", rbi, FALSE) && rbi.rbi_strPatterns == "");
  ASSERT_NE(mtr_pmaDefaultAttributes.Get(), nullptr) << "engine start-up made the default material attributes";
  EXPECT_EQ(mtr_pmaDefaultAttributes->ma_fFriction, 0.707f);

  // Raising the graphics group starts the default shader as the engine
  // module's resource 1001, which creating a shader by type yields.
  EXPECT_EQ(sha_pshDefaultShader.Get(), nullptr);
  const IDENT idGfx = IDENT::FromText("Group.GFX");
  svcSetGroupRunLevel(idGfx, 2);
  ASSERT_NE(sha_pshDefaultShader.Get(), nullptr);
  EXPECT_NE(dynamic_cast<CDefaultShader *>(sha_pshDefaultShader.Get()), nullptr);
  EXPECT_NE(sha_pdsaDefaultArgs, nullptr);
  CResourceFile *prfEngine = resObtainResourceFile(ENG_MODULE_FILE_NAME);
  EXPECT_EQ(resFindResourceByIDInFile(mdGetType<CShader>(), prfEngine, 1001), sha_pshDefaultShader.Get());
  EXPECT_EQ(sha_pshDefaultShader->GetName(), "Default");
  // The texture layer shader's service runs in the same group.
  EXPECT_NE(dynamic_cast<CTextureLayerShader *>(sha_pshTextureLayerShader.Get()), nullptr);
  EXPECT_NE(sha_ptlsaTextureLayerArgs, nullptr);
  {
    Ptr<CResource> presShader = mdCreateObjectByTypeName(IDENT::FromText("CShader"));
    EXPECT_EQ(presShader.Get(), sha_pshDefaultShader.Get());
    // A new material: one lit, white, textured configuration of the default
    // shader.
    Ptr<CResource> presPreset = mdCreateObjectByTypeName(IDENT::FromText("CShaderPreset"));
    CShaderPreset *psp = dynamic_cast<CShaderPreset *>(presPreset.Get());
    ASSERT_NE(psp, nullptr);
    ASSERT_EQ(psp->sc_ascShaderConfigs.Count(), 1);
    const CShaderConfig &sc = psp->sc_ascShaderConfigs[0];
    EXPECT_EQ(sc.sc_pshShader.Get(), sha_pshDefaultShader.Get());
    EXPECT_EQ(sc.sc_plaPlatform, EPlatform(PLA_PC | PLA_XBOX));
    CDefaultShaderArgs *pdsa = dynamic_cast<CDefaultShaderArgs *>(sc.sc_pspParams);
    ASSERT_NE(pdsa, nullptr);
    EXPECT_EQ(pdsa->dsa_savcFrontFill.value, 0xFFFFFFFFu);
    EXPECT_EQ(pdsa->dsa_savcFrontWire.value, 0u);
    EXPECT_EQ(pdsa->dsa_savcBackFill.value, 0u);
    EXPECT_EQ(pdsa->dsa_savbUnlit.value, 0);
    EXPECT_TRUE(pdsa->dsa_savUVMap.value == IDENT::FromText("Default"));
    EXPECT_NE(dynamic_cast<CTexture *>(pdsa->dsa_savTexture.value.Get()), nullptr);
    EXPECT_EQ(pdsa->dsa_savfStretchU.value, 10.0f);
    EXPECT_EQ(pdsa->dsa_savfStretchV.value, 10.0f);
    EXPECT_TRUE(pdsa->dsa_savColorMap.value == IDENT());
  }
  svcSetGroupRunLevel(idGfx, -1);
  EXPECT_EQ(sha_pshDefaultShader.Get(), nullptr);
  EXPECT_EQ(sha_pdsaDefaultArgs, nullptr);
  EXPECT_EQ(sha_pshTextureLayerShader.Get(), nullptr);
  EXPECT_EQ(sha_ptlsaTextureLayerArgs, nullptr);
  EXPECT_EQ(mdCreateObjectByTypeName(IDENT::FromText("CShaderPreset")) != nullptr, true);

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
  // The software back end has no programs: the default shader draws
  // nothing and says so.
  shaClearInputStreams();
  EXPECT_EQ(PrepareShaderParams(nullptr, nullptr), 0);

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

// clang-format off
MD_DECLARATIONS(Engine) {
  MD_CLASS(CCountingShader, CShader, 1)
  MD_END_CLASS()
}  // clang-format on

TEST(ShadingServicesWiring, SetupsStartupRunsTheShadingServices) {
  ExpectInFreshProcess([] {
    EXPECT_EQ(engRunApplication(&ShadingWiringMain, "", 0, "notimer nozips"), 0);
    EXPECT_EQ(stb_pfReloadShaders, nullptr) << "the Shader service let go of the console's shader reload";
  });
}
