/*
 * Brings a graphics back end up and down and keeps the global state that goes with it.
 * gfxInitialize is the main path: it releases what an earlier run left, has gfxStartAPI fill the
 * function table gfx_ftAPI, calls the back end's Initialize through it, then builds the main
 * canvas, the built-in textures, the cube and the shaders on top. gfxShutdown goes the other way
 * and hands the table back to API 0, whose stubs keep it callable. Handles belong to the API that
 * made them, so they have to be released before the table changes.
 */
#include "platform/gfx/gfx_api.h"

#include <algorithm>
#include <cmath>

#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/ident/ident.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/modules/dynamic_module_loader.h"
#include "core/modules/service.h"
#include "core/profiler/profiler.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/desktop_settings.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/geometry_buffers.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_info.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/occlusion_queries.h"
#include "platform/gfx/shader_streams.h"
#include "platform/gfx/simple_shaders.h"
#include "platform/gfx/texture_objects.h"
#include "platform/gfx/vertex_buffers.h"
#include "platform/textures/texture_upload.h"

using QuorvelEngine::CException;

GfxAPIAdapters gfx_aaaAdapters[GFX_API_ENTRIES];
GfxCapabilities gfx_gcCapabilities;
GfxAPI gfx_eCurrentAPI = GFX_API_NULL;
ULONG gfx_ulCapabilities = 0;
SLONG gfx_slDevice = -1;
CCanvasBuffer *gfx_pcbMainBuffer = nullptr;
INDEX gfx_ctAntiAliasingSamples = 1;
INDEX gfx_iPixelProgramVersion = 0;
PIX gfx_pixFullScreenWidth = 0;
PIX gfx_pixFullScreenHeight = 0;

ULONG gfx_ulWhiteTexture = 0;
ULONG gfx_ulBlackTexture = 0;
ULONG gfx_ulGreyTexture = 0;
ULONG gfx_ulFlatNormalTexture = 0;
ULONG gfx_ulTransparentGreyTexture = 0;
ULONG gfx_ulSpareTexture = 0;
ULONG gfx_ulCheckerTexture = 0;
ULONG gfx_ulStippleTexture = 0;
ULONG gfx_ulWhiteCubeTexture = 0;
ULONG gfx_ulBlackCubeTexture = 0;
ULONG gfx_ulDirectionCubeTexture = 0;
ULONG gfx_ulSpotTexture = 0;
ULONG gfx_ulUnitCubeVertices = 0;
ULONG gfx_ulUnitCubeIndices = 0;

INDEX gfx_iAPI = 2;
BOOL gfx_bFullScreen = 1;
PIX gfx_pixResWidth = 1024;
PIX gfx_pixResHeight = 768;
INDEX gfx_iRefreshRate = 0;
BOOL gfx_bMaximized = 0;
PIX gfx_pixWinWidth = 640;
PIX gfx_pixWinHeight = 480;
PIX gfx_pixWinPosX = 0;
PIX gfx_pixWinPosY = 0;
// The base-2 logarithm of the sample count: 0 is one sample, 2 is four. gfxInitialize clamps it to
// 0 to 4, then overwrites it with what the back end delivered.
INDEX gfx_iAntiAliasing = 0;
INDEX d3d_iMaxAllowedPixelProgramVersion = 30;
BOOL d3d_bForcePixelProgramVersion2 = 0;

namespace {
INDEX gfx_iOutOfMemoryMode = 2;
BOOL gfx_bDesktopLogged = FALSE;

// Holds the loaded back-end module; made on first use.
CDynamicLoader &Loader(void) {
  static CDynamicLoader *s_pdl = new CDynamicLoader;
  return *s_pdl;
}

// Null means that no module is needed, and gfxStartAPI then installs the stubs. GFX_API_CURRENT
// ends there too, so gfxInitialize replaces it with the real API first.
const char *ModuleOfAPI(GfxAPI eAPI) {
  switch (eAPI) {
    case GFX_API_OGL: return "Bin/GfxOGL.module";
    case GFX_API_D3D: return "Bin/GfxD3D.module";
    case GFX_API_SWR: return "Bin/GfxSWR.module";
    case GFX_API_CURRENT:
    case GFX_API_NULL: break;
  }
  return nullptr;
}

IDENT GraphicsGroup(void) { return IDENT::FromText("Group.GFX"); }

// The built-in textures: a handle for each, made through the table.
ULONG MakeTexture(PIX pixWidth, PIX pixHeight, GfxColorFormat eFormat, const ULONG *pulPixels) {
  const ULONG ulHandle = gfx_ftAPI.CreateTexture(pixWidth, pixHeight, 1, FALSE, eFormat);
  // The source pixels are 32-bit whatever eFormat the texture itself has. With null pixels the
  // texture exists but nothing is uploaded.
  if (pulPixels != nullptr) gfx_ftAPI.UploadTexture(ulHandle, pulPixels, GFX_RGBA8, 0, 15, 0, 0);
  return ulHandle;
}

// The height of 0 asks the back end for a cube. Each call uploads the face range iFace to iFace,
// so the one colour ends up on all six faces.
ULONG MakeCubeTexture(ULONG ulColor) {
  const ULONG ulHandle = gfx_ftAPI.CreateTexture(1, 0, 1, FALSE, GFX_RGB8);
  for (INDEX iFace = 0; iFace < 6; iFace++) gfx_ftAPI.UploadTexture(ulHandle, &ulColor, GFX_RGBA8, 0, 15, iFace, iFace);
  return ulHandle;
}

void MakeSpotTexture(void) {
  static ULONG aulSpot[64 * 64];
  for (INDEX y = 0; y < 64; y++) {
    for (INDEX x = 0; x < 64; x++) {
      const FLOAT fX = FLOAT(x) - 31.5f, fY = FLOAT(y) - 31.5f;
      // Capping the squared distance at 31.5 * 31.5 = 992.25 makes everything outside the
      // inscribed circle black, corners included.
      const FLOAT d = std::min(fX * fX + fY * fY, 992.25f);
      // The factor is about 1 / 992.25, so brightness falls from 1 to 0 with the squared distance.
      // Texel (31, 31) has d = 0.5 and gives 255, texel (16, 31) has d = 240.5 and gives 193, and
      // texel (0, 31) is capped and gives 0.
      const FLOAT v = 1.0f - d * 0.0010078106f;
      const ULONG c = ULONG(std::clamp(std::floor(v * 255.0f + 0.5f), 0.0f, 255.0f));
      aulSpot[y * 64 + x] = 0xFF000000 | c << 16 | c << 8 | c;
    }
  }
  gfx_ulSpotTexture = MakeTexture(64, 64, GFX_L8, aulSpot);
}

void MakeUnitCube(void) {
  // The bits of a corner's number give its signs: bit 2 set means x = 0.5, bit 1 set means y =
  // -0.5, bit 0 set means z = -0.5. Corner 5 is binary 101 and so (0.5, 0.5, -0.5).
  static const FLOAT afCorners[8 * 3] = {
      -0.5f, 0.5f, 0.5f, -0.5f, 0.5f, -0.5f, -0.5f, -0.5f, 0.5f, -0.5f, -0.5f, -0.5f,
      0.5f,  0.5f, 0.5f, 0.5f,  0.5f, -0.5f, 0.5f,  -0.5f, 0.5f, 0.5f,  -0.5f, -0.5f,
  };
  // Two triangles for each face, in the order -x, +x, +z, -z, +y, -y. The first six indices use
  // corners 0 to 3, which share x = -0.5. Reordering the corners would break this list.
  static const UWORD auwIndices[36] = {1, 3, 0, 0, 3, 2, 6, 7, 4, 4, 7, 5, 2, 6, 0, 0, 6, 4,
                                       7, 3, 5, 5, 3, 1, 0, 4, 1, 1, 4, 5, 3, 7, 2, 2, 7, 6};
  gfx_ulUnitCubeVertices = gfxCreateBuffer(sizeof(afCorners), GFX_STATIC, afCorners);
  gfx_ulUnitCubeIndices = gfxCreateIndexBuffer(sizeof(auwIndices), GFX_STATIC, GFX_UWORD, auwIndices);
}

void MakeBuiltInResources(void) {
  static const ULONG ulWhite = 0xFFFFFFFF, ulBlack = 0xFF000000, ulGrey = 0xFF808080;
  static const ULONG ulFlatNormal = 0xFF8080FF, ulTransparentGrey = 0x00808080;
  static const ULONG aulChecker[4] = {0xFFFF0000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF0000};
  gfx_ulWhiteTexture = MakeTexture(1, 1, GFX_RGB8, &ulWhite);
  gfx_ulBlackTexture = MakeTexture(1, 1, GFX_RGB8, &ulBlack);
  gfx_ulGreyTexture = MakeTexture(1, 1, GFX_RGB8, &ulGrey);
  gfx_ulFlatNormalTexture = MakeTexture(1, 1, GFX_RGB8, &ulFlatNormal);
  gfx_ulTransparentGreyTexture = MakeTexture(1, 1, GFX_RGBA8, &ulTransparentGrey);
  gfx_ulSpareTexture = MakeTexture(1, 1, GFX_RGBA8, nullptr);
  gfx_ulCheckerTexture = MakeTexture(2, 2, GFX_RGB8, aulChecker);
  // Filled by line drawing.
  gfx_ulStippleTexture = MakeTexture(32, 1, GFX_LA8, nullptr);
  gfuForgetLineStipple();
  gfx_ulWhiteCubeTexture = MakeCubeTexture(ulWhite);
  gfx_ulBlackCubeTexture = MakeCubeTexture(ulBlack);
  gfx_ulDirectionCubeTexture = gfxMakeNormalizationCubeMap(64);
  MakeSpotTexture();
  MakeUnitCube();
}

void DeleteBuiltInTextures(void) {
  // Pointers to the globals, so that the loop can delete each texture and zero its handle
  // together. A texture added to MakeBuiltInResources needs an entry here too.
  ULONG *apulHandles[] = {
      &gfx_ulWhiteTexture,           &gfx_ulBlackTexture,     &gfx_ulGreyTexture,          &gfx_ulFlatNormalTexture,
      &gfx_ulTransparentGreyTexture, &gfx_ulSpareTexture,     &gfx_ulCheckerTexture,       &gfx_ulStippleTexture,
      &gfx_ulWhiteCubeTexture,       &gfx_ulBlackCubeTexture, &gfx_ulDirectionCubeTexture, &gfx_ulSpotTexture,
  };
  for (ULONG *pul : apulHandles) {
    gfx_ftAPI.DeleteTexture(*pul);
    *pul = 0;
  }
  gfuForgetLineStipple();
}

// What gfxInitialize made around the API, released through the API that
// made it.
void ReleaseInitialisation(void) {
  gfxResetOcclusionQueries();
  gfxDeleteSimpleShaders();
  gfxReleaseBuffer(gfx_ulUnitCubeVertices);
  gfxReleaseBuffer(gfx_ulUnitCubeIndices);
  gfx_ulUnitCubeVertices = gfx_ulUnitCubeIndices = 0;
  DeleteBuiltInTextures();
  // The main canvas frees the main buffer record with itself.
  delete gfx_pcvMain;
  gfx_pcvMain = nullptr;
  // It pointed at the record that went with the canvas, so it is cleared to keep it from dangling.
  gfx_pcbMainBuffer = nullptr;
}

// The base-2 logarithm, rounded up.
INDEX CeilLog2(INDEX ct) {
  // 1 gives 0, 2 gives 1, 3 and 4 give 2; anything below 1 also gives 0. The limit of 31 is tested
  // before the shift, so the shift count stays at 30 or less.
  INDEX iLog = 0;
  while (iLog < 31 && (INDEX(1) << iLog) < ct) iLog++;
  return iLog;
}
}  // namespace

void gfxStartAPI(GfxAPI eAPI) {
  prfGetRootNode()->FindOrAddChild("GfxAPI")->FindOrAddChild("RenderedTextures");
  // Cleared before the back end gets to set its flags, so none of the previous API's survive a
  // switch. With API 0 it stays 0.
  gfx_ulCapabilities = 0;
  const char *strModule = ModuleOfAPI(eAPI);
  if (strModule != nullptr) {
    CDynamicLoader &dl = Loader();
    dl.Load(strModule);
    void *pvStartup = dl.GetSymbol("gfxStartupAPI");
    if (pvStartup == nullptr) {
      excThrowF(strTranslate("ZODUDynamicLoader.SymbolNotFound=Symbol %1 not found!"), strFmt("gfxStartupAPI", "q"));
    }
    // The cast fixes the contract with the module: gfxStartupAPI takes no parameters and returns
    // nothing. gfx_eCurrentAPI is not set on this path, so the start-up has to do it.
    reinterpret_cast<void (*)(void)>(pvStartup)();
    return;
  }
  gfxFillNullTable(gfx_ftAPI);
  gfx_eCurrentAPI = GFX_API_NULL;
  gfx_slDevice = 0;
  GfxAdapter &ad = gfx_aaaAdapters[GFX_API_NULL].aa_aadAdapters[0];
  ad.ad_strVendor = "Dalmoru";
  ad.ad_strRenderer = "dummy";
  ad.ad_strVersion = "0.11";
}

void gfxInitialize(GfxAPI eAPI, INDEX iWidth, INDEX iHeight, INDEX iBits, INDEX iOption, INDEX iRefreshRate) {
  if (!gfx_bDesktopLogged) {
    gfx_bDesktopLogged = TRUE;
    gfxLogDesktopSettings();
  }
  svcSetGroupRunLevel(GraphicsGroup(), -1);
  if (eAPI == GFX_API_CURRENT) eAPI = gfx_eCurrentAPI;
  // Initialised again without a shut-down: the built-ins, programs and main
  // canvas of the first time go first, instead of being left behind.
  if (gfx_pcvMain != nullptr) ReleaseInitialisation();
  gfxResetState();
  gfx_iAntiAliasing = std::clamp<INDEX>(gfx_iAntiAliasing, 0, 4);
  gfx_ctAntiAliasingSamples = 1;

  try {
    gfxStartAPI(eAPI);
    gfx_ftAPI.Initialize(&iWidth, &iHeight, iBits, iOption, iRefreshRate);
  } catch (const CException &ex) {
    const CString strMessage = ex.GetMessage();
    // Puts the stubs back so that the table can still be called after the failure. The old main
    // canvas is already gone, so a later gfxInitialize does not release it twice.
    gfxStartAPI(GFX_API_NULL);
    excThrowF("GfxAPI error: %1", strMessage);
  }

  const BOOL bFullScreen = (gfx_ulCapabilities & GFX_CAP_FULLSCREEN) != 0;
  gfx_pixFullScreenWidth = bFullScreen ? iWidth : 0;
  gfx_pixFullScreenHeight = bFullScreen ? iHeight : 0;
  gfx_iPixelProgramVersion = gfxGetPixelProgramVersion();
  // Stores what was granted: 4 samples become 2, and the 1 set above, if the back end leaves it
  // alone, becomes 0.
  gfx_iAntiAliasing = CeilLog2(gfx_ctAntiAliasingSamples);

  CCanvas *pcv = new CMainCanvas;
  pcv->cv_pcbBuffer = gfx_pcbMainBuffer;
  pcv->cv_pixWidth = iWidth;
  pcv->cv_pixHeight = iHeight;
  pcv->cv_pdpDrawPort = new CDrawPort(pcv);
  gfx_pcvMain = pcv;

  MakeBuiltInResources();
  gfxCreateSimpleShaders();
  gfxInitOcclusionQueries();

  svcSetGroupRunLevel(GraphicsGroup(), 10);
  texUploadAllTextures();
  gfxUploadAllVertexBuffers();
  shaPrepareAllShaders();
  gfx_bBriefInfo = TRUE;
  gfxInfo();
  gfx_bBriefInfo = FALSE;
}

void gfxShutdown(void) {
  shaReleaseAllShaders();
  gfxReleaseAllVertexBuffers();
  texReleaseAllTextures();
  svcSetGroupRunLevel(GraphicsGroup(), -1);
  if (gfx_eCurrentAPI == GFX_API_NULL) return;

  gfxEmptyDrawPortStack();
  ReleaseInitialisation();

  // Comes after ReleaseInitialisation, which still needs the back end's functions. An exception is
  // logged and goes no further, so the lines below run in either case.
  try {
    gfx_ftAPI.Shutdown();
    gfxStartAPI(GFX_API_NULL);
  } catch (const CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
  // Must follow gfxStartAPI, which sets it to 0 for API 0.
  gfx_slDevice = -1;
  gfxFreeProgramTable();
  gfxFreeBufferTable();
  gfxFreeTextureTable();
}

// Normalises the console variable in place through the reference, whatever the API, but only
// Direct3D returns the result.
INDEX gfxGetPixelProgramVersion(void) {
  INDEX &iVersion = d3d_iMaxAllowedPixelProgramVersion;
  if (d3d_bForcePixelProgramVersion2) iVersion = std::max<INDEX>(iVersion, 20);
  if (iVersion >= 20) {
    // Keeps whole versions from 2.0 to 4.0: 25 becomes 20, 30 stays, 50 becomes 40. The other
    // branch keeps 1.1 to 1.4: 5 becomes 11 and 19 becomes 14.
    iVersion = 10 * std::min<INDEX>(std::max<INDEX>(iVersion / 10, 2), 4);
  } else {
    iVersion = std::min<INDEX>(std::max<INDEX>(iVersion, 11), 14);
  }
  switch (gfx_eCurrentAPI) {
    case GFX_API_OGL: return 20;
    case GFX_API_D3D: return iVersion;
    case GFX_API_SWR: return 11;
    case GFX_API_CURRENT:
    case GFX_API_NULL: break;
  }
  return 0;
}

// The only writer of the mode, and it clamps, so gfxReportOutOfMemory can take whatever is neither
// 0 nor 1 as fatal.
void gfxSetOutOfMemoryMode(INDEX iMode) { gfx_iOutOfMemoryMode = std::clamp<INDEX>(iMode, 0, 2); }

void gfxReportOutOfMemory(const char *strWhat) {
  if (gfx_iOutOfMemoryMode == 0 || gfx_eCurrentAPI == GFX_API_NULL) return;
  const char *strAPI = gfx_eCurrentAPI == GFX_API_OGL   ? "OpenGL"
                       : gfx_eCurrentAPI == GFX_API_D3D ? "Direct3D"
                                                        : "SoftwareRenderer";
  if (gfx_iOutOfMemoryMode == 1) {
    conError("%1: Out of memory! (%2)\n", strAPI, strWhat);
    return;
  }
  conFatalError("%1: Out of memory! (%2)\n", strAPI, strWhat);
}

MD_DECLARATIONS(Engine) {
  MD_ENUM(GfxAPI, 0)
    MD_VALUE(GFX_API_CURRENT, "current")
    MD_VALUE(GFX_API_NULL, "none")
    MD_VALUE(GFX_API_OGL, "OpenGL")
    MD_VALUE(GFX_API_D3D, "Direct3D")
    MD_VALUE(GFX_API_SWR, "Software")
  MD_END_ENUM()
  MD_VARIABLE(INDEX, gfx_iAPI, 0)
  MD_VARIABLE(BOOL, gfx_bFullScreen, 0)
  MD_VARIABLE(PIX, gfx_pixResWidth, 0)
  MD_VARIABLE(PIX, gfx_pixResHeight, 0)
  MD_VARIABLE(INDEX, gfx_iRefreshRate, 0)
  MD_VARIABLE(BOOL, gfx_bMaximized, 0)
  MD_VARIABLE(PIX, gfx_pixWinWidth, 0)
  MD_VARIABLE(PIX, gfx_pixWinHeight, 0)
  MD_VARIABLE(PIX, gfx_pixWinPosX, 0)
  MD_VARIABLE(PIX, gfx_pixWinPosY, 0)
  MD_VARIABLE(INDEX, gfx_iAntiAliasing, 0)
  MD_VARIABLE(INDEX, d3d_iMaxAllowedPixelProgramVersion, 0)
  MD_VARIABLE(BOOL, d3d_bForcePixelProgramVersion2, 0)
}
