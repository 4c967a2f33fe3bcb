/*
 * Holds the geometry, bones and fog of the mesh being drawn, and turns them into API calls when a
 * shader asks. Setters only store: the buffers reach the API in shaBindInputStream and
 * shaDrawPrimitives, the matrices in shaUploadBoneMatrices and the fog in shaPrepareFog. The state
 * is global and stays until it is set again, so streams must be cleared and set before the shaders
 * of the next mesh run. The last functions make and release the device programs of the listed
 * shaders.
 */
#include "platform/gfx/shader_streams.h"

#include <algorithm>

#include "core/meta/types/declare.h"
#include "engine/render/shader.h"
#include "engine/render/view_settings.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"

// Indexed directly by ShaChannel, so the enum's values from 0 up are positions in this array.
ShaInputStream sha_aisStreams[SHA_CHANNEL_COUNT];

namespace {
GfxPrimitive sha_ePrimitive = GFX_POINTS;
SLONG sha_ctPrimitives = 0;
SLONG sha_ctVertices = 0;

// Borrowed from the caller of shaSetBoneMatrices and read again at upload, so the memory must live
// until the last pass has drawn.
const FLOAT *sha_pfBoneMatrices = nullptr;
SLONG sha_ctBoneMatrices = 0;
SLONG sha_ctWeightsPerVertex = 2;

COLOR sha_colFog = 0;
FLOAT sha_fFogStart = 88888.0f;
FLOAT sha_fFogEnd = 99999.0f;
BOOL sha_bFogEnabled = FALSE;

// No range check: SHA_CHANNEL_NONE is -1 and must not be passed.
ShaInputStream &Stream(ShaChannel eChannel) { return sha_aisStreams[eChannel]; }

// Both parts matter: shaDrawPrimitives clears the usage of the index stream but keeps its size, so
// after a draw that stream counts as not set here.
BOOL HoldsData(const ShaInputStream &is) { return is.is_eUsage != 0 && is.is_slSize > 0; }

FLOAT *Answer(FLOAT afFog[4], FLOAT f0, FLOAT f1, FLOAT f2, FLOAT f3) {
  afFog[0] = f0;
  afFog[1] = f1;
  afFog[2] = f2;
  afFog[3] = f3;
  return afFog;
}
}  // namespace

SLONG sha_ctMeshSurfaces = 1;

void shaClearInputStreams(void) {
  for (ShaInputStream &is : sha_aisStreams) {
    is.is_slSize = 0;
    is.is_eUsage = GfxUsageType(0);
    is.is_idName = IDENT();
  }
  sha_ctPrimitives = 0;
  sha_ctVertices = 0;
}

void shaSetInputStream(ShaChannel eChannel, ULONG ulBuffer, GfxUsageType eUsage, SLONG slOffset, SLONG slSize,
                       SLONG slStride, IDENT idName) {
  ShaInputStream &is = Stream(eChannel);
  is.is_ulBuffer = ulBuffer;
  is.is_eUsage = eUsage;
  is.is_slOffset = slOffset;
  is.is_slSize = slSize;
  is.is_slStride = slStride;
  is.is_idName = idName;
  // A position stream without a stride has no vertices to count.
  if (eChannel == SHA_POSITION) sha_ctVertices = slStride != 0 ? slSize / slStride : 0;
}

BOOL shaIsInputStreamSet(ShaChannel eChannel) { return HoldsData(Stream(eChannel)); }

ULONG shaGetInputStream(ShaChannel eChannel, SLONG &slOffset, SLONG &slSize, GfxUsageType &eUsage, SLONG &slStride) {
  const ShaInputStream &is = Stream(eChannel);
  slOffset = is.is_slOffset;
  slSize = is.is_slSize;
  eUsage = is.is_eUsage;
  slStride = is.is_slStride;
  return is.is_ulBuffer;
}

ShaChannel shaFindInputStream(IDENT idName) {
  // Cleared records carry this same name, so it cannot identify a stream.
  if (idName == IDENT()) return ShaChannel(0);
  for (INDEX i = 0; i < SHA_CHANNEL_COUNT; i++) {
    // Tests the size alone, so an index stream is still found after a draw has cleared its usage.
    if (sha_aisStreams[i].is_idName == idName && sha_aisStreams[i].is_slSize > 0) return ShaChannel(i);
  }
  return ShaChannel(0);
}

void shaBindInputStream(INDEX iSlot, ShaChannel eChannel) {
  const ShaInputStream &is = Stream(eChannel);
  // An empty stream leaves the slot as it was; nothing is unbound.
  if (!HoldsData(is)) return;
  // The API counts elements; a stream without a stride has none.
  const INDEX ctElements = is.is_slStride > 0 ? is.is_slSize / is.is_slStride : 0;
  gfx_ftAPI.SetArrayFromBuffer(iSlot, is.is_ulBuffer, is.is_eUsage, size_t(is.is_slOffset), ctElements, is.is_slStride);
}

void shaSetPrimitive(GfxPrimitive ePrimitive, SLONG ctPrimitives) {
  sha_ePrimitive = ePrimitive;
  sha_ctPrimitives = ctPrimitives;
}

GfxPrimitive shaGetPrimitive(void) { return sha_ePrimitive; }
SLONG shaGetPrimitiveCount(void) { return sha_ctPrimitives; }
SLONG shaGetVertexCount(void) { return sha_ctVertices; }

void shaDrawPrimitives(void) {
  SLONG ct = sha_ctPrimitives;
  // A negative maximum means no limit, and 0 draws nothing. With a maximum of 100, a mesh of 250
  // primitives draws 100.
  if (sha_ctMaxPrimitives >= 0 && sha_ctMaxPrimitives < ct) {
    if (sha_ctMaxPrimitives == 0) return;
    ct = sha_ctMaxPrimitives;
  }
  ShaInputStream &isIndex = Stream(SHA_INDEX);
  if (isIndex.is_slSize <= 0) {
    gfx_ftAPI.DrawArrays(sha_ePrimitive, ct, 0);
    return;
  }
  if (isIndex.is_eUsage != 0) {
    // The stream's offset is in bytes, the API's in indices: 600 bytes are index 300 with
    // GFX_UWORD and 150 with the wider type.
    const SLONG slElement = isIndex.is_eUsage == GFX_UWORD ? 2 : 4;
    // The API reads as many indices as the draw needs from the first one.
    gfx_ftAPI.SetIndexBuffer(isIndex.is_ulBuffer, isIndex.is_slOffset / slElement);
  }
  gfx_ftAPI.DrawElements(sha_ePrimitive, ct, sha_ctVertices, 0);
  // Marks the buffer as handed over, while the size that remains keeps later passes on
  // DrawElements. A new index stream must come through shaSetInputStream, which sets the usage
  // again.
  isIndex.is_eUsage = GfxUsageType(0);
}

void shaSetBoneMatrices(const FLOAT *pfMatrices, SLONG ctMatrices, SLONG ctWeightsPerVertex) {
  sha_pfBoneMatrices = pfMatrices;
  sha_ctBoneMatrices = ctMatrices;
  sha_ctWeightsPerVertex = ctWeightsPerVertex;
}

void shaUploadBoneMatrices(INDEX iFirstRegister) {
  // Three registers for each matrix, one for each row: 20 matrices fill 60.
  gfx_ftAPI.SetVertexConstants(iFirstRegister, sha_ctBoneMatrices * 3, sha_pfBoneMatrices);
}

SLONG shaGetWeightsPerVertex(void) {
  return sha_pfBoneMatrices != nullptr && sha_ctBoneMatrices > 0 ? sha_ctWeightsPerVertex : 0;
}

void shaSetFog(COLOR col, FLOAT fStart, FLOAT fEnd) {
  if (col != 0 || fStart != 0.0f || fEnd != 0.0f) {
    sha_colFog = col;
    sha_fFogStart = fStart;
    // Start 10 with end 10 becomes 10.01, which leaves shaPrepareFog a distance to divide by.
    sha_fFogEnd = std::max(fEnd, fStart + 0.01f);
  }
  // Also runs when the old fog is kept, so a call with zeros can turn fog back on after
  // shaDisableFog.
  sha_bFogEnabled = efx_bFog;
}

BOOL shaDisableFog(void) {
  const BOOL bResult = gfx_ftAPI.DisableFog();
  sha_bFogEnabled = FALSE;
  return bResult;
}

BOOL shaIsFogEnabled(void) { return sha_bFogEnabled; }
COLOR shaGetFogColor(void) { return sha_colFog; }
FLOAT shaGetFogStart(void) { return sha_fFogStart; }
FLOAT shaGetFogEnd(void) { return sha_fFogEnd; }

// Reads the current blend state, so blending must be set before the call. The first value is 1
// when the API does the fogging; with fog off the answer is a constant factor of 1.
FLOAT *shaPrepareFog(FLOAT afFog[4]) {
  if (!sha_bFogEnabled) {
    gfx_ftAPI.DisableFog();
    return Answer(afFog, 0.0f, 0.0f, 0.0f, 1.0f);
  }
  gfx_ftAPI.FogRange(sha_fFogStart, sha_fFogEnd);
  const GfxStatusRecord &gs = gfx_gsStatus;
  // Blends whose result a fixed fog colour gets right use the API's fog.
  COLOR colFixed = sha_colFog;
  BOOL bFixed = TRUE;
  // Full fog must leave the background as it is, so the fixed colour is the one that is neutral
  // for the blend: half grey where source times destination is doubled, white where they are
  // multiplied, black where the source is added or its inverse multiplies.
  if (gs.gs_bAlphaBlend) {
    const GfxBlend eSrc = gs.gs_eBlendSource, eDst = gs.gs_eBlendDestination;
    if (eSrc == GFX_DST_COLOR && eDst == GFX_SRC_COLOR) {
      colFixed = 0x7F7F7F;
    } else if ((eSrc == GFX_DST_COLOR && eDst == GFX_ZERO) || (eSrc == GFX_ZERO && eDst == GFX_SRC_COLOR)) {
      colFixed = 0xFFFFFF;
    } else if (((eSrc == GFX_ONE || eSrc == GFX_SRC_ALPHA) && eDst == GFX_ONE) ||
               (eSrc == GFX_ZERO && eDst == GFX_INV_SRC_COLOR)) {
      colFixed = 0;
    } else {
      bFixed = FALSE;
    }
  }
  if (bFixed) {
    gfx_ftAPI.EnableFog();
    gfx_ftAPI.FogColor(colFixed);
    return Answer(afFog, 1.0f, 0.0f, 0.0f, 1.0f);
  }
  // Any other blend fogs in the shader: 1 at the start, 0 at the end.
  gfx_ftAPI.DisableFog();
  // With start 100 and end 300, s is -0.005 and the last value 1.5: depth 100 gives 1, 200 gives
  // 0.5 and 300 gives 0.
  const FLOAT s = -1.0f / (sha_fFogEnd - sha_fFogStart);
  return Answer(afFog, 0.0f, s, 0.0f, -sha_fFogEnd * s);
}

void shaPrepareAllShaders(void) {
  // Refreshed before the loop, so the current version is in place while programs are made.
  gfx_iPixelProgramVersion = gfxGetPixelProgramVersion();
  CStaticStackArray<CShader *> &apsh = shaGetShaderList();
  for (INDEX i = 0; i < apsh.Count(); i++) {
    if (apsh[i] != nullptr) apsh[i]->CreatePrograms();
  }
}

void shaReleaseAllShaders(void) {
  CStaticStackArray<CShader *> &apsh = shaGetShaderList();
  for (INDEX i = 0; i < apsh.Count(); i++) {
    if (apsh[i] != nullptr) apsh[i]->DeletePrograms();
  }
}

// Releasing comes first, so the old programs are gone before their replacements are made.
void shaReloadShaders(void) {
  shaReleaseAllShaders();
  shaPrepareAllShaders();
}

// SHA_CHANNEL_COUNT is a separate constant: 23 is SHA_OFFSET + 1, without SHA_CHANNEL_NONE. A new
// channel has to be added to the enum, to that count and to this list.
MD_DECLARATIONS(Engine) {
  MD_ENUM(ShaChannel, 0)
    MD_VALUE(SHA_CHANNEL_NONE, "None")
    MD_VALUE(SHA_POSITION, "Position")
    MD_VALUE(SHA_NORMAL, "Normal")
    MD_VALUE(SHA_TANGENT, "Tangent")
    MD_VALUE(SHA_WEIGHTS, "Weights")
    MD_VALUE(SHA_INDICES, "Indices")
    MD_VALUE(SHA_TEXCOORD0, "Texture coordinates 0")
    MD_VALUE(SHA_TEXCOORD1, "Texture coordinates 1")
    MD_VALUE(SHA_TEXCOORD2, "Texture coordinates 2")
    MD_VALUE(SHA_TEXCOORD3, "Texture coordinates 3")
    MD_VALUE(SHA_TEXCOORD4, "Texture coordinates 4")
    MD_VALUE(SHA_TEXCOORD5, "Texture coordinates 5")
    MD_VALUE(SHA_TEXCOORD6, "Texture coordinates 6")
    MD_VALUE(SHA_TEXCOORD7, "Texture coordinates 7")
    MD_VALUE(SHA_COLOR0, "Colour 0")
    MD_VALUE(SHA_COLOR1, "Colour 1")
    MD_VALUE(SHA_COLOR2, "Colour 2")
    MD_VALUE(SHA_COLOR3, "Colour 3")
    MD_VALUE(SHA_COLOR4, "Colour 4")
    MD_VALUE(SHA_COLOR5, "Colour 5")
    MD_VALUE(SHA_COLOR6, "Colour 6")
    MD_VALUE(SHA_COLOR7, "Colour 7")
    MD_VALUE(SHA_INDEX, "Index")
    MD_VALUE(SHA_OFFSET, "Offset")
  MD_END_ENUM()
}
