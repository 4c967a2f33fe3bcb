// The Core module's upward hooks, empty until the module that owns each
// target starts (see core/hooks.h).

#include "core/hooks.h"

// Null is a constant initialiser, in place before any dynamic initialiser runs, so a hook filled
// during static construction is not cleared afterwards.
void (*cfg_pfExecuteConsoleCommand)(const CString &strCommand) = nullptr;
void (*cfg_pfResetConsoleModule)(void) = nullptr;

void (*vm_pfRun)(void) = nullptr;
CMetaGlobal *(*vm_pfFindScriptFunction)(CDataType *pdtClass, void *pvObject, const char *strFunction) = nullptr;
CrhScriptStackHook crh_pfScriptStackHook = nullptr;

// These two raise and lower one count, so they must be filled as a pair or the count drifts.
SysMessageBoxBracket sys_pfEnterSystemMessageBox = nullptr;
SysMessageBoxBracket sys_pfLeaveSystemMessageBox = nullptr;

void (*stb_pfCreateCopyActionsFromFileList)(CInstallationData *, const char *, const char *, const char *) = nullptr;
void (*stb_pfGfxInfo)(void) = nullptr;
void (*stb_pfTexInfo)(void) = nullptr;
void (*stb_pfReloadShaders)(void) = nullptr;
void (*stb_pfReloadTextures)(void) = nullptr;
void (*stb_pfSfxInfo)(void) = nullptr;
// Entities are passed as 32-bit weak handles, so one freed meanwhile resolves to null rather than
// dangling.
CString (*stb_pfGetThinker)(ULONG) = nullptr;
void (*stb_pfDumpEntityState)(ULONG) = nullptr;
void (*stb_pfDumpStates)(void) = nullptr;
void (*stb_pfDumpConnections)(void) = nullptr;
void (*stb_pfStartDemoRecording)(const CString &) = nullptr;
void (*stb_pfStopDemoRecording)(void) = nullptr;
BOOL (*stb_pfIsNetClient)(void) = nullptr;
INDEX (*stb_pfDisconnectNetworkObject)(void) = nullptr;
ULONG (*stb_pfGetEventSender)(void) = nullptr;
// The neutral -1 cannot be mistaken for a real distance, whereas 0 would mean the same place.
FLOAT (*stb_pfGetDistance)(ULONG, ULONG) = nullptr;
Vector3f (*stb_pfGetViewAngle)(ULONG, ULONG) = nullptr;
Vector3f (*stb_pfGetRelDistance3D)(ULONG, ULONG) = nullptr;
