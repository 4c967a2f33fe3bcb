// The script compiler against Lua 5.4's compiler on equivalent generated
// programs of about 20,000 lines: functions with loops, arithmetic and calls,
// and classes with members and functions. Lua compiles its text in this
// process (luaL_loadbuffer, the work of "luac -p"), without running it. A
// third benchmark reads the compiled module back from its file's bytes.

#include <lua.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

#include "bench/support/ratio_reporter.h"
#include "core/files/stream.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/type_linking.h"
#include "engine/script/compiler/compile_driver.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/compiler/script_compiler.h"
#include "engine/script/script_module.h"
#include "engine/script/script_vm.h"
#include "tests/support/script_shapes.h"

namespace {
// Two generators produce script and Lua programs of matching size, and each reports its line count
// so that speeds can be given in lines per second. The script text goes through a temporary file
// that both script benchmarks share, while Lua compiles straight from memory. CompileModule does
// the work timed by the first benchmark and prepares the bytes that the second one reads back. The
// engine must be started before either script benchmark touches a module, which StartCompiler sees
// to.
constexpr int CT_FUNCTIONS = 2000;  // ten lines each
// Indexes 0, 20, ... 1980 also get a class of five lines: 2000 x 10 + 100 x 5 = 20,500 lines in
// each language.
constexpr int CT_CLASS_EVERY = 20;

std::string ScriptSource(int &ctLines) {
  std::string str;
  ctLines = 0;
  for (int i = 0; i < CT_FUNCTIONS; i++) {
    str += GameShapedFunction("BcF", i);
    ctLines += 10;
    if (i % CT_CLASS_EVERY == 0) {
      const std::string strClass = "CBc" + std::to_string(i);
      str += "ver(1) class " + strClass +
             " {\n"
             "  var SLONG c_a;\n"
             "  var FLOAT c_b;\n"
             "  function SLONG Get(SLONG n) { return c_a + n; }\n"
             "};\n";
      ctLines += 5;
    }
  }
  return str;
}

std::string LuaSource(int &ctLines) {
  std::string str;
  ctLines = 0;
  for (int i = 0; i < CT_FUNCTIONS; i++) {
    const std::string strName = "f" + std::to_string(i);
    // Each function calls the one before it, as f7 calls f6(b, a - 1); f0 has none before it and
    // adds 0.
    const std::string strPrevious = i > 0 ? "f" + std::to_string(i - 1) + "(b, a - 1)" : "0";
    str += "function " + strName +
           "(a, b)\n"
           "  local s = 0\n"
           "  for i = 0, a - 1 do\n"
           "    s = s + i * b - (i % 7)\n"
           "    if s > 1000 then s = s - 1000 end\n"
           "  end\n"
           "  if a <= 0 then return s end\n"
           "  local t = " +
           strPrevious +
           "\n"
           "  return s + t\n"
           "end\n";
    ctLines += 10;
    if (i % CT_CLASS_EVERY == 0) {
      const std::string strClass = "C" + std::to_string(i);
      str += strClass +
             " = { c_a = 0,\n"
             "  c_b = 0.0 }\n"
             "function " +
             strClass +
             ":Get(n)\n"
             "  return self.c_a + n end\n"
             "\n";
      // The blank line after the method is counted, which keeps the total equal to the script's.
      ctLines += 5;
    }
  }
  return str;
}

// The engine's types and a started compiler, once.
void StartCompiler(void) {
  // Both script benchmarks call this, and the second call must not register the types again.
  static bool _bStarted = false;
  if (_bStarted) return;
  _bStarted = true;
  mdRegisterBuiltInTypes();
  mdProcessModuleDeclarations("Core");
  mdProcessModuleDeclarations("Engine");
  mdUpdateDataTypes();
  vmGetScriptVM();
  vmInitStack();
  sccStartCompilerService();
  sccRefreshBasicTypes();
}

// The generated source, written once to a temporary file of this process's
// own, so that two runs at once never read each other's half-written file.
struct GeneratedSource {
  std::string gs_strPath;
  int gs_ctLines = 0;
  GeneratedSource(void) {
    gs_strPath = (std::filesystem::temp_directory_path() /
                  ("quorvel_bench_script_compiler_" + std::to_string(getpid()) + ".ssc"))
                     .string();
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the compiler opens it. The same statement fills in gs_ctLines.
    std::ofstream(gs_strPath, std::ios::binary) << ScriptSource(gs_ctLines);
  }
  ~GeneratedSource(void) {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove(gs_strPath, ec);
  }
};

// The first call writes the file; the static object removes it when the process exits, so the
// returned reference holds for all benchmarks.
const std::string &SourcePath(int &ctLines) {
  static GeneratedSource _gs;
  ctLines = _gs.gs_ctLines;
  return _gs.gs_strPath;
}

// The caller owns the module and deletes it, also when compiling failed, which is only reported on
// stderr.
CScriptModule *CompileModule(const std::string &strPath) {
  CScriptModule *pscm = new (nullptr) CScriptModule();
  pscm->AddSourceFile(CString(("$" + strPath).c_str()));
  // The current module is a global; it is put back after the compile so that it does not keep
  // pointing at a module the caller will delete.
  CScriptModule *pscmSaved = _vm_pscmCurrent;
  if (!sccCompileModule(pscm)) std::fprintf(stderr, "the generated module did not compile\n");
  _vm_pscmCurrent = pscmSaved;
  return pscm;
}

void CompilerModule(benchmark::State &state) {
  StartCompiler();
  int ctLines = 0;
  const std::string &strPath = SourcePath(ctLines);
  // The timing includes creating and deleting the module, and one is gone before the next is
  // compiled.
  for (auto _ : state) delete CompileModule(strPath);
  // The counter holds all lines compiled over all iterations; kIsRate divides that by the measured
  // time.
  state.counters["lines/s"] =
      benchmark::Counter(double(ctLines) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(CompilerModule)->Unit(benchmark::kMillisecond);

void CompilerReadCompiled(benchmark::State &state) {
  StartCompiler();
  int ctLines = 0;
  const std::string &strPath = SourcePath(ctLines);
  // The compiled module's bytes, written once; its classes leave the
  // registry with it so that each read registers them afresh.
  std::string strBytes;
  {
    CScriptModule *pscm = CompileModule(strPath);
    CStream strm;
    strm.OpenMemory();
    pscm->WriteBinary(strm);
    strBytes.resize(size_t(strm.GetSize()));
    // Writing left the position at the end, so the stream is rewound before its bytes are copied
    // out.
    strm.SetPos(0);
    strm.Read(strBytes.data(), SLONG(strBytes.size()));
    delete pscm;
  }
  for (auto _ : state) {
    CScriptModule *pscm = new (nullptr) CScriptModule();
    pscm->AddSourceFile(CString(("$" + strPath).c_str()));
    // Every iteration fills a new memory stream, so copying the bytes in is part of the measured
    // time.
    CStream strm;
    strm.OpenMemory();
    strm.Write(strBytes.data(), SLONG(strBytes.size()));
    strm.SetPos(0);
    if (!pscm->ReadBinary(strm)) std::fprintf(stderr, "the compiled module was refused\n");
    delete pscm;
  }
  state.counters["lines/s"] =
      benchmark::Counter(double(ctLines) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(CompilerReadCompiled)->Unit(benchmark::kMillisecond);

void LuaCompile(benchmark::State &state) {
  int ctLines = 0;
  const std::string strSource = LuaSource(ctLines);
  // One Lua state serves all iterations; creating and closing it is not timed.
  lua_State *pls = luaL_newstate();
  for (auto _ : state) {
    if (luaL_loadbuffer(pls, strSource.data(), strSource.size(), "bench") != LUA_OK) {
      std::fprintf(stderr, "lua: %s\n", lua_tostring(pls, -1));
    }
    // luaL_loadbuffer leaves one value on the stack either way, the compiled chunk or the error
    // message. Popping it keeps the stack from growing with each iteration.
    lua_pop(pls, 1);
  }
  lua_close(pls);
  state.counters["lines/s"] =
      benchmark::Counter(double(ctLines) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(LuaCompile)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"CompilerModule", "LuaCompile"}, {"CompilerReadCompiled", "CompilerModule"}});
}
