#pragma once
// The Core module's upward hooks: every place where the core (os/ and core/**)
// calls into a module above it (Engine, GUI, Installer). Inside the core,
// code calls code directly; these are the only function pointers that cross
// a module boundary from the core.
//
// Each hook is filled in one way only: from the start function of the service
// or module that owns its target. An empty hook is a code guard at the call
// and gives the neutral result named beside it.
//
// Deliberate exceptions, function pointers inside the core that are no hooks:
// - the test seams os_pfMessageBoxHook (os/os_message_box.h) and
//   os_pfFileFault (os/os_file.h) are filled only by tests, to answer message
//   boxes and to inject write faults; the product never fills them and,
//   empty, they change nothing;
// - filReadErrorHook (core/files/file_buffer_pool.h) and mem_pfOutOfMemory
//   (core/memory/memory.h) are settings of the file system and the memory
//   manager that callers may replace: each starts as the core's own reporter
//   (filReportReadError, the fatal out-of-memory error) and nothing in the
//   program sets another;
// - the profiler's clock table (core/profiler/profiler_clock.h) holds the
//   system clock's four readers; tests put an exact clock in its place
//   through prfSetClock, so that profiles and benchmark reports are exact.
// Records that carry callbacks (services, declaration blocks, console line
// handlers, creation callbacks, tick handlers) are registrations, not hooks.

#include "core/color/color.h"
#include "core/math/vector.h"
#include "core/strings/string.h"
#include "core/types.h"

class CDataType;
class CDrawPort;
class CInstallationData;
class CMetaGlobal;

// Writes one formatted line into a crash report (C-style format).
typedef void CrhReportWriter(const char *strFormat, ...);

// --- Configuration files ----------------------------------------------------
// Script runtime (engine/script, its "ScriptInterface" service): runs a command
// block through the script console. Neutral: constant assignments to console
// variables are made directly through the meta globals, the rest is skipped.
extern void (*cfg_pfExecuteConsoleCommand)(const CString &strCommand);
// Script runtime: resets the console module after each section. Neutral: nothing.
extern void (*cfg_pfResetConsoleModule)(void);

// --- Script machine ---------------------------------------------------------
// Script runtime: runs the machine from the current code position until the
// function returns. Neutral: nothing runs (no script function can exist).
extern void (*vm_pfRun)(void);
// Script runtime: a scripted class's function of that name. Neutral: null
// (scripted classes offer what their native bases declare).
extern CMetaGlobal *(*vm_pfFindScriptFunction)(CDataType *pdtClass, void *pvObject, const char *strFunction);
// Script runtime, through crhSetScriptStackHook: appends the script call stack
// to a crash report. Neutral: the report has no script stack.
typedef void (*CrhScriptStackHook)(CrhReportWriter *pfWriter);
extern CrhScriptStackHook crh_pfScriptStackHook;

// --- Window layer -----------------------------------------------------------
// Window layer (platform/window, the "Window" service's start): raise and lower
// the count of open system message boxes. Neutral: the box shows uncounted.
typedef void (*SysMessageBoxBracket)(void);
extern SysMessageBoxBracket sys_pfEnterSystemMessageBox;
extern SysMessageBoxBracket sys_pfLeaveSystemMessageBox;

// --- Binding stubs of console and engine functions --------------------------
// Installer (its module start): appends the copy actions of a media file list.
// Neutral: nothing appended.
extern void (*stb_pfCreateCopyActionsFromFileList)(CInstallationData *pid, const char *strFileList,
                                                   const char *strSourceDirectory, const char *strDestinationDirectory);
// Graphics layer (platform/gfx, when an API starts): state and texture reports,
// shader reload. Neutral: nothing reported.
extern void (*stb_pfGfxInfo)(void);
extern void (*stb_pfTexInfo)(void);
extern void (*stb_pfReloadShaders)(void);
// Textures (platform/textures, the "Texture" service's start): releases and
// uploads every texture again. Neutral: nothing reloaded.
extern void (*stb_pfReloadTextures)(void);
// Sound (engine/sound, the "Sound" service): the sound report. Neutral: nothing.
extern void (*stb_pfSfxInfo)(void);
// World (engine/world, the "World" service); handles are weak-handle words.
// Neutral: the empty string, nothing dumped.
extern CString (*stb_pfGetThinker)(ULONG henEntity);
extern void (*stb_pfDumpEntityState)(ULONG henEntity);
extern void (*stb_pfDumpStates)(void);
// Remote console and network (engine/rcon, its services). Neutral: nothing,
// FALSE (not a client), 0 (nothing disconnected).
extern void (*stb_pfDumpConnections)(void);
extern void (*stb_pfStartDemoRecording)(const CString &strDemoFilename);
extern void (*stb_pfStopDemoRecording)(void);
extern BOOL (*stb_pfIsNetClient)(void);
extern INDEX (*stb_pfDisconnectNetworkObject)(void);
// Macro language (engine/macro, the "MacroProgram" service). Neutral: handle 0,
// distance -1, the zero vector.
extern ULONG (*stb_pfGetEventSender)(void);
extern FLOAT (*stb_pfGetDistance)(ULONG henSrc, ULONG henDst);
extern Vector3f (*stb_pfGetViewAngle)(ULONG henWatcher, ULONG henTarget);
extern Vector3f (*stb_pfGetRelDistance3D)(ULONG henSrc, ULONG henDst);

// --- Benchmark report on screen ---------------------------------------------
// Graphics layer (platform/gfx, when an API starts), through bmkSetGraphics:
// draws the running benchmark's report (core/profiler/benchmark_overlay.h).
// Neutral: the report is not drawn.
struct BenchmarkGraphics {
  // Whether the draw port has a target to draw into.
  BOOL (*bg_pfHasTarget)(CDrawPort *pdp);
  // The two state entries of the active graphics API that precede 2D
  // drawing: the tenth, then the ninth of its function table.
  void (*bg_pfPrepare2D)(void);
  void (*bg_pfSetOpaqueBlending)(void);
  // Pushes the draw-port state and makes the port current, with a pixel
  // projection when asked.
  void (*bg_pfBeginDrawPort)(CDrawPort *pdp, BOOL bPixelProjection);
  void (*bg_pfPrintText)(const char *strText, FLOAT fX, FLOAT fY, FLOAT fZ, COLOR col);
  void (*bg_pfEndDrawPort)(void);
};
// Null empties the hook. The table must outlive its use.
void bmkSetGraphics(const BenchmarkGraphics *pbg);
