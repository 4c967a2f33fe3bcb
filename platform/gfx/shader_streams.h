#pragma once
// Shader input streams and the shaders' device programs. For each mesh the
// renderer clears the streams, names a range of a geometry buffer per vertex
// channel, sets the primitive (and the bones and fog), then renders the
// mesh's preset; shaders bind the streams and draw through this layer.

#include "core/ident/ident.h"
#include "core/types.h"
#include "platform/gfx/gfx_types.h"

enum ShaChannel : SLONG {
  SHA_CHANNEL_NONE = -1,
  SHA_POSITION = 0,
  SHA_NORMAL = 1,
  SHA_TANGENT = 2,
  SHA_WEIGHTS = 3,
  SHA_INDICES = 4,
  SHA_TEXCOORD0 = 5,
  SHA_TEXCOORD1 = 6,
  SHA_TEXCOORD2 = 7,
  SHA_TEXCOORD3 = 8,
  SHA_TEXCOORD4 = 9,
  SHA_TEXCOORD5 = 10,
  SHA_TEXCOORD6 = 11,
  SHA_TEXCOORD7 = 12,
  SHA_COLOR0 = 13,
  SHA_COLOR1 = 14,
  SHA_COLOR2 = 15,
  SHA_COLOR3 = 16,
  SHA_COLOR4 = 17,
  SHA_COLOR5 = 18,
  SHA_COLOR6 = 19,
  SHA_COLOR7 = 20,
  SHA_INDEX = 21,
  SHA_OFFSET = 22,
};
constexpr ShaChannel SHA_CHANNEL_MIN = SHA_POSITION;
constexpr ShaChannel SHA_CHANNEL_MAX = SHA_OFFSET;
constexpr ShaChannel SHA_TEXCOORD = SHA_TEXCOORD0;
constexpr ShaChannel SHA_COLOR = SHA_COLOR0;
constexpr INDEX SHA_CHANNEL_COUNT = 23;

// A range of a geometry buffer; a size of 0 or less is an empty stream.
struct ShaInputStream {
  ULONG is_ulBuffer = 0;
  SLONG is_slOffset = 0;
  SLONG is_slSize = 0;
  SLONG is_slStride = 0;
  GfxUsageType is_eUsage = GfxUsageType(0);  // 0: not set
  IDENT is_idName;
};

// One record per channel.
extern ShaInputStream sha_aisStreams[SHA_CHANNEL_COUNT];

// Every record empty (buffer, offset and stride stay); no primitives and no
// vertices.
void shaClearInputStreams(void);
// The position stream also sets the vertex count.
void shaSetInputStream(ShaChannel eChannel, ULONG ulBuffer, GfxUsageType eUsage, SLONG slOffset, SLONG slSize,
                       SLONG slStride, IDENT idName);
BOOL shaIsInputStreamSet(ShaChannel eChannel);
ULONG shaGetInputStream(ShaChannel eChannel, SLONG &slOffset, SLONG &slSize, GfxUsageType &eUsage, SLONG &slStride);
// The lowest channel of that name that holds data. The empty name and an
// unknown one give channel 0: callers check the range they expect.
ShaChannel shaFindInputStream(IDENT idName);
// Hands a stream that holds data to the API's vertex array slot.
void shaBindInputStream(INDEX iSlot, ShaChannel eChannel);

void shaSetPrimitive(GfxPrimitive ePrimitive, SLONG ctPrimitives);
GfxPrimitive shaGetPrimitive(void);
SLONG shaGetPrimitiveCount(void);
SLONG shaGetVertexCount(void);
// Draws the primitive from the streams, at most sha_ctMaxPrimitives of them.
// The index stream is handed to the API once; later passes over the same
// streams reuse it.
void shaDrawPrimitives(void);

// Bone matrices: three rows of four FLOAT each, consecutive; the caller's
// memory.
void shaSetBoneMatrices(const FLOAT *pfMatrices, SLONG ctMatrices, SLONG ctWeightsPerVertex);
void shaUploadBoneMatrices(INDEX iFirstRegister);
// 0 without bone matrices.
SLONG shaGetWeightsPerVertex(void);
// The surface count of the mesh being rendered; the mesh-size debug view
// reads it.
extern SLONG sha_ctMeshSurfaces;

// Colour, start and end all 0 keep the previous fog; the end lies at least
// 0.01 beyond the start. Fog follows efx_bFog.
void shaSetFog(COLOR col, FLOAT fStart, FLOAT fEnd);
BOOL shaDisableFog(void);
BOOL shaIsFogEnabled(void);
// Sets up the API's fog for the current blending. The answer says how the
// shader fogs: when its second value is not 0, the shader computes the fog
// factor itself as [1] x depth + [3], 1 at the start and 0 at the end.
FLOAT *shaPrepareFog(FLOAT afFog[4]);
// The fog range as last set.
COLOR shaGetFogColor(void);
FLOAT shaGetFogStart(void);
FLOAT shaGetFogEnd(void);

// Every shader makes its device programs for the current API.
void shaPrepareAllShaders(void);
// Every shader releases its device programs, before the API stops.
void shaReleaseAllShaders(void);
// Both in turn, while the API runs (console).
void shaReloadShaders(void);
