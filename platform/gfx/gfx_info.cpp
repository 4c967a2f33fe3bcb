/*
 * Prints reports about the graphics system to the console. gfxInfo writes a short header about
 * API, window and adapter and, unless gfx_bBriefInfo is set, runs the Print functions one after
 * another; texInfo breaks the texture table down by kind, size and format. The figures come from
 * the capabilities, the settings and the adapter, texture, program and buffer tables as they are
 * at the call. The full report also has a side effect: PrintTextureSettings clamps the size and
 * quality variables it shows.
 */
#include "platform/gfx/gfx_info.h"

#include <algorithm>
#include <cmath>

#include "core/format/print.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "engine/model/skinning_settings.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/geometry_buffers.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/texture_objects.h"
#include "platform/textures/image_processing.h"
#include "platform/textures/texture.h"
#include "platform/textures/texture_upload.h"
#include "platform/window/window.h"

BOOL gfx_bBriefInfo = FALSE;
FLOAT gfx_fSubPixelPrecision = 1.0f;
BOOL gfx_bNoStaticGeometry = FALSE;
BOOL d3d_bForcePixelProgramPartialPrecision = FALSE;
BOOL ogl_bForcePixelProgramPartialPrecision = FALSE;

namespace {
// Further bits of gfx_ulCapabilities, which must match what the back ends set. Those with D3D or
// OGL in their name are tested together with the current API.
constexpr ULONG CAP_NONPOW2 = 0x8;
constexpr ULONG CAP_COMPRESSION = 0x10;
constexpr ULONG CAP_EVENTQUERIES = 0x1000;
constexpr ULONG CAP_HARDWAREVERTEXPROGRAMS = 0x10000;
constexpr ULONG CAP_D3D_STATICGEOMETRY = 0x20000;
constexpr ULONG CAP_OGL_STATICGEOMETRY = 0x80000;
constexpr ULONG CAP_OGL_PARTIALPRECISION = 0x100000;
constexpr ULONG CAP_OGL_S3TC = 0x400000;

const char *const _astrFilterNames[12] = {
    "Point-sampling",         "bilinear-nearest-none",    "nearest-bilinear-none",    "Bilinear",
    "Mipmap point-sampling",  "bilinear-nearest-nearest", "nearest-bilinear-nearest", "Mipmap bilinear",
    "nearest-nearest-linear", "Sharpen trilinear",        "nearest-bilinear-linear",  "Trilinear"};
const char *const _astrQualityNames[4] = {"Optimal", "16-bits", "32-bits", "Compressed"};

// Turns bytes into MB and pixels into Mpix, both in units of 2^20: 1572864 bytes print as 1.5.
constexpr DOUBLE F_MEGA = 1.0 / 1048576.0;

BOOL HasCapability(ULONG ulFlag) { return (gfx_ulCapabilities & ulFlag) != 0; }

// Memory of one texture record: bytes of its levels and pixels of the same
// levels at 32 bits.
struct TextureSums {
  INDEX ts_ct = 0;
  SQUAD ts_sqBytes = 0;
  SQUAD ts_sqPixels = 0;
  // Bytes use the texture's own format. Pixels are the RGBA8 size of the same levels divided by 4
  // bytes, which also works for block formats. A 256 x 256 RGBA8 cube without mipmaps adds 262144
  // * 6 = 1572864 bytes and 65536 * 6 = 393216 pixels, or 1.5 MB and about 0.4 Mpix.
  void Add(const GfxTextureRecord &tr) {
    const BOOL bMips = (tr.tr_ubFlags & GFX_TF_MIPMAPS) != 0;
    const INDEX ctFaces = (tr.tr_ubFlags & GFX_TF_FLAG4) ? 6 : 1;
    const GfxColorFormat eFormat = GfxColorFormat(tr.tr_ubFormat);
    const PIX w = tr.tr_uwWidth, h = tr.tr_uwHeight, d = tr.tr_uwDepth;
    ts_ct++;
    ts_sqBytes += (bMips ? texGetMipmapsSize(IMG_MAX_MIP_LEVELS, w, h, d, eFormat) : texGetFormatSize(w, h, d, eFormat)) * ctFaces;
    ts_sqPixels +=
        (bMips ? texGetMipmapsSize(IMG_MAX_MIP_LEVELS, w, h, d, GFX_RGBA8) : texGetFormatSize(w, h, d, GFX_RGBA8)) / 4 * ctFaces;
  }
};

// A record takes part in the reports only while its texel pointer is set; other slots of the table
// are passed over.
BOOL InUse(const GfxTextureRecord &tr) { return tr.tr_pulTexels != nullptr; }

// Versions are stored times ten: 30 prints as 3.0 and 14 as 1.4.
void PrintVersion(INDEX iVersion) { conInfo("%1.%2", iVersion / 10, iVersion % 10); }

void PrintTextureSection(void) {
  const GfxCapabilities &gc = gfx_gcCapabilities;
  conInfo("\n");
  conInfo("Textures...\n");
  conInfo("  Texture mapping units: %1\n", gc.gc_ctTextureUnits);
  conInfo("  Anisotropic filtering: ");
  // The default of 1 means no anisotropy, so support starts at 2.
  if (gc.gc_iMaxAnisotropy >= 2) {
    conInfo("%1 degrees", gc.gc_iMaxAnisotropy);
  } else {
    conInfo("not");
  }
  conInfo(" supported\n");
  conInfo("         LOD bias range: ");
  if (gc.gc_fLODBiasRange != 0.0f) {
    conInfo("+/-%1 mips\n", strFmt(gc.gc_fLODBiasRange, ".1f"));
  } else {
    conInfo("not supported\n");
  }
  conInfo("    Non-power-of-2 size: %1 supported\n", HasCapability(CAP_NONPOW2) ? "fully" : "conditionally");
  conInfo("    Texture compression: ");
  if (!HasCapability(CAP_COMPRESSION)) {
    conInfo("not supported");
  } else if (gfx_eCurrentAPI == GFX_API_D3D) {
    conInfo("supported (DXTC)");
  } else if (gfx_eCurrentAPI == GFX_API_OGL) {
    conInfo("supported");
    if (HasCapability(CAP_OGL_S3TC)) conInfo(" (S3TC)");
  }
  conInfo("\n");
  conInfo("         Max dimensions:\n");
  conInfo("          2D & cube-map: %1x%1\n", strFmt(gc.gc_iMaxTextureSize, "4"));
  conInfo("            volume maps: %1x%1x%1\n", strFmt(gc.gc_iMaxVolumeSize, "4"));
  conInfo("\n");
}

void PrintTextureSettings(void) {
  conInfo("Texture settings...\n");
  // Written back to the variables, not just used for the print. Both are logarithms: 5 to 15 means
  // 32 to 32768 texels.
  tex_iMaxSize = std::clamp<INDEX>(tex_iMaxSize, 5, 15);
  lmp_iMaxSize = std::clamp<INDEX>(lmp_iMaxSize, 5, 15);
  const auto Size = [](INDEX iMaxSize, INDEX iBaseMip) {
    // Each skipped mip level halves the size: 11 with base mip 1 gives 1 << 10 = 1024. Clamping
    // the exponent keeps the shift valid when the base mip is larger than the size, as in 5 - 7,
    // which gives 1.
    return SQUAD(1) << std::clamp<INDEX>(iMaxSize - iBaseMip, 0, 62);
  };
  conInfo("      Max size: %1 x %1", Size(tex_iMaxSize, tex_iBaseMip));
  if (lmp_iMaxSize != tex_iMaxSize) conInfo(" (%1 x %1 for lightmaps)", Size(lmp_iMaxSize, lmp_iBaseMip));
  conInfo("\n");
  tex_iQuality = std::clamp<INDEX>(tex_iQuality, 0, 3);
  lmp_iQuality = std::clamp<INDEX>(lmp_iQuality, 0, 3);
  conInfo("       Quality: %1", _astrQualityNames[tex_iQuality]);
  conInfo("\n");
  const INDEX iFilter = texNormalizeFiltering();
  // The name belongs to the normalised filter, while the number in brackets is the variable. The
  // clamp protects the lookup in the twelve names.
  conInfo("     Filtering: %1 (%2)\n", _astrFilterNames[std::clamp<INDEX>(iFilter, 0, 11)], tex_iFiltering);
  conInfo("    Anisotropy: ");
  if (tex_iAnisotropy >= 2) {
    conInfo("%1 degrees\n", tex_iAnisotropy);
  } else {
    conInfo("none\n");
  }
  conInfo("      LOD bias: ");
  if (tex_fLODBias != 0.0f) {
    conInfo("%1\n", strFmt(tex_fLODBias, ".2f"));
  } else {
    conInfo("none\n");
  }
  conInfo("\n");
}

void PrintTextureObjects(void) {
  TextureSums tsCompressed, tsOther;
  for (INDEX i = 0; i < gfx_atrTextures.Count(); i++) {
    const GfxTextureRecord &tr = gfx_atrTextures[i];
    if (!InUse(tr)) continue;
    (texIsBlockFormat(GfxColorFormat(tr.tr_ubFormat)) ? tsCompressed : tsOther).Add(tr);
  }
  conInfo("Texture objects... \n");
  const auto Line = [](const char *strFormat, const TextureSums &ts) {
    conInfo(strFormat, strFmt(ts.ts_ct, "4"), strFmt(DOUBLE(ts.ts_sqBytes) * F_MEGA, "5.1f"),
            strFmt(DOUBLE(ts.ts_sqPixels) * F_MEGA, "5.1f"));
  };
  Line("    Compressed: %1 (%2 MB in %3 Mpix)\n", tsCompressed);
  Line("  Uncompressed: %1 (%2 MB in %3 Mpix)\n", tsOther);
  conInfo("\n");
}

void PrintMisc(void) {
  const GfxCapabilities &gc = gfx_gcCapabilities;
  conInfo("Misc...\n");
  conInfo("  Max point size: %1\n", gc.gc_fMaxPointSize);
  conInfo("  Max line width: %1\n", gc.gc_fMaxLineWidth);
  conInfo("  Wait for VSync: %1\n", gfx_iWaitVSyncs > 0 ? "yes" : "no");
  conInfo("    Wait for GPU: ");
  // Other values, 0 included, count as disabled.
  switch (gfx_iFinish) {
    case 1: conInfo("before rendering\n"); break;
    case 2: conInfo("after swap\n"); break;
    case 3: conInfo("before swap\n"); break;
    default: conInfo("disabled\n"); break;
  }
  conInfo(" Occlusion query: ");
  if (!HasCapability(GFX_CAP_OCCLUSIONQUERIES)) conInfo("not ");
  conInfo("supported\n");
  conInfo("     Event query: ");
  if (!HasCapability(CAP_EVENTQUERIES)) conInfo("not ");
  conInfo("supported\n");
  conInfo("   Anti-aliasing: ");
  if (gfx_ctAntiAliasingSamples >= 2) {
    conInfo("enabled (%1 samples)\n", gfx_ctAntiAliasingSamples);
  } else {
    conInfo("disabled\n");
  }
  conInfo("      Sub-pixels: %1", strFmt(gfx_fSubPixelPrecision, ".1"));
  conInfo("\n");
}

void PrintShaders(void) {
  const GfxCapabilities &gc = gfx_gcCapabilities;
  const BOOL bD3D = gfx_eCurrentAPI == GFX_API_D3D, bOGL = gfx_eCurrentAPI == GFX_API_OGL;
  conInfo("Shaders...\n");
  conInfo("  Vertex program version: ");
  PrintVersion(gc.gc_iVertexProgramVersion);
  if (bD3D && !HasCapability(CAP_HARDWAREVERTEXPROGRAMS)) conInfo(" (software)");
  conInfo("\n");
  conInfo("   Pixel program version: ");
  PrintVersion(gc.gc_iPixelProgramVersion);
  // Shown when the device can do 2.0 or more but the version in use is below that: a device at 30
  // with a chosen 14 prints 3.0 (using 1.4).
  if (bD3D && gc.gc_iPixelProgramVersion / 10 > 1 && gfx_iPixelProgramVersion < 20) {
    conInfo(" (using %1.%2)", gfx_iPixelProgramVersion / 10, gfx_iPixelProgramVersion % 10);
  }
  conInfo("\n");
  // Stays for the software renderer, which neither branch below covers.
  const char *strPrecision = "low";
  if (bD3D) {
    // The partial-precision setting is looked at only from version 2.0 on; below that the answer
    // is "fixed".
    strPrecision = gc.gc_iPixelProgramVersion / 10 < 2      ? "fixed"
                   : d3d_bForcePixelProgramPartialPrecision ? "partial"
                                                            : "optimal";
  } else if (bOGL) {
    strPrecision =
        ogl_bForcePixelProgramPartialPrecision && HasCapability(CAP_OGL_PARTIALPRECISION) ? "partial" : "optimal";
  }
  conInfo(" Pixel program precision: %1\n", strPrecision);
  INDEX ctVertex = 0, ctPixel = 0;
  // Two limits, because the used count and the table's size are separate values and the index must
  // respect both.
  for (INDEX i = 0; i < gfx_ctProgramsUsed && i < gfx_aprProgramTable.Count(); i++) {
    const GfxProgramRecord &pr = gfx_aprProgramTable[i];
    // Records without a program are not counted. For the rest, the top bit of pr_ulWord2 tells a
    // pixel program from a vertex program.
    if (pr.pr_pvProgram == nullptr) continue;
    ((pr.pr_ulWord2 & 0x80000000u) ? ctPixel : ctVertex)++;
  }
  conInfo(" Vertex programs created: %1\n", ctVertex);
  conInfo("  Pixel programs created: %1\n", ctPixel);
  conInfo("\n");
}

void PrintGeometry(void) {
  const BOOL bD3D = gfx_eCurrentAPI == GFX_API_D3D, bOGL = gfx_eCurrentAPI == GFX_API_OGL;
  conInfo("Geometry...\n");
  conInfo("   GPU video memory usage: ");
  // Each API has its own static geometry bit, so a bit counts only together with its API. The
  // software renderer always ends up as not supported.
  if (!((bOGL && HasCapability(CAP_OGL_STATICGEOMETRY)) || (bD3D && HasCapability(CAP_D3D_STATICGEOMETRY)))) {
    conInfo("not supported");
  } else {
    conInfo(gfx_bNoStaticGeometry ? "disabled" : "enabled");
  }
  conInfo("\n");
  conInfo("  GPU (hardware) skinning: ");
  // On Direct3D, missing hardware vertex programs override the skinning setting.
  if (bD3D && !HasCapability(CAP_HARDWAREVERTEXPROGRAMS)) {
    conInfo("not supported");
  } else if (mdl_bHardwareSkinning) {
    conInfo("enabled (%1 weight", mdl_iMaxWeightsPerVertex);
    if (mdl_iMaxWeightsPerVertex > 1) conInfo("s");
    conInfo(")");
  } else {
    conInfo("disabled");
  }
  conInfo("\n");
  INDEX ctVertex = 0, ctIndex = 0;
  SQUAD sqVertex = 0, sqIndex = 0;
  for (INDEX i = 0; i < gfx_abrBuffers.Count(); i++) {
    const GfxBufferRecord &br = gfx_abrBuffers[i];
    // Slots without data are skipped. Either index flag makes a buffer an index buffer; everything
    // else counts as vertex data.
    if (br.br_slLength <= 0) continue;
    if (br.br_ubType & (GFX_INDEX16 | GFX_INDEX32)) {
      ctIndex++;
      sqIndex += br.br_slLength;
    } else {
      ctVertex++;
      sqVertex += br.br_slLength;
    }
  }
  conInfo("   Vertex buffers created: %1 (%2 MB)\n", strFmt(ctVertex, "3"), strFmt(DOUBLE(sqVertex) * F_MEGA, "4.1f"));
  conInfo("    Index buffers created: %1 (%2 MB)\n", strFmt(ctIndex, "3"), strFmt(DOUBLE(sqIndex) * F_MEGA, "4.1f"));
  conInfo("\n");
}
}  // namespace

void gfxInfo(void) {
  if (gfx_eCurrentAPI == GFX_API_NULL) {
    // Under API 0 there is nothing to report, and in brief mode not even this line appears, so
    // gfxInitialize prints no report for the stubs.
    if (!gfx_bBriefInfo) conInfo(strTranslate("ZODUGFXLibrary.UsingDummyWrapper=\nUsing dummy GfxWrapper.\n\n"));
    return;
  }
  conInfo("\n");
  conInfo("   Gfx API: ");
  conInfo(gfx_eCurrentAPI == GFX_API_OGL   ? "OpenGL\n"
          : gfx_eCurrentAPI == GFX_API_D3D ? "Direct3D\n"
                                           : "Software Renderer\n");
  COSWindow *pwnd = wndGetMainWindow();
  // Without a main window the size prints as 0 x 0.
  const Box2l box = pwnd != nullptr ? wndGetRect(pwnd) : Box2l{0, 0, 0, 0};
  conInfo("%1: %2 x %3\n", HasCapability(GFX_CAP_FULLSCREEN) ? "Resolution" : "    Window", box.x1 - box.x0,
          box.y1 - box.y0);
  const GfxAPIAdapters &aa = gfx_aaaAdapters[gfx_eCurrentAPI];
  // The adapter array has four entries, so the stored number is clamped before it is used.
  const GfxAdapter &ad = aa.aa_aadAdapters[std::clamp<INDEX>(aa.aa_iCurrentAdapter, 0, 3)];
  conInfo("    Vendor: %1\n", ad.ad_strVendor);
  conInfo("  Renderer: %1\n", ad.ad_strRenderer);
  conInfo("   Version: %1\n", ad.ad_strVersion);
  if (gfx_bBriefInfo) return;
  PrintTextureSection();
  PrintTextureSettings();
  PrintTextureObjects();
  PrintMisc();
  PrintShaders();
  PrintGeometry();
}

// Each texture in use is added once by kind and once by size class, so those two groups have equal
// totals. The format group can fall short of them.
void texInfo(void) {
  TextureSums tsKinds[2], tsClasses[4], tsFormats[14];
  for (INDEX i = 0; i < gfx_atrTextures.Count(); i++) {
    const GfxTextureRecord &tr = gfx_atrTextures[i];
    if (!InUse(tr)) continue;
    tsKinds[(tr.tr_ubFlags & GFX_TF_FLAG4) ? 1 : 0].Add(tr);
    const SQUAD sqPixels = SQUAD(tr.tr_uwWidth) * tr.tr_uwHeight;
    INDEX iLog = 0;
    while (iLog < 62 && (SQUAD(1) << iLog) < sqPixels) iLog++;
    // Classed by area, not by longest side: halving the logarithm gives the side of a square of
    // that area. 512 x 512 is 2^18, so 18 / 2 - 8 = 1, the 512 line, and 1024 x 256 lands there
    // too. 512 x 256 is 2^17, 17 / 2 rounds down to 8, and it counts as <=256. Above 2048 the
    // clamp keeps class 3.
    tsClasses[sqPixels == 0 ? 0 : std::clamp<INDEX>(iLog / 2 - 8, 0, 3)].Add(tr);
    if (tr.tr_ubFormat >= GFX_RGB8 && tr.tr_ubFormat <= GFX_YUV) tsFormats[tr.tr_ubFormat - GFX_RGB8].Add(tr);
  }
  const auto Line = [](const char *strFormat, const TextureSums &ts) {
    conInfo(strFormat, strFmt(ts.ts_ct, "4"), strFmt(DOUBLE(ts.ts_sqBytes) * F_MEGA, "5.1"),
            strFmt(DOUBLE(ts.ts_sqPixels) * F_MEGA, "5.1"));
  };
  conInfo("\nTextures report...\n");
  Line("     2D: %1 (%2 MB, %3 Mpix)\n", tsKinds[0]);
  Line("  Cubes: %1 (%2 MB, %3 Mpix)\n", tsKinds[1]);
  conInfo("(by dimension)\n");
  Line("  <=256: %1 (%2 MB, %3 Mpix)\n", tsClasses[0]);
  Line("    512: %1 (%2 MB, %3 Mpix)\n", tsClasses[1]);
  Line("   1024: %1 (%2 MB, %3 Mpix)\n", tsClasses[2]);
  Line(" >=2048: %1 (%2 MB, %3 Mpix)\n", tsClasses[3]);
  conInfo("(by format)\n");
  // Only the formats listed here are printed. A texture in another one, such as GFX_YUV, still
  // counts in the totals by kind and size.
  const struct {
    GfxColorFormat eFormat;
    const char *strLine;
  } aLines[] = {
      {GFX_RGB8, "  32bit-color-opaque: %1 (%2 MB)\n"},  {GFX_RGBA8, "  32bit-color-transl: %1 (%2 MB)\n"},
      {GFX_RGB5, "  16bit-color-opaque: %1 (%2 MB)\n"},  {GFX_RGBA4, "  16bit-color-transl: %1 (%2 MB)\n"},
      {GFX_LA8, "  16bit-gray-transl:  %1 (%2 MB)\n"},   {GFX_L8, "   8bit-gray-opaque:  %1 (%2 MB)\n"},
      {GFX_A8, "   8bit-gray-alpha:   %1 (%2 MB)\n"},    {GFX_RGBc, "   4bit-compr-opaque: %1 (%2 MB)\n"},
      {GFX_RGBcA, "   8bit-compr-transl: %1 (%2 MB)\n"}, {GFX_RGBAc, "   8bit-compr-alpha:  %1 (%2 MB)\n"},
  };
  for (const auto &l : aLines) {
    const TextureSums &ts = tsFormats[l.eFormat - GFX_RGB8];
    conInfo(l.strLine, strFmt(ts.ts_ct, "4"), strFmt(DOUBLE(ts.ts_sqBytes) * F_MEGA, "5.1"));
  }
  conInfo("\n");
}

// gfx_bBriefInfo is not listed, as it is a switch between gfxInitialize and gfxInfo rather than a
// setting.
MD_DECLARATIONS(Engine) {
  MD_VARIABLE(FLOAT, gfx_fSubPixelPrecision, 0)
  MD_VARIABLE(BOOL, gfx_bNoStaticGeometry, 0)
  MD_VARIABLE(BOOL, d3d_bForcePixelProgramPartialPrecision, 0)
  MD_VARIABLE(BOOL, ogl_bForcePixelProgramPartialPrecision, 0)
}
