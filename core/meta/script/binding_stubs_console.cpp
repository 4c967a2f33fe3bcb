// Binding stubs of the console and engine functions: most forward to the
// function that does the work, a few do it themselves.

#include "core/crash/crash_handler.h"
#include "core/errors/code_guard.h"
#include "core/ident/ident.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/memory/memory_report.h"
#include "core/meta/script/binding_stub_declare.h"
#include "core/meta/script/binding_stub_frame.h"
#include "core/hooks.h"
#include "core/resources/proxy_maintenance.h"
#include "core/resources/stock_dump.h"
#include "core/resources/stock_free.h"
#include "core/modules/service.h"
#include "core/profiler/benchmark.h"
#include "core/profiler/profiler.h"
#include "core/translation/translation.h"

BOOL gfu_bTakeScreenShot = FALSE;

namespace {

// A hook without arguments or result; an empty one is reported once per hook.
template <void (**ppfHook)(void)> void CallHook(void) {
  // The template argument is the address of the hook variable, not its value, so the hook is read
  // at each call and may be filled long after the command was declared.
  if (CODEGUARD_FAILS(*ppfHook != nullptr)) return;
  (*ppfHook)();
}

// The strings come by reference, so each argument slot holds the address of the caller's string,
// and the texts handed to the hook are borrowed from those strings for the length of the call. The
// installation data is passed on without being looked into, null included.
void CreateCopyActionsFromFileList(CInstallationData *pid, CString &strFileList, CString &strSourceDirectory,
                                   CString &strDestinationDirectory) {
  if (CODEGUARD_FAILS(stb_pfCreateCopyActionsFromFileList != nullptr)) return;
  stb_pfCreateCopyActionsFromFileList(pid, strFileList.Text(), strSourceDirectory.Text(),
                                      strDestinationDirectory.Text());
}

// StubValue treats a type that is not trivially copyable as an object filling a whole slot. If
// IDENT became such a type, the stub would look for an object where the frame holds plain bytes,
// and the offsets of its arguments would change with it.
static_assert(std::is_trivially_copyable_v<IDENT>, "an identifier lies on the stack as its own bytes");
// The stub derives its frame layout from the parameter and result types of the function it is
// given, so the types in these wrappers must stay in step with the MD_ARG list of the matching
// declaration below.
void StartService(IDENT idServiceName) { svcStartService(idServiceName); }
void MakeAccessViolation(SLONG i) { dbgMakeAccessViolation(i); }
void MakeStackOverflow(SLONG i) { dbgMakeStackOverflow(i); }
void MakeFatalError(SLONG i) { dbgMakeFatalError(i); }
// The string comes by value: the stub copies it out of its cell, and the text passed on stays
// valid until this wrapper returns.
void ReloadTransTables(CString strCurrentLocale) { strReloadTransTables(strCurrentLocale.Text()); }
BOOL CheckMemory(void) { return memCheckMemory(); }

void ReloadTextures(void) {
  if (CODEGUARD_FAILS(stb_pfReloadTextures != nullptr)) return;
  stb_pfReloadTextures();
}

// Only the flag changes here; the pair below and this one can be called repeatedly or in any
// order.
void FreezeProfiler(void) { prf_bFrozenProfiler = 1; }
void UnfreezeProfiler(void) { prf_bFrozenProfiler = 0; }

CString GetThinker(ULONG henEntity) {
  // With the hook empty the caller still gets a proper, empty string, because the stub writes
  // whatever is returned here into the result cell.
  if (CODEGUARD_FAILS(stb_pfGetThinker != nullptr)) return CString();
  return stb_pfGetThinker(henEntity);
}
// The handle is passed on as its raw weak-handle word and is not resolved here, so the hook has to
// cope with 0 and with handles whose object is gone.
void DumpEntityState(ULONG henEntity) {
  if (CODEGUARD_FAILS(stb_pfDumpEntityState != nullptr)) return;
  stb_pfDumpEntityState(henEntity);
}

void NetDoNothing(void) {}
// Only a network client has something to disconnect from; the result is the
// network object's.
INDEX Disconnect(void) {
  // Not being a client is a normal state and gives 0 silently. Only a client whose disconnect hook
  // is empty reaches the guard below and is reported, so the order of the two tests matters.
  if (stb_pfIsNetClient == nullptr || !stb_pfIsNetClient()) return 0;
  if (CODEGUARD_FAILS(stb_pfDisconnectNetworkObject != nullptr)) return 0;
  return stb_pfDisconnectNetworkObject();
}
void TakeScreenShot(void) { gfu_bTakeScreenShot = TRUE; }
void ShowMemUsage(void) { conInfo("Memory usage unavailable while MEMORY_CHECKER is disabled!\n"); }

// Both texts are borrowed from the caller's strings, since a reference argument is read as the
// address in its slot without a copy.
void DumpMemoryInfo(CString &szLogFN, CString &szDesc) { dbgDumpMemoryInfo(szLogFN.Text(), szDesc.Text()); }
BOOL MarkDataType(CString &pszDataTypeName) { return dbgMarkDataType(pszDataTypeName.Text()); }
BOOL UnMarkDataType(CString &pszDataTypeName) { return dbgUnMarkDataType(pszDataTypeName.Text()); }

// The first argument lies nearest to the result slot. With a FLOAT of 4 bytes, tmStartIn is read 4
// bytes below it and tmDuration 8 bytes below; as the result is void, that slot is empty and the
// offsets count from just under the object pointer.
void StartBenchmarking(FLOAT tmStartIn, FLOAT tmDuration) { bmkStartBenchmarking(tmStartIn, tmDuration); }

// The hook receives the string object itself, not its text as in the wrappers above.
void StartDemoRecording(CString strDemoFilename) {
  if (CODEGUARD_FAILS(stb_pfStartDemoRecording != nullptr)) return;
  stb_pfStartDemoRecording(strDemoFilename);
}
// An empty hook is not reported here: 0 is the handle for no object, so the caller sees the same
// as when there is no sender.
ULONG GetEventSender(void) { return stb_pfGetEventSender != nullptr ? stb_pfGetEventSender() : 0; }

FLOAT GetDistance(ULONG henSrc, ULONG henDst) {
  // The fallback is -1 and not 0, because 0 would read as two entities in the same place.
  if (CODEGUARD_FAILS(stb_pfGetDistance != nullptr)) return -1.0f;
  return stb_pfGetDistance(henSrc, henDst);
}
Vector3f GetViewAngle(ULONG henWatcher, ULONG henTarget) {
  // A zero vector can also be a genuine answer, so a script cannot tell from the result that the
  // hook was empty; only the guard's report shows it.
  if (CODEGUARD_FAILS(stb_pfGetViewAngle != nullptr)) return {0.0f, 0.0f, 0.0f};
  return stb_pfGetViewAngle(henWatcher, henTarget);
}
Vector3f GetRelDistance3D(ULONG henSrc, ULONG henDst) {
  // As with the view angle, zeros stand in for the missing answer.
  if (CODEGUARD_FAILS(stb_pfGetRelDistance3D != nullptr)) return {0.0f, 0.0f, 0.0f};
  return stb_pfGetRelDistance3D(henSrc, henDst);
}

}  // namespace

// A console command without arguments or result.
#define STB_CONSOLE_COMMAND(name, stub, ...) \
  MD_FUNCTION(void, name, stub, MGF_COMPLETION __VA_OPT__(, ) __VA_ARGS__) MD_END_FUNCTION()

// clang-format off
MD_DECLARATIONS(Core) {
  // The text name is what scripts and the console use, while the stub decides what runs. The
  // caller lays out the frame from the arguments declared here, and the stub reads it by its C++
  // types, so both lists need the same types in the same order; otherwise arguments are read from
  // the wrong offsets. Functions declared with flags 0 are written out in full because
  // STB_CONSOLE_COMMAND always adds MGF_COMPLETION.
  MD_FUNCTION(void, svcStartService, stbStub<&StartService>, 0) MD_ARG(IDENT, idServiceName) MD_END_FUNCTION()
  MD_FUNCTION(void, dbgMakeAccessViolation, stbStub<&MakeAccessViolation>, 0) MD_ARG(SLONG, i) MD_END_FUNCTION()
  MD_FUNCTION(void, dbgMakeStackOverflow, stbStub<&MakeStackOverflow>, 0) MD_ARG(SLONG, i) MD_END_FUNCTION()
  MD_FUNCTION(void, dbgMakeFatalError, stbStub<&MakeFatalError>, 0) MD_ARG(SLONG, i) MD_END_FUNCTION()
  STB_CONSOLE_COMMAND(dbgDumpIDENTs, stbStub<&dbgDumpIDENTs>)
  MD_FUNCTION(void, strReloadTransTables, stbStub<&ReloadTransTables>, MGF_COMPLETION)
    MD_ARG(CString, strCurrentLocale)
  MD_END_FUNCTION()
  MD_FUNCTION(BOOL, memCheckMemory, stbStub<&CheckMemory>, MGF_COMPLETION) MD_END_FUNCTION()

  STB_CONSOLE_COMMAND(mmtDumpDescriptions, stbStub<&mmtDumpDescriptions>)
  STB_CONSOLE_COMMAND(mmtDumpStackTrace, stbStub<&mmtDumpDescriptions>)
  STB_CONSOLE_COMMAND(mmtDumpDataType, stbStub<&mmtDumpDescriptions>)
  STB_CONSOLE_COMMAND(mmtSetTraceBeginAge, stbStub<&mmtDumpDescriptions>)
  STB_CONSOLE_COMMAND(mmtSetTraceEndAge, stbStub<&mmtDumpDescriptions>)
  MD_FUNCTION(void, mmtSetSpecificTraceBeginAge, stbStub<&mmtSetSpecificTraceBeginAge>, MGF_COMPLETION)
    MD_ARG(INDEX, iAge)
  MD_END_FUNCTION()
  MD_FUNCTION(void, mmtSetSpecificTraceEndAge, stbStub<&mmtSetSpecificTraceBeginAge>, MGF_COMPLETION)
    MD_ARG(INDEX, iAge)
  MD_END_FUNCTION()
  MD_FUNCTION(INDEX, mmtGetAllocationAge, stbStub<&mmtGetAllocationAge>, MGF_COMPLETION) MD_END_FUNCTION()
  STB_CONSOLE_COMMAND(mmpSetBeginTraceAge, stbStub<&mmpSetBeginTraceAge>)
  STB_CONSOLE_COMMAND(mmpSetEndTraceAge, stbStub<&mmpSetBeginTraceAge>)
  STB_CONSOLE_COMMAND(mmpDumpDescriptors, stbStub<&mmpSetBeginTraceAge>)
  STB_CONSOLE_COMMAND(mmpDumpStackTrace, stbStub<&mmpSetBeginTraceAge>)
  STB_CONSOLE_COMMAND(mmpDumpTracedDataTypes, stbStub<&mmpSetBeginTraceAge>)

  STB_CONSOLE_COMMAND(resDumpStock, stbStub<&resDumpStock>)
  STB_CONSOLE_COMMAND(resDumpStockCSV, stbStub<&resDumpStockCSV>)
  STB_CONSOLE_COMMAND(resFreeUnusedStock, stbStub<&resFreeUnusedStock>)
  STB_CONSOLE_COMMAND(resFreeUnusedStockTrivial, stbStub<&resFreeUnusedStockTrivial>)
  STB_CONSOLE_COMMAND(resStoreStockState, stbStub<&resStoreStockState>)
  STB_CONSOLE_COMMAND(resDisplayStockDiff, stbStub<&resDisplayStockDiff>)
  STB_CONSOLE_COMMAND(resDumpRefHolderStack, stbStub<&resDumpRefHolderStack>)
  STB_CONSOLE_COMMAND(resFreeUnusedProxies, stbStub<&resFreeUnusedProxies>)
  STB_CONSOLE_COMMAND(resDumpResourceProxies, stbStub<&resDumpResourceProxies>)

  STB_CONSOLE_COMMAND(gfxInfo, stbStub<&CallHook<&stb_pfGfxInfo>>)
  STB_CONSOLE_COMMAND(texInfo, stbStub<&CallHook<&stb_pfTexInfo>>)
  STB_CONSOLE_COMMAND(shaReloadShaders, stbStub<&CallHook<&stb_pfReloadShaders>>)
  STB_CONSOLE_COMMAND(texReloadTextures, stbStub<&ReloadTextures>)
  STB_CONSOLE_COMMAND(prfDumpProfile, stbStub<&prfDumpProfile>)
  STB_CONSOLE_COMMAND(prfFreezeProfiler, stbStub<&FreezeProfiler>)
  STB_CONSOLE_COMMAND(prfUnfreezeProfiler, stbStub<&UnfreezeProfiler>)
  STB_CONSOLE_COMMAND(sfxInfo, stbStub<&CallHook<&stb_pfSfxInfo>>)
  STB_CONSOLE_COMMAND(dbgDumpStates, stbStub<&CallHook<&stb_pfDumpStates>>, "DumpStates")
  STB_CONSOLE_COMMAND(rconDumpConnections, stbStub<&CallHook<&stb_pfDumpConnections>>)
  STB_CONSOLE_COMMAND(netResetNetStats, stbStub<&NetDoNothing>)
  STB_CONSOLE_COMMAND(netDumpMemberStats, stbStub<&NetDoNothing>)
  MD_FUNCTION(INDEX, cliDisconnect, stbStub<&Disconnect>, MGF_COMPLETION, "disconnect") MD_END_FUNCTION()
  STB_CONSOLE_COMMAND(gfuTakeScreenShot, stbStub<&TakeScreenShot>)
  STB_CONSOLE_COMMAND(dbgShowMemUsage, stbStub<&ShowMemUsage>)
  MD_FUNCTION(void, dbgDumpMemoryInfo, stbStub<&DumpMemoryInfo>, MGF_COMPLETION)
    MD_ARG(CString &, szLogFN) MD_ARG(CString &, szDesc)
  MD_END_FUNCTION()
  MD_FUNCTION(BOOL, dbgMarkDataType, stbStub<&MarkDataType>, MGF_COMPLETION)
    MD_ARG(CString &, pszDataTypeName)
  MD_END_FUNCTION()
  MD_FUNCTION(BOOL, dbgUnMarkDataType, stbStub<&UnMarkDataType>, MGF_COMPLETION)
    MD_ARG(CString &, pszDataTypeName)
  MD_END_FUNCTION()
  STB_CONSOLE_COMMAND(dbgClearMarkDataTypes, stbStub<&dbgClearMarkDataTypes>)
  STB_CONSOLE_COMMAND(dbgDumpMarkDataTypes, stbStub<&dbgDumpMarkDataTypes>)
  STB_CONSOLE_COMMAND(dbgDumpReferences, stbStub<&dbgDumpReferences>)
  MD_FUNCTION(void, bmkStartBenchmarking, stbStub<&StartBenchmarking>, MGF_COMPLETION)
    MD_ARG(FLOAT, tmStartIn) MD_ARG(FLOAT, tmDuration)
  MD_END_FUNCTION()
  STB_CONSOLE_COMMAND(bmkStopBenchmarking, stbStub<&bmkStopBenchmarking>)
  STB_CONSOLE_COMMAND(bmkResults, stbStub<&bmkResults>)

  STB_HANDLE_FUNCTION("Handle<CObject>", macGetEventSender, stbStub<&GetEventSender>, 0) MD_END_FUNCTION()
  MD_FUNCTION(void, macStartDemoRecording, stbStub<&StartDemoRecording>, 0)
    MD_ARG(CString, strDemoFilename)
  MD_END_FUNCTION()
  MD_FUNCTION(void, macStopDemoRecording, stbStub<&CallHook<&stb_pfStopDemoRecording>>, 0) MD_END_FUNCTION()
}
// clang-format on

// Functions on engine types register with the engine, which declares them.
// clang-format off
MD_DECLARATIONS(Engine) {
  // Handles are declared as text with the size of a ULONG, and the wrappers take a ULONG, so the
  // two sizes must remain equal. With 4-byte words, macGetDistance finds henSrc 4 bytes and henDst
  // 8 bytes below its result, and checks for a depth of 12 bytes plus the object slot before
  // reading.
  MD_FUNCTION(CString, dbgGetThinker, stbStub<&GetThinker>, MGF_COMPLETION)
    STB_HANDLE_ARG("Handle<CEntity>", henEntity)
  MD_END_FUNCTION()
  MD_FUNCTION(void, dbgDumpEntityState, stbStub<&DumpEntityState>, MGF_COMPLETION)
    STB_HANDLE_ARG("Handle<CEntity>", henEntity)
  MD_END_FUNCTION()
  MD_FUNCTION(FLOAT, macGetDistance, stbStub<&GetDistance>, 0)
    STB_HANDLE_ARG("Handle<CEntity>", henSrc) STB_HANDLE_ARG("Handle<CEntity>", henDst)
  MD_END_FUNCTION()
  MD_FUNCTION(Vector3f, macGetViewAngle, stbStub<&GetViewAngle>, 0)
    STB_HANDLE_ARG("Handle<CEntity>", henWatcher) STB_HANDLE_ARG("Handle<CEntity>", henTarget)
  MD_END_FUNCTION()
  MD_FUNCTION(Vector3f, macGetRelDistance3D, stbStub<&GetRelDistance3D>, 0)
    STB_HANDLE_ARG("Handle<CEntity>", henSrc) STB_HANDLE_ARG("Handle<CEntity>", henDst)
  MD_END_FUNCTION()
}
// clang-format on

// clang-format off
MD_DECLARATIONS(Installer) {
  // The order of the arguments matters most here, since the three strings have the same type and
  // swapping two of them would go unnoticed by the compiler. Each travels as an address in one
  // slot, with strDestinationDirectory deepest in the frame.
  MD_FUNCTION(void, insCreateCopyActionsFromFileList, stbStub<&CreateCopyActionsFromFileList>, 0)
    MD_ARG(CInstallationData *, pid) MD_ARG(CString &, strFileList) MD_ARG(CString &, strSourceDirectory)
    MD_ARG(CString &, strDestinationDirectory)
  MD_END_FUNCTION()
}
// clang-format on
