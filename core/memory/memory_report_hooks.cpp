// The console's binding stubs reach the diagnostics through their hooks; the
// diagnostics are always part of the core, so the hooks are filled as soon as
// the program starts.

#include "core/memory/memory_report.h"
#include "core/meta/binding_stub_hooks.h"

namespace {
void DumpMemoryInfo(const char *strLogFileName, const char *strDescription) {
  dbgDumpMemoryInfo(strLogFileName, strDescription);
}
BOOL MarkDataType(const char *strPattern) { return dbgMarkDataType(strPattern); }
BOOL UnMarkDataType(const char *strPattern) { return dbgUnMarkDataType(strPattern); }

struct DiagnosticHooks {
  DiagnosticHooks(void) {
    stb_pfDumpMemoryInfo = &DumpMemoryInfo;
    stb_pfMarkDataType = &MarkDataType;
    stb_pfUnMarkDataType = &UnMarkDataType;
    stb_pfClearMarkDataTypes = &dbgClearMarkDataTypes;
    stb_pfDumpMarkDataTypes = &dbgDumpMarkDataTypes;
    stb_pfDumpReferences = &dbgDumpReferences;
    stb_pfStoreStockState = &resStoreStockState;
    stb_pfDisplayStockDiff = &resDisplayStockDiff;
  }
};
const DiagnosticHooks dbg_dhHooks;
}  // namespace
