#pragma once
// Choosing, starting and shutting down a graphics API, and what graphics
// start-up makes around it: the main canvas, the built-in textures and the
// unit cube.

#include "core/strings/string.h"
#include "platform/gfx/gfx_types.h"

class CCanvas;
struct CCanvasBuffer;

// Capability flags a back end sets.
constexpr ULONG GFX_CAP_FULLSCREEN = 0x1;
constexpr ULONG GFX_CAP_GAMMATABLE = 0x2;
constexpr ULONG GFX_CAP_BORDERCOLOR = 0x4;  // textures wrap with a border colour
constexpr ULONG GFX_CAP_OCCLUSIONQUERIES = 0x800;

// What the device can do, as the back end fills it when it starts.
struct GfxCapabilities {
  INDEX gc_iVertexProgramVersion = 0;  // version x 10
  INDEX gc_iPixelProgramVersion = 0;
  FLOAT gc_fMaxPointSize = 1.0f;
  FLOAT gc_fMaxLineWidth = 1.0f;
  INDEX gc_ctTextureUnits = 0;
  INDEX gc_ctVertexConstants = 0;
  INDEX gc_iReserved = 0;
  FLOAT gc_afReserved[4] = {};
  INDEX gc_iMaxTextureSize = 0;
  INDEX gc_iMaxVolumeSize = 0;
  FLOAT gc_fLODBiasRange = 0.0f;
  INDEX gc_iMaxAnisotropy = 1;
};
extern GfxCapabilities gfx_gcCapabilities;

// A display mode; the adapter table keeps only the size.
struct GfxDisplayMode {
  PIX dm_pixWidth = 640;
  PIX dm_pixHeight = 480;
  INDEX dm_iBitsPerPixel = 0;  // 0: the system's choice
  INDEX dm_iRefreshRate = 0;   // Hz; 0: the system's choice
};

struct GfxAdapter {
  GfxDisplayMode ad_admModes[50];
  INDEX ad_ctModes = 0;
  CString ad_strVendor;
  CString ad_strRenderer;
  CString ad_strVersion;
};

// One per API value 0 to 4.
struct GfxAPIAdapters {
  INDEX aa_ctAdapters = 0;
  INDEX aa_iCurrentAdapter = 0;
  GfxAdapter aa_aadAdapters[4];
};
constexpr INDEX GFX_API_ENTRIES = 5;
extern GfxAPIAdapters gfx_aaaAdapters[GFX_API_ENTRIES];

extern GfxAPI gfx_eCurrentAPI;
extern ULONG gfx_ulCapabilities;
// -1 before any API started and after shut-down, 0 once a device is set up.
extern SLONG gfx_slDevice;
// The back end's buffer record for the main canvas, set by its Initialize.
extern CCanvasBuffer *gfx_pcbMainBuffer;
// Set by a back end's Initialize that does anti-aliasing.
extern INDEX gfx_ctAntiAliasingSamples;
// The pixel-program version stored by gfxInitialize.
extern INDEX gfx_iPixelProgramVersion;
// Remembered full-screen size; 0 x 0 in a window.
extern PIX gfx_pixFullScreenWidth;
extern PIX gfx_pixFullScreenHeight;

// Built-in textures made by gfxInitialize (API handles, 0 = none).
extern ULONG gfx_ulWhiteTexture;
extern ULONG gfx_ulBlackTexture;
extern ULONG gfx_ulGreyTexture;
extern ULONG gfx_ulFlatNormalTexture;
extern ULONG gfx_ulTransparentGreyTexture;
extern ULONG gfx_ulSpareTexture;
extern ULONG gfx_ulCheckerTexture;
extern ULONG gfx_ulStippleTexture;
extern ULONG gfx_ulWhiteCubeTexture;
extern ULONG gfx_ulBlackCubeTexture;
extern ULONG gfx_ulDirectionCubeTexture;
extern ULONG gfx_ulSpotTexture;
// The unit cube's geometry buffers.
extern ULONG gfx_ulUnitCubeVertices;
extern ULONG gfx_ulUnitCubeIndices;

// API 0 fills the table with stubs; APIs 1 to 3 load their module and let
// its start-up fill it. Throws when the module or its entry is missing.
void gfxStartAPI(GfxAPI eAPI);
// Starts graphics on the main window; GFX_API_CURRENT keeps the current
// API. A width and height above 0 ask for full screen. Throws "GfxAPI
// error: ..." on failure, leaving API 0.
void gfxInitialize(GfxAPI eAPI, INDEX iWidth, INDEX iHeight, INDEX iBits, INDEX iOption, INDEX iRefreshRate);
// Releases what gfxInitialize made and returns to API 0.
void gfxShutdown(void);
INDEX gfxGetPixelProgramVersion(void);
void gfxSetOutOfMemoryMode(INDEX iMode);
// Mode 0 or API 0: nothing; 1 logs an error; 2 is fatal.
void gfxReportOutOfMemory(const char *strWhat);

// Console variables.
extern INDEX gfx_iAPI;
extern BOOL gfx_bFullScreen;
extern PIX gfx_pixResWidth;
extern PIX gfx_pixResHeight;
extern INDEX gfx_iRefreshRate;
extern BOOL gfx_bMaximized;
extern PIX gfx_pixWinWidth;
extern PIX gfx_pixWinHeight;
extern PIX gfx_pixWinPosX;
extern PIX gfx_pixWinPosY;
extern INDEX gfx_iAntiAliasing;
extern INDEX d3d_iMaxAllowedPixelProgramVersion;
extern BOOL d3d_bForcePixelProgramVersion2;
