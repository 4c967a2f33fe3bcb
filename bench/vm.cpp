// The script machine against Lua 5.4 on the same programs: a loop summing
// 10^7 numbers, a pass over an array of 1000 numbers that fills it and sums
// it, and the recursive Fibonacci function of 30 (calls, frames and
// returns). Each program runs as one call from native code.

#include <lua.hpp>

#include <vector>

#include "bench/support/ratio_reporter.h"
#include "core/meta/types/meta_global.h"
#include "tests/support/script_writer.h"

using namespace ScriptWriter;

namespace {
constexpr SLONG CT_LOOP = 10000000;
constexpr SLONG CT_ARRAY = 1000;
constexpr SLONG FIB_N = 30;

// Locals of the machine's programs.
constexpr SLONG L_SUM = 0, L_I = 4, L_N = 8, L_T = 12, L_BASE = 16, L_ELEMENT = 24;

// s = 0; for (i = 0; i < n; i++) s += i;
SLONG WriteLoopSum(CWriter &w) {
  const Operand opZero = w.Constant(ULONG(0));
  const Operand opOne = w.Constant(ULONG(1));
  const SLONG slStart = w.Emit(OP_MOV_L2L, {Frame(L_SUM), opZero});
  w.Emit(OP_MOV_L2L, {Frame(L_I), opZero});
  const SLONG slLoop = w.Position();
  w.Emit(OP_INC_L, {Frame(L_SUM), Frame(L_I)});
  w.Emit(OP_INC_L, {Frame(L_I), opOne});
  w.Emit(OP_CMP_LT_L, {Frame(L_T), Frame(L_I), Frame(L_N)});
  w.Place(w.Branch(OP_BRA_EQ, {Frame(L_T)}), slLoop);
  w.Emit(OP_END, {});
  return slStart;
}

// for (i = 0; i < n; i++) a[i] = i;  s = 0; for (i = 0; i < n; i++) s += a[i];
SLONG WriteArrayPass(CWriter &w) {
  const Operand opZero = w.Constant(ULONG(0));
  const Operand opOne = w.Constant(ULONG(1));
  const Operand opSize = w.Constant(ULONG(4));
  const SLONG slStart = w.Emit(OP_MOV_L2L, {Frame(L_I), opZero});
  const SLONG slFill = w.Position();
  w.Emit(OP_ARRAY, {Frame(L_ELEMENT), Frame(L_I), opSize, Frame(L_BASE)});
  w.Emit(OP_MOV_L2L, {PointerSlot(L_ELEMENT), Frame(L_I)});
  w.Emit(OP_INC_L, {Frame(L_I), opOne});
  w.Emit(OP_CMP_LT_L, {Frame(L_T), Frame(L_I), Frame(L_N)});
  w.Place(w.Branch(OP_BRA_EQ, {Frame(L_T)}), slFill);
  w.Emit(OP_MOV_L2L, {Frame(L_I), opZero});
  w.Emit(OP_MOV_L2L, {Frame(L_SUM), opZero});
  const SLONG slSum = w.Position();
  w.Emit(OP_ARRAY, {Frame(L_ELEMENT), Frame(L_I), opSize, Frame(L_BASE)});
  w.Emit(OP_INC_L, {Frame(L_SUM), PointerSlot(L_ELEMENT)});
  w.Emit(OP_INC_L, {Frame(L_I), opOne});
  w.Emit(OP_CMP_LT_L, {Frame(L_T), Frame(L_I), Frame(L_N)});
  w.Place(w.Branch(OP_BRA_EQ, {Frame(L_T)}), slSum);
  w.Emit(OP_END, {});
  return slStart;
}

// fib(n) = n < 2 ? n : fib(n - 1) + fib(n - 2), a script function of the
// module called as the compiler calls one: the argument, then the result
// slot, pushed by the caller, which drops both after reading the result.
// Returns the position of the caller's code, which leaves fib(n) in L_SUM.
SLONG WriteFibonacci(CWriter &w, CScriptModule &scm) {
  constexpr SLONG F_COND = 0, F_FIRST = 4, F_ARG = 8, F_LOCALS = 16;
  constexpr SLONG F_PUSHED_RESULT = F_LOCALS + 4;
  constexpr SLONG ARG = -3 * VM_SLOT_SIZE - 8, RESULT = -3 * VM_SLOT_SIZE - 4;
  const Operand opOne = w.Constant(ULONG(1));
  const Operand opTwo = w.Constant(ULONG(2));
  const Operand opZero = w.Constant(ULONG(0));
  const Operand opFunction = w.Constant(ULONG(0));
  const Operand opArguments = w.Constant(UWORD(8));
  const SLONG slFunction = w.Emit(OP_CALL_ENTER, {w.Constant(F_LOCALS), w.Constant(SLONG(-1))});
  w.Emit(OP_CMP_LT_L, {Frame(F_COND), Frame(ARG), opTwo});
  const CWriter::Label lBase = w.Branch(OP_BRA_EQ, {Frame(F_COND)});
  w.Emit(OP_SUB_L, {Frame(F_ARG), Frame(ARG), opOne});
  w.Emit(OP_PUSH_L, {Frame(F_ARG)});
  w.Emit(OP_PUSH_L, {opZero});
  w.Emit(OP_CALL, {Frame(0), opFunction});
  w.Emit(OP_MOV_L2L, {Frame(F_FIRST), Frame(F_PUSHED_RESULT)});
  w.Emit(OP_CALL_EXIT, {opArguments});
  w.Emit(OP_SUB_L, {Frame(F_ARG), Frame(ARG), opTwo});
  w.Emit(OP_PUSH_L, {Frame(F_ARG)});
  w.Emit(OP_PUSH_L, {opZero});
  w.Emit(OP_CALL, {Frame(0), opFunction});
  w.Emit(OP_ADD_L, {Frame(RESULT), Frame(F_FIRST), Frame(F_PUSHED_RESULT)});
  w.Emit(OP_CALL_EXIT, {opArguments});
  w.Emit(OP_RET, {});
  w.Place(lBase);
  w.Emit(OP_MOV_L2L, {Frame(RESULT), Frame(ARG)});
  w.Emit(OP_RET, {});
  scm.AddFunction(new CMetaGlobal("fib", nullptr, slFunction, CDataTypeRef(), &scm, MGF_SCRIPT, nullptr));
  // The caller, whose frame holds 64 bytes of locals.
  const SLONG slStart = w.Emit(OP_PUSH_L, {Frame(L_N)});
  w.Emit(OP_PUSH_L, {opZero});
  w.Emit(OP_CALL, {Frame(0), opFunction});
  w.Emit(OP_MOV_L2L, {Frame(L_SUM), Frame(64 + 4)});
  w.Emit(OP_CALL_EXIT, {opArguments});
  w.Emit(OP_END, {});
  return slStart;
}

// Runs a program with n and the array's address in its frame; the sum.
ULONG RunMachine(CScriptModule &scm, SLONG slStart, SLONG ctN, ULONG *pulArray) {
  vmGetScriptVM();
  _vm_slSP = 0;
  _vm_slFP = 0;
  vmPushZeros(64);
  vmSetAt(L_N, ctN);
  vmSetAt<void *>(L_BASE, pulArray);
  RunAt(scm, slStart);
  return vmGetAt<ULONG>(L_SUM);
}

void MachineLoopSum(benchmark::State &state) {
  CScriptModule scm;
  CWriter w(scm);
  const SLONG slStart = WriteLoopSum(w);
  for (auto _ : state) benchmark::DoNotOptimize(RunMachine(scm, slStart, CT_LOOP, nullptr));
  state.counters["ns/iteration"] = benchmark::Counter(double(CT_LOOP) * double(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MachineLoopSum)->Unit(benchmark::kMillisecond);

void MachineArrayPass(benchmark::State &state) {
  CScriptModule scm;
  CWriter w(scm);
  const SLONG slStart = WriteArrayPass(w);
  std::vector<ULONG> aul(CT_ARRAY);
  for (auto _ : state) benchmark::DoNotOptimize(RunMachine(scm, slStart, CT_ARRAY, aul.data()));
  state.counters["ns/element"] = benchmark::Counter(double(CT_ARRAY) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MachineArrayPass)->Unit(benchmark::kMicrosecond);

void MachineFibonacci(benchmark::State &state) {
  CScriptModule scm;
  CWriter w(scm);
  const SLONG slStart = WriteFibonacci(w, scm);
  ULONG ulResult = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ulResult = RunMachine(scm, slStart, FIB_N, nullptr));
  state.counters["fib"] = double(ulResult);
}
BENCHMARK(MachineFibonacci)->Unit(benchmark::kMillisecond);

// A Lua function compiled once and called with n.
class CLuaProgram {
public:
  lua_State *lp_pls;
  explicit CLuaProgram(const char *strSource) : lp_pls(luaL_newstate()) {
    luaL_openlibs(lp_pls);
    if (luaL_loadstring(lp_pls, strSource) != LUA_OK || lua_pcall(lp_pls, 0, 1, 0) != LUA_OK) {
      std::fprintf(stderr, "lua: %s\n", lua_tostring(lp_pls, -1));
    }
    lua_setglobal(lp_pls, "program");
  }
  ~CLuaProgram(void) { lua_close(lp_pls); }
  lua_Integer Call(lua_Integer n) {
    lua_getglobal(lp_pls, "program");
    lua_pushinteger(lp_pls, n);
    lua_call(lp_pls, 1, 1);
    const lua_Integer i = lua_tointeger(lp_pls, -1);
    lua_pop(lp_pls, 1);
    return i;
  }
};

void LuaLoopSum(benchmark::State &state) {
  CLuaProgram lp("return function(n) local s = 0 for i = 0, n - 1 do s = s + i end return s end");
  for (auto _ : state) benchmark::DoNotOptimize(lp.Call(CT_LOOP));
  state.counters["ns/iteration"] = benchmark::Counter(double(CT_LOOP) * double(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(LuaLoopSum)->Unit(benchmark::kMillisecond);

void LuaArrayPass(benchmark::State &state) {
  CLuaProgram lp(
      "local a = {} return function(n) for i = 1, n do a[i] = i - 1 end local s = 0 for i = 1, n do s = s + a[i] end "
      "return s end");
  for (auto _ : state) benchmark::DoNotOptimize(lp.Call(CT_ARRAY));
  state.counters["ns/element"] = benchmark::Counter(double(CT_ARRAY) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(LuaArrayPass)->Unit(benchmark::kMicrosecond);
void LuaFibonacci(benchmark::State &state) {
  CLuaProgram lp("local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end return fib");
  lua_Integer iResult = 0;
  for (auto _ : state) benchmark::DoNotOptimize(iResult = lp.Call(FIB_N));
  state.counters["fib"] = double(iResult);
}
BENCHMARK(LuaFibonacci)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv) {
  return bench::RunWithRatios(
      argc, argv,
      {{"MachineLoopSum", "LuaLoopSum"}, {"MachineArrayPass", "LuaArrayPass"}, {"MachineFibonacci", "LuaFibonacci"}});
}
