/*
 * Supplies the numbers that callers, the shared state and the API table pass to one another. The
 * enums rest on SLONG, which lets gfxGetStatus hand factors, comparisons and faces back through a
 * buffer of plain words. Values are not unique across enums: GFX_CCW and GFX_INDEX16 are both 64,
 * so a number has a meaning only together with its type. The filters and blend types also carry
 * meaning in their order, so they cannot be renumbered freely.
 */
#pragma once
// The value types of the graphics API table: which API, render-state
// factors, comparisons, faces, targets, pixel formats, texture settings,
// buffer and element formats, primitives, matrices and status keys.

#include "core/color/color.h"
#include "core/types.h"

enum GfxAPI : SLONG {
  GFX_API_CURRENT = -1,
  GFX_API_NULL = 0,
  GFX_API_OGL = 1,
  GFX_API_D3D = 2,
  GFX_API_SWR = 3,
};

enum GfxBlend : SLONG {
  GFX_ZERO = 20,
  GFX_ONE = 21,
  GFX_SRC_COLOR = 22,
  GFX_INV_SRC_COLOR = 23,
  GFX_DST_COLOR = 24,
  GFX_INV_DST_COLOR = 25,
  GFX_SRC_ALPHA = 26,
  GFX_INV_SRC_ALPHA = 27,
};

enum GfxComp : SLONG {
  GFX_NEVER = 40,
  GFX_LESS = 41,
  GFX_LESS_EQUAL = 42,
  GFX_EQUAL = 43,
  GFX_NOT_EQUAL = 44,
  GFX_GREATER_EQUAL = 45,
  GFX_GREATER = 46,
  GFX_ALWAYS = 47,
};

// Culling and winding share this enum: gs_eCullFace starts as GFX_NONE, while gfxGetStatus answers
// GFX_FRONT_FACE with GFX_CW or GFX_CCW.
enum GfxPolyFace : SLONG {
  GFX_NONE = 60,
  GFX_FRONT = 61,
  GFX_BACK = 62,
  GFX_CW = 63,
  GFX_CCW = 64,
  GFX_FLIP = 65,
};

enum GfxPolyMode : SLONG {
  GFX_FILL = 66,
  GFX_LINE = 67,
  GFX_POINT = 68,
};

// Bits of the clear operations.
enum GfxTarget : SLONG {
  // Single bits, so buffers can be joined: colour and depth together are 3.
  GFX_COLOR_BUFFER = 1,
  GFX_DEPTH_BUFFER = 2,
  GFX_STENCIL_BUFFER = 4,
};

enum GfxTexWrap : SLONG {
  GFX_REPEAT = 80,
  GFX_CLAMP = 81,
  GFX_BORDER = 82,
};

// Cube faces of texture uploads.
enum GfxCubeFace : SLONG {
  GFX_EAST = 100,
  GFX_WEST = 101,
  GFX_CEIL = 102,
  GFX_FLOOR = 103,
  GFX_NORTH = 104,
  GFX_SOUTH = 105,
};

// Magnification, minification and mipmap filters; the value less 200 is the
// filter's number in the texture settings.
enum GfxTexFilter : SLONG {
  // Less 200, bilinear magnification adds 1, bilinear minification 2, the nearest mipmap 4 and
  // linear mipmaps 8: GFX_BILINEAR_BILINEAR_LINEAR is 1 + 2 + 8 = 11.
  GFX_NEAREST_NEAREST_NONE = 200,
  GFX_BILINEAR_NEAREST_NONE = 201,
  GFX_NEAREST_BILINEAR_NONE = 202,
  GFX_BILINEAR_BILINEAR_NONE = 203,
  GFX_NEAREST_NEAREST_NEAREST = 204,
  GFX_BILINEAR_NEAREST_NEAREST = 205,
  GFX_NEAREST_BILINEAR_NEAREST = 206,
  GFX_BILINEAR_BILINEAR_NEAREST = 207,
  GFX_NEAREST_NEAREST_LINEAR = 208,
  GFX_BILINEAR_NEAREST_LINEAR = 209,
  GFX_NEAREST_BILINEAR_LINEAR = 210,
  GFX_BILINEAR_BILINEAR_LINEAR = 211,
};

// The usual filters by their short names.
constexpr GfxTexFilter GFX_NEAREST = GFX_NEAREST_NEAREST_NONE;
constexpr GfxTexFilter GFX_BILINEAR = GFX_BILINEAR_BILINEAR_NONE;
// Uses the nearest mipmap level; blending between levels is GFX_BILINEAR_BILINEAR_LINEAR.
constexpr GfxTexFilter GFX_BILINEAR_MIPMAP = GFX_BILINEAR_BILINEAR_NEAREST;

enum GfxBufferType : SLONG {
  GFX_SYSTEM = 30,
  GFX_STATIC = 31,
  GFX_NOREAD = 32,
  GFX_INDEX16 = 64,
  GFX_INDEX32 = 128,
};

enum GfxAccessType : SLONG {
  GFX_READONLY = 33,
  GFX_WRITEONLY = 34,
  GFX_READWRITE = 35,
};

enum GfxUsageType : SLONG {
  GFX_COLOR = 130,
  GFX_SWORD2 = 131,
  GFX_SWORD4 = 132,
  GFX_FLOAT = 133,
  GFX_FLOAT2 = 134,
  GFX_FLOAT3 = 135,
  GFX_FLOAT4 = 136,
  GFX_UWORD = 137,
  GFX_ULONG = 138,
  GFX_UBYTE4N = 139,
  GFX_UBYTE4 = 140,
};

enum GfxPrimitive : SLONG {
  GFX_POINTS = 150,
  GFX_LINES = 151,
  GFX_LINESTRIP = 152,
  GFX_TRIANGLES = 153,
  GFX_TRISTRIP = 154,
  GFX_TRIFAN = 155,
  GFX_QUADS = 156,
};

enum GfxColorFormat : SLONG {
  GFX_RGB8 = 220,
  GFX_RGBA8 = 221,
  GFX_RGB5 = 222,
  GFX_RGB5A1 = 223,
  GFX_RGBA4 = 224,
  GFX_LA8 = 225,
  GFX_L8 = 226,
  GFX_A8 = 227,
  GFX_RGBA16 = 228,
  GFX_RGBA16F = 229,
  GFX_RGBc = 230,
  GFX_RGBcA = 231,
  GFX_RGBAc = 232,
  GFX_YUV = 233,
  GFX_D16 = 234,
  GFX_D32 = 235,
  GFX_D24S8 = 236,
  GFX_DMAIN = 237,
  // 238 is not assigned, so the formats do not form an unbroken range.
  GFX_YV12 = 239,
};

enum GfxMatrixType : SLONG {
  GFX_MODEL = 0,
  GFX_VIEW = 1,
  GFX_PROJECTION = 2,
  GFX_MODELVIEW = 3,
  GFX_MODELVIEWPROJ = 4,
};

// Keys of gfxGetStatus.
enum GfxStatus : SLONG {
  // The key decides the type written: GFX_ALPHA_REF, GFX_DEPTH_RANGE, GFX_POINT_SIZE,
  // GFX_LINE_WIDTH and the matrices give FLOAT, the other answered keys SLONG.
  GFX_DEPTH_WRITE = 1000,
  GFX_DEPTH_TEST = 1001,
  GFX_ALPHA_TEST = 1002,
  GFX_ALPHA_BLEND = 1003,
  GFX_CLIP_PLANE_TEST = 1004,
  GFX_BLEND_FUNC = 1010,
  GFX_DEPTH_FUNC = 1011,
  GFX_ALPHA_FUNC = 1012,
  GFX_ALPHA_REF = 1013,
  GFX_COLOR_MASK = 1020,
  GFX_CULL_FACE = 1021,
  GFX_FRONT_FACE = 1022,
  GFX_POLYGON_MODE = 1023,
  GFX_POLYGON_OFFSET = 1024,
  GFX_DEPTH_RANGE = 1026,
  GFX_POINT_SIZE = 1027,
  GFX_LINE_WIDTH = 1028,
  GFX_MODEL_MATRIX = 1030,
  GFX_VIEW_MATRIX = 1031,
  GFX_PROJECTION_MATRIX = 1032,
};

// From GFU_BT_TRANSLUCENT on, a value less 501 is a row of the factor table in gfuSetBlendType, so
// a type added here needs its row there and a new upper limit.
enum GfuBlendType : SLONG {
  GFU_BT_NONE = 0,
  GFU_BT_OPAQUE = 500,
  GFU_BT_TRANSLUCENT = 501,
  GFU_BT_SHADE = 502,
  GFU_BT_ADD = 503,
  GFU_BT_ADDALPHA = 504,
  GFU_BT_MULTIPLY = 505,
  GFU_BT_INVMULTIPLY = 506,
  GFU_BT_PREMULALPHA = 507,
};
