/*
 * Builds six vertex and pixel program pairs, keeps their handles in a shared table and binds one
 * pair on request with the constants its vertex program reads. Creation fills the table that
 * selection looks up, and deletion zeroes it. Selection also uploads the projection-view-model
 * matrix of that moment, so it has to be repeated when the matrix or the bound texture changes.
 * The colour travels separately as a pixel constant, which only the pairs without vertex colour
 * read.
 */
#include "platform/gfx/simple_shaders.h"

#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/texture_objects.h"

GfuSimpleShader gfx_eSimpleShader = GFU_SHD_POS;
COLOR gfx_colCurrent = 0;
INDEX gfx_aaiSimpleShaderPrograms[6][2] = {};

namespace {
constexpr ULONG GFX_CAP_NONPOW2 = 0x8;

const char *const VS_POS = "ZVvs.1.1 \ndef  c0,   0.0, 0.5, 1.0, 0.25 \nm4x4 oPos, v0, c1 \nmov  oFog, c0.x \n";
const char *const VS_POS_COL =
    "ZVvs.1.1 \ncol   v3 \ndef   c0,  0.0, 0.5, 1.0, 0.25 \nm4x4 oPos, v0, c1 \nmov  oD0,  v3 \nmov  oFog, c0.x \n";
const char *const VS_POS_TEX =
    "ZVvs.1.1 \ndef   c0,  0.0, 0.5, 1.0, 0.25 \nm4x4 oPos, v0, c1 \nmul  oT0,  v2, c5 \nmov  oFog, c0.x \n";
const char *const VS_POS_TEX_COL =
    "ZVvs.1.1 \ncol   v3 \ndef   c0,  0.0, 0.5, 1.0, 0.25 \nm4x4 oPos, v0, c1 \nmul  oT0,  v2, c5 \n"
    "mov  oD0,  v3 \nmov  oFog, c0.x \n";

// The six pairs' texts: vertex, pixel.
const char *const SIMPLE_SHADER_TEXTS[6][2] = {
    {VS_POS, "ZVps.1.1! \nmov  r0, c0 \n"},
    {VS_POS_COL, "ZVps.1.1! \nmov  r0, v0 \n"},
    {VS_POS_TEX, "ZVps.1.1! \ntex  t0  \nmul  r0, t0, c0 \n"},
    {VS_POS_TEX_COL, "ZVps.1.1! \ntex  t0  \nmul  r0, t0, v0 \n"},
    {VS_POS_TEX, "ZVps.1.1! \ntex  t0, rect   \nmul  r0, t0, c0 \n"},
    {VS_POS_TEX_COL, "ZVps.1.1! \ntex  t0, rect   \nmul  r0, t0, v0 \n"},
};
}  // namespace

void gfxCreateSimpleShaders(void) {
  for (INDEX i = 0; i < 6; i++) {
    for (INDEX iKind = 0; iKind < 2; iKind++) {
      const BOOL bVertex = iKind == 0;
      void *pvProgram = gfx_ftAPI.CreateProgram(SIMPLE_SHADER_TEXTS[i][iKind], bVertex, 0);
      gfx_aaiSimpleShaderPrograms[i][iKind] = gfxAddProgram(pvProgram, bVertex);
    }
  }
}

void gfxDeleteSimpleShaders(void) {
  for (INDEX i = 0; i < 6; i++) {
    gfxDeleteVertexProgram(gfx_aaiSimpleShaderPrograms[i][0]);
    gfxDeletePixelProgram(gfx_aaiSimpleShaderPrograms[i][1]);
    gfx_aaiSimpleShaderPrograms[i][0] = gfx_aaiSimpleShaderPrograms[i][1] = 0;
  }
}

void gfuSetSimpleShader(GfuSimpleShader eShader) {
  gfx_eSimpleShader = eShader;
  FLOAT fS = 1.0f, fT = 1.0f;
  INDEX iPair = eShader;
  const BOOL bTextured = eShader == GFU_SHD_POS_TEX || eShader == GFU_SHD_POS_TEX_COL;
  if (!(gfx_ulCapabilities & GFX_CAP_NONPOW2) && bTextured) {
    const ULONG ulTexture = gfxGetBoundTexture(0);
    if (gfxIsTextureNonPow2(ulTexture)) {
      // The rectangle pairs sit two rows further on: shader 2 takes row 4 and shader 3 takes row
      // 5.
      iPair = eShader + 2;
      // OpenGL addresses rectangle textures in texels, so c5 scales the coordinates: on a 640 x
      // 480 texture (0.5, 0.5) becomes (320, 240).
      if (gfx_eCurrentAPI == GFX_API_OGL) {
        PIX pixW, pixH, pixD;
        gfxGetTextureSize(ulTexture, pixW, pixH, pixD);
        fS = FLOAT(pixW);
        fT = FLOAT(pixH);
      }
    }
  }
  // A value outside the table falls back to the untextured pair, though gfx_eSimpleShader keeps
  // what was asked for.
  if (iPair < 0 || iPair > 5) iPair = 0;
  gfx_ftAPI.SetVertexProgram(gfxGetProgram(gfx_aaiSimpleShaderPrograms[iPair][0]));
  gfx_ftAPI.SetPixelProgram(gfxGetProgram(gfx_aaiSimpleShaderPrograms[iPair][1]));
  // Sixteen matrix values fill c1 to c4 and the texture scale fills c5, the registers the vertex
  // texts name.
  FLOAT afRows[5 * 4];
  const Matrix44f &m = gfxGetProjectionViewModel();
  for (INDEX i = 0; i < 16; i++) afRows[i] = m.m[i];
  afRows[16] = fS;
  afRows[17] = fT;
  afRows[18] = 1.0f;
  afRows[19] = 1.0f;
  gfx_ftAPI.SetVertexConstants(1, 5, afRows);
}

void gfuSetColor(COLOR col) {
  const FLOAT f = 1.0f / 255.0f;
  // The constant is ordered red, green, blue, alpha: 0x80FF0000 gives about (1, 0, 0, 0.502).
  const FLOAT afColor[4] = {FLOAT((col >> 16) & 0xFF) * f, FLOAT((col >> 8) & 0xFF) * f, FLOAT(col & 0xFF) * f,
                            FLOAT(col >> 24) * f};
  gfx_ftAPI.SetPixelConstants(0, 1, afColor);
  gfx_colCurrent = col;
}
