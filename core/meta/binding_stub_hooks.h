#pragma once
// What the binding stubs of console and engine functions forward to when the
// code behind them lives in a module above the core (engine, installer) or
// is not part of the core yet (the resource stock's reports, the proxies).
// Each owner fills its hooks when it starts; an empty hook is reported once
// through the code guard and the stub gives its neutral result (nothing, 0,
// FALSE, -1 for a distance, the zero vector, the empty string).

#include "core/math/vector.h"
#include "core/strings/string.h"

class CInstallationData;

// Installer: appends the copy actions of a media file list to the record.
extern void (*stb_pfCreateCopyActionsFromFileList)(CInstallationData *pid, const char *strFileList,
                                                   const char *strSourceDirectory,
                                                   const char *strDestinationDirectory);

// Memory and reference diagnostics (filled by the diagnostics at start).
extern void (*stb_pfDumpMemoryInfo)(const char *strLogFileName, const char *strDescription);
extern BOOL (*stb_pfMarkDataType)(const char *strPattern);
extern BOOL (*stb_pfUnMarkDataType)(const char *strPattern);
extern void (*stb_pfClearMarkDataTypes)(void);
extern void (*stb_pfDumpMarkDataTypes)(void);
extern void (*stb_pfDumpReferences)(void);

// Resource stock and proxies: the stock's snapshot and its difference, dumps,
// freeing unused entries.
extern void (*stb_pfStoreStockState)(void);
extern void (*stb_pfDisplayStockDiff)(void);
extern void (*stb_pfDumpStock)(void);
extern void (*stb_pfDumpStockCSV)(void);
extern void (*stb_pfFreeUnusedStock)(void);
extern void (*stb_pfFreeUnusedStockTrivial)(void);
extern void (*stb_pfFreeUnusedProxies)(void);
extern void (*stb_pfDumpResourceProxies)(void);

// Graphics: state and texture reports, shader reload, and the texture list
// (count, reload of the texture at an index in registration order, upload of
// every texture that needs it).
extern void (*stb_pfGfxInfo)(void);
extern void (*stb_pfTexInfo)(void);
extern void (*stb_pfReloadShaders)(void);
extern INDEX (*stb_pfTextureCount)(void);
extern void (*stb_pfReloadTexture)(INDEX iTexture);
extern void (*stb_pfUploadAllTextures)(void);

// Sound.
extern void (*stb_pfSfxInfo)(void);

// World and entities; handles are weak-handle words.
extern CString (*stb_pfGetThinker)(ULONG henEntity);
extern void (*stb_pfDumpEntityState)(ULONG henEntity);
extern void (*stb_pfDumpStates)(void);

// Remote console, demos and the network object.
extern void (*stb_pfDumpConnections)(void);
extern void (*stb_pfStartDemoRecording)(const CString &strDemoFilename);
extern void (*stb_pfStopDemoRecording)(void);
extern BOOL (*stb_pfIsNetClient)(void);
extern void (*stb_pfDisconnectNetworkObject)(void);

// Macro language: the sender of the event being handled, and distances
// between entities.
extern ULONG (*stb_pfGetEventSender)(void);
extern FLOAT (*stb_pfGetDistance)(ULONG henSrc, ULONG henDst);
extern Vector3f (*stb_pfGetViewAngle)(ULONG henWatcher, ULONG henTarget);
extern Vector3f (*stb_pfGetRelDistance3D)(ULONG henSrc, ULONG henDst);

// Set by the screenshot request; nothing in the system reads it yet.
extern BOOL gfu_bTakeScreenShot;
