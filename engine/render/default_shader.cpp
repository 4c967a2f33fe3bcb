/*
 * Draws meshes with a fixed shader built from program texts, in up to four coloured passes. The
 * service start finds or creates one shared shader, compiles its programs into a handle table and
 * registers a creation callback; the stop undoes this. Execute picks a vertex program by lighting
 * and skinning, fills the constants and streams that the program texts expect, then runs the
 * passes. CreatePrograms must have run before Execute can draw, since the handles live in
 * file-level variables that all instances share.
 */
#include "engine/render/default_shader.h"

#include "core/errors/exception.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/create_by_name.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "engine/core/engine_startup.h"
#include "engine/render/object_lighting.h"
#include "engine/render/shader_preset.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/shader_state.h"
#include "platform/gfx/shader_streams.h"
#include "platform/gfx/simple_shaders.h"
#include "platform/gfx/skinning.h"
#include "platform/textures/texture.h"
#include "platform/textures/texture_upload.h"

// Inputs: v0 position, v1 normal, v2 vertex colour, v3 texture coordinates.
// Constants: c1..c4 model-view-projection, c5 the pass colour, c6 whether
// the vertex colour counts, c7 UV stretch and offset, c8..c16 the lighting.
const char *const sha_strDefaultVertexProgram =
    "ZVvs.1.1 \n"
    "def  c0, 0.0, 0.5, 1.0, 3.0 \n"
    "m4x4 oPos, v0, c1 \n"
    "mad  r0, v2, c6.x, c6.y \n"
    "mul  oD0, r0, c5 \n"
    "mad  oT0.xy, v3.xy, c7.xy, c7.zw \n"
    "mov  oFog, c0.x \n";

// Adds nine lighting terms of the normal: c8 + x c9 + y c10 + z c11 + xz c12 + yz c13 + xy c14 +
// (3z² - 1) c15 + (x² - y²) c16. A normal of (0, 0, 1) gives c8 + c11 + 2 c15. The pass colour's
// alpha goes into r1.w untouched by the light, so lighting changes no opacity.
const char *const sha_strDefaultLitVertexProgram =
    "ZVvs.1.1 \n"
    "def  c0, 0.0, 0.5, 1.0, 3.0 \n"
    "m4x4 oPos, v0, c1 \n"
    "mov  r1, c8 \n"
    "mad  r1, v1.x, c9, r1 \n"
    "mad  r1, v1.y, c10, r1 \n"
    "mad  r1, v1.z, c11, r1 \n"
    "mul  r2, v1.x, v1.z \n"
    "mad  r1, r2.x, c12, r1 \n"
    "mul  r2, v1.z, v1.y \n"
    "mad  r1, r2.x, c13, r1 \n"
    "mul  r2, v1.y, v1.x \n"
    "mad  r1, r2.x, c14, r1 \n"
    "mul  r2, v1.z, v1.z \n"
    "mad  r2, r2.x, c0.w, -c0.z \n"
    "mad  r1, r2.x, c15, r1 \n"
    "mul  r2, v1.x, v1.x \n"
    "mad  r2, -v1.y, v1.y, r2 \n"
    "mad  r1, r2.x, c16, r1 \n"
    "mul  r1.xyz, r1, c5 \n"
    "mov  r1.w, c5.w \n"
    "mad  r0, v2, c6.x, c6.y \n"
    "mul  oD0, r1, r0 \n"
    "mad  oT0.xy, v3.xy, c7.xy, c7.zw \n"
    "mov  oFog, c0.x \n";

// Colour is doubled but alpha is not: a texel of 0.5 under a vertex colour of 1.0 comes out as
// 1.0, while its alpha of 0.5 stays 0.5.
const char *const sha_strDefaultPixelProgram =
    "ZVps.1.1! \n"
    "tex  t0 \n"
    "mul_x2  r0.rgb, t0, v0 \n"
    "+mul  r0.a, t0, v0 \n";

namespace {
// Bone matrices begin right after the lighting constants, which end at c16. A new constant in the
// program texts has to keep clear of this range.
constexpr INDEX SHA_FIRST_BONE_CONSTANT = 17;
constexpr INDEX SHA_DEFAULT_SHADER_ID = 1001;

// Program-table handles: vertex programs by lit x 2 + skinned, and the
// pixel program.
INDEX sha_aiVertexPrograms[4] = {};
INDEX sha_iPixelProgram = 0;
BOOL sha_bProgramsMade = FALSE;

// The two blocks are built at the first call and belong to no shader, so a value written through
// one instance is seen by the others.
CDefaultShaderArgs &SharedBlock(INDEX i) {
  static CDefaultShaderArgs adsa[2];
  return adsa[i];
}

// Gives the alpha byte itself, 0 to 255, not just a truth value: 0x80FFFFFF gives 128. Callers
// rely on this when they compare with 0xFF.
BOOL Alpha(COLOR col) { return col >> 24; }

void LoadRow(INDEX iRegister, FLOAT x, FLOAT y, FLOAT z, FLOAT w) {
  const FLOAT af[4] = {x, y, z, w};
  gfx_ftAPI.SetVertexConstants(iRegister, 1, af);
}

INDEX MakeProgram(const char *strText, BOOL bVertex) {
  return gfxAddProgram(gfx_ftAPI.CreateProgram(strText, bVertex, 0), bVertex);
}

// The unlit text never reads v1, so its normal register is passed as -1.
INDEX MakeSkinnedProgram(const char *strText, BOOL bLit) {
  const ShaderSkinRegisters ssr = {SHA_FIRST_BONE_CONSTANT, SHA_INDICES, -1, SHA_POSITION, bLit ? SHA_NORMAL : -1, -1};
  CString strSkinned;
  shaMakeSkinnedProgram(strSkinned, CString(strText), 1, &ssr);
  // A program the generator cannot skin has no skinned variant.
  return strSkinned.Length() > 0 ? MakeProgram(strSkinned.Text(), TRUE) : 0;
}

// Only an alpha of exactly 0xFF is opaque and writes depth; 0xFE already blends and leaves the
// depth buffer as it was. Both branches set both states, so a pass does not depend on the one
// before it.
void DrawPass(COLOR col) {
  if (Alpha(col) == 0xFF) {
    gfuSetBlendType(GFU_BT_OPAQUE);
    gfx_ftAPI.EnableDepthWrite();
  } else {
    gfuSetBlendType(GFU_BT_TRANSLUCENT);
    gfx_ftAPI.DisableDepthWrite();
  }
  gfx_colCurrent = col;
  // Unpacks alpha, red, green and blue from the top byte down into c5 as r, g, b, a: 0xFFAAAAAA
  // becomes about (0.667, 0.667, 0.667, 1).
  LoadRow(5, FLOAT((col >> 16) & 0xFF) / 255.0f, FLOAT((col >> 8) & 0xFF) / 255.0f, FLOAT(col & 0xFF) / 255.0f,
          FLOAT(col >> 24) / 255.0f);
  shaDrawPrimitives();
}

// The pointer comes by reference so that a resolved resource replaces the placeholder in the
// argument block, and later draws start from it. A null pointer or a resource that is not a
// texture gives null.
CTexture *ResolvedTexture(Ptr<CResource> &pres) {
  CResource *p = pres.Get();
  if (p != nullptr && (p->so_ulFlags & RSF_RESOLVE)) {
    CResource *pResolved = dynamic_cast<CResource *>(static_cast<CSmartObject *>(p)->Resolve());
    if (pResolved != nullptr && pResolved != p) pres = pResolved;
  }
  return dynamic_cast<CTexture *>(pres.Get());
}

// The requested name is ignored: whichever name is asked for, the answer is the shared default
// shader.
CResource *CreateDefaultShaderByName(IDENT) {
  shaResolveShader(sha_pshDefaultShader);
  return sha_pshDefaultShader.Get();
}

IDENT ShaderTypeName(void) { return IDENT::FromText("CShader"); }
}  // namespace

CDefaultShader::CDefaultShader(void) {
  sh_psaDefault = &SharedBlock(0);
  sh_psaScratch = &SharedBlock(1);
}

// Deleting first lets this be called again without losing the handles of the earlier programs.
void CDefaultShader::CreatePrograms(void) {
  DeletePrograms();
  sha_aiVertexPrograms[0] = MakeProgram(sha_strDefaultVertexProgram, TRUE);
  sha_aiVertexPrograms[2] = MakeProgram(sha_strDefaultLitVertexProgram, TRUE);
  sha_aiVertexPrograms[1] = MakeSkinnedProgram(sha_strDefaultVertexProgram, FALSE);
  sha_aiVertexPrograms[3] = MakeSkinnedProgram(sha_strDefaultLitVertexProgram, TRUE);
  sha_iPixelProgram = MakeProgram(sha_strDefaultPixelProgram, FALSE);
  sha_bProgramsMade = TRUE;
}

// The loop takes each handle by reference so that it is zeroed in the table itself; with the flag
// cleared, a second call does nothing.
void CDefaultShader::DeletePrograms(void) {
  if (!sha_bProgramsMade) return;
  for (INDEX &i : sha_aiVertexPrograms) {
    gfxDeleteVertexProgram(i);
    i = 0;
  }
  gfxDeletePixelProgram(sha_iPixelProgram);
  sha_iPixelProgram = 0;
  sha_bProgramsMade = FALSE;
}

void CDefaultShader::FillShaderState(CShaderArgs *psa, GfxShaderState *pss) {
  CDefaultShaderArgs *pdsa = dynamic_cast<CDefaultShaderArgs *>(psa);
  if (pdsa == nullptr) return;
  const COLOR acol[4] = {pdsa->dsa_savcFrontWire.value, pdsa->dsa_savcFrontFill.value, pdsa->dsa_savcBackWire.value,
                         pdsa->dsa_savcBackFill.value};
  BOOL bOpaque = TRUE;
  // A colour with alpha 0 is never drawn, so it does not spoil opacity. One colour with alpha 0x80
  // makes the whole shader count as translucent.
  for (COLOR col : acol) bOpaque &= Alpha(col) == 0 || Alpha(col) == 0xFF;
  *pss = GfxShaderState();
  pss->gss_bOpaque = bOpaque;
  pss->gss_bOneSided = Alpha(acol[2]) == 0 && Alpha(acol[3]) == 0;
  pss->gss_bUnlit = pdsa->dsa_savbUnlit.value;
  pss->gss_eBlendType = bOpaque ? GFU_BT_OPAQUE : GFU_BT_TRANSLUCENT;
  // Constants up to c16 are taken, one more is held back, and each matrix uses three: 96 constants
  // leave (96 - 18) / 3 = 26 matrices.
  pss->gss_ctMaxBoneMatrices = (gfx_gcCapabilities.gc_ctVertexConstants - 18) / 3;
}

SLONG CDefaultShader::Execute(CShaderArgs *psa) {
  CDefaultShaderArgs *pdsa = dynamic_cast<CDefaultShaderArgs *>(psa);
  if (pdsa == nullptr) return -1;
  CDefaultShaderArgs &dsa = *pdsa;

  const BOOL bSkinned = shaGetWeightsPerVertex() > 0;
  // A mesh without normals is drawn unlit even when the arguments ask for light.
  const BOOL bLit = !dsa.dsa_savbUnlit.value && shaIsInputStreamSet(SHA_NORMAL);
  void *pvVertexProgram = gfxGetProgram(sha_aiVertexPrograms[(bLit ? 2 : 0) + (bSkinned ? 1 : 0)]);
  void *pvPixelProgram = gfxGetProgram(sha_iPixelProgram);
  // An API without programs (the software back end) cannot draw it.
  if (pvVertexProgram == nullptr || pvPixelProgram == nullptr) return 0;
  gfx_ftAPI.SetVertexProgram(pvVertexProgram);
  gfx_ftAPI.SetPixelProgram(pvPixelProgram);
  shaBindInputStream(0, SHA_POSITION);

  if (bLit) {
    renGatherObjectLights();
    FLOAT afSH[REN_SH_FLOATS];
    renGetObjectSH(afSH, FALSE);
    // Nine constants of four floats, c8 to c16, in the order in which the lit program adds them.
    gfx_ftAPI.SetVertexConstants(8, 9, afSH);
    shaBindInputStream(1, SHA_NORMAL);
  }

  const ShaChannel eColors = shaFindInputStream(dsa.dsa_savColorMap.value);
  if (eColors >= SHA_COLOR0 && eColors <= SHA_COLOR7) {
    shaBindInputStream(2, eColors);
    // The program computes v2 * c6.x + c6.y, so (1, 0) passes the stream through and (0, 1) gives
    // plain white whatever v2 holds.
    LoadRow(6, 1, 0, 0, 0);
  } else {
    LoadRow(6, 0, 1, 0, 0);
  }

  gfxSetMatrixConstants(GFX_MODELVIEWPROJ, 1);
  if (bSkinned) {
    shaUploadBoneMatrices(SHA_FIRST_BONE_CONSTANT);
    shaBindInputStream(4, SHA_INDICES);
  }
  gfx_ftAPI.DisableAlphaTest();
  gfx_ftAPI.EnableDepthTest();

  CTexture *ptex = ResolvedTexture(dsa.dsa_savTexture.value);
  if (ptex != nullptr && dsa.dsa_savUVMap.value != IDENT()) {
    const ShaChannel eUVs = shaFindInputStream(dsa.dsa_savUVMap.value);
    gfxSetTexture(0, ptex, 0);
    shaBindInputStream(3, eUVs);
    // One offset serves both axes. With a stretch of 2 and an offset of 0.25, u = 0.5 becomes
    // 1.25.
    LoadRow(7, dsa.dsa_savfStretchU.value, dsa.dsa_savfStretchV.value, dsa.dsa_savfOffset.value,
            dsa.dsa_savfOffset.value);
  } else {
    gfx_ftAPI.BindTexture(0, 0);
  }

  const COLOR colBackFill = dsa.dsa_savcBackFill.value, colBackWire = dsa.dsa_savcBackWire.value;
  const COLOR colFrontFill = dsa.dsa_savcFrontFill.value, colFrontWire = dsa.dsa_savcFrontWire.value;
  SLONG ctPasses = 0;
  const auto Pass = [&ctPasses](COLOR col, BOOL bBias, GfxPolyFace eCull, GfxPolyMode eMode) {
    // A skipped pass changes neither the state nor the count.
    if (Alpha(col) == 0) return;
    // A solid pass under a wireframe one moves back so that the lines show.
    if (bBias) gfx_ftAPI.PolygonOffset(eMode == GFX_FILL ? 1.0f : 0.0f, 0.0f);
    gfx_ftAPI.CullFace(eCull);
    gfx_ftAPI.PolygonMode(eMode);
    DrawPass(col);
    ctPasses++;
  };
  // Back faces come first so that translucent front faces blend over them. A fill is biased only
  // when its wire colour has alpha, so the line pass that must then follow sets the offset back to
  // 0.
  Pass(colBackFill, Alpha(colBackWire) != 0, GFX_FRONT, GFX_FILL);
  Pass(colBackWire, TRUE, GFX_FRONT, GFX_LINE);
  Pass(colFrontFill, Alpha(colFrontWire) != 0, GFX_BACK, GFX_FILL);
  Pass(colFrontWire, TRUE, GFX_BACK, GFX_LINE);
  // Later draws get filled polygons and back-face culling again, whichever passes ran.
  gfx_ftAPI.PolygonMode(GFX_FILL);
  gfx_ftAPI.CullFace(GFX_BACK);
  return ctPasses > 0 ? ctPasses : -1;
}

void shaStartDefaultShader(void) {
  shaResolveShader(sha_pshDefaultShader);
  if (sha_pshDefaultShader == nullptr) {
    // A failure to obtain the module file or the resource is logged and the start goes on; the
    // null test below then skips the programs.
    try {
      CResourceFile *prf = resObtainResourceFile(ENG_MODULE_FILE_NAME);
      CResource *pres = resFindResourceByIDInFile(mdGetType<CShader>(), prf, SHA_DEFAULT_SHADER_ID);
      if (pres != nullptr) {
        sha_pshDefaultShader = static_cast<CShader *>(pres);
      } else {
        CDefaultShader *psh = new (mdGetType<CDefaultShader>()) CDefaultShader;
        sha_pshDefaultShader = psh;
        // Entering the new shader under the same ID lets the next lookup by that ID find it.
        prf->AddNamedResource(SHA_DEFAULT_SHADER_ID, "Default", psh);
      }
    } catch (const QuorvelEngine::CException &ex) {
      conError("%1\n", ex.GetMessage());
    }
  }
  if (sha_pshDefaultShader != nullptr) sha_pshDefaultShader->CreatePrograms();
  sha_pdsaDefaultArgs = new (mdGetType<CDefaultShaderArgs>()) CDefaultShaderArgs;
  mdRegisterCreateCallback(ShaderTypeName(), &CreateDefaultShaderByName);
}

void shaStopDefaultShader(void) {
  // The callback goes first so that no creation by name can reach a shader being torn down. The
  // programs are deleted while the pointer still holds the shader, and only then is it released.
  mdUnregisterCreateCallback(ShaderTypeName(), &CreateDefaultShaderByName);
  if (sha_pshDefaultShader != nullptr) sha_pshDefaultShader->DeletePrograms();
  if (sha_pdsaDefaultArgs != nullptr) memDeleteObject(sha_pdsaDefaultArgs);
  sha_pdsaDefaultArgs = nullptr;
  sha_pshDefaultShader.Reset();
}

SVC_SERVICE(Engine, sha_svcDefaultShader, "DefaultShader", "GFX", 2, 100, SST_AUTOMATIC, &shaStartDefaultShader,
            &shaStopDefaultShader)

MD_DECLARATIONS(Engine) {
  MD_CLASS(CDefaultShader, CShader, 1)
  MD_END_CLASS()
}
