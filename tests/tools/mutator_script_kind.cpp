#include "tests/tools/mutator_script_kind.h"

#include <cstdio>
#include <cstdlib>

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/meta/script/script_stack.h"
#include "engine/script/compiled_files.h"
#include "engine/script/compiler/compile_driver.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/compiler/script_compiler.h"
#include "engine/script/script_module.h"
#include "engine/script/script_vm.h"
#include "tests/support/script_sample_module.h"
#include "tests/support/temp_tree.h"

namespace {
// The source lives as long as the process: every read names it.
const CTempTree &SourceTree(void) {
  static CTempTree *_ptt = new CTempTree;
  return *_ptt;
}

CString SourceName(void) { return CString(("$" + SourceTree().Path("Mutant.ssc")).c_str()); }

// Reads into (and writes from) a module that becomes the machine's current
// one for the while, as the modules of the program are.
class CModuleTurn {
public:
  CScriptModule mt_scm;
  CScriptModule *mt_pscmBefore = _vm_pscmCurrent;
  CModuleTurn(void) {
    mt_scm.AddSourceFile(SourceName());
    _vm_pscmCurrent = &mt_scm;
  }
  ~CModuleTurn(void) {
    scrRemoveCompiledFiles(&mt_scm);
    _vm_pscmCurrent = mt_pscmBefore;
  }
};
}  // namespace

std::string msCompiledModule(void) {
  static bool _bStarted = false;
  if (!_bStarted) {
    _bStarted = true;
    vmInitStack();
    sccStartCompilerService();
    sccRefreshBasicTypes();
    vmGetScriptVM()->ResetConsoleModule();
    SourceTree().WriteFile("Mutant.ssc", SCRIPT_SAMPLE_MODULE);
  }
  CModuleTurn mt;
  // A seed that does not compile would make every damaged copy a refusal.
  if (!sccCompileModule(&mt.mt_scm)) {
    std::fputs("resource_mutator: the script seed does not compile\n", stderr);
    std::abort();
  }
  CStream strm;
  strm.OpenMemory();
  mt.mt_scm.WriteBinary(strm);
  std::string str(size_t(strm.GetSize()), '\0');
  strm.SetPos(0);
  if (!str.empty()) strm.Read(str.data(), SLONG(str.size()));
  return str;
}

bool msReadAndRelease(const std::string &strBytes) {
  CModuleTurn mt;
  CStream strm;
  strm.OpenMemory();
  if (!strBytes.empty()) strm.Write(strBytes.data(), SLONG(strBytes.size()));
  strm.SetPos(0);
  try {
    return mt.mt_scm.ReadBinary(strm) != FALSE;
  } catch (const QuorvelEngine::CException &) {
    return false;
  }
}
