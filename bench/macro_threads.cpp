// 10,000 macro threads against 10,000 Lua 5.4 coroutines doing the same: all
// waiting for one object's event, the cost of one delivery that runs each
// once and leaves it waiting again; all in a timed wait that does not pass
// yet, the cost of one interpreter step that tests each.

#include <lua.hpp>

#include "bench/support/ratio_reporter.h"
#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/type_linking.h"
#include "engine/core/engine_metadata.h"
#include "engine/macro/macro_context.h"
#include "engine/macro/macro_domain.h"
#include "engine/macro/macro_interpreter.h"
#include "engine/macro/macro_interpreters.h"
#include "engine/macro/macro_program.h"
#include "engine/world/simulation.h"
#include "engine/world/world.h"

namespace {
constexpr INDEX CT_THREADS = 10000;

// The object that sends the event.
class CBenchSender : public CObject {
public:
  CDataType *mdGetDataType(void) const override { return mdGetType<CObject>(); }
};

// A world and a simulation, and an interpreter with CT_THREADS threads
// running the program's Main, which loops around the wait.
class CMacroBench {
public:
  Ptr<CWorld> mb_pwo;
  CSimulation *mb_psim;
  CMacroInterpreter *mb_pmi;
  Ptr<CMacroProgram> mb_pmp;
  CObject *mb_pobSender;

  explicit CMacroBench(const char *strWait) {
    static const bool bRegistered = [] {
      mdRegisterBuiltInTypes();
      mdRegisterCoreMetadata();
      mdRegisterEngineMetadata();
      mdUpdateDataTypes();
      return true;
    }();
    (void)bRegistered;
    mb_pwo = new (mdGetType<CWorld>()) CWorld;
    mb_psim = new (mdGetType<CSimulation>()) CSimulation;
    mb_psim->sim_pwoWorld = mb_pwo;
    simSetCurrentSimulation(mb_psim);
    mb_pobSender = new (mdGetType<CObject>()) CBenchSender;
    mb_pmp = new (mdGetType<CMacroProgram>()) CMacroProgram;
    // The wait stands between two statements, so that it is entered and
    // left (its waits registered and withdrawn) on every round.
    mb_pmp->ParseText(
        (std::string("Macro Main ?\n{\n  for (?; True; ?) {\n    x=1\n    Wait (") + strWait + ")\n    y=2\n  }\n}\n")
            .c_str());
    mb_pmi = new (mdGetType<CMacroInterpreter>()) CMacroInterpreter;
    mb_pmi->mi_pmii->SetGlobalVariable(IDENT::FromText("door"),
                                       CVariant::FromHandle(CMetaHandle(mb_pobSender, mdGetType<CObject>())));
    for (INDEX i = 0; i < CT_THREADS; i++) mb_pmi->mi_pmii->StartMacro(mb_pmp, IDENT::FromText("Main"), CVariant());
    macExecuteInterpreters();  // every thread reaches its wait
  }
  ~CMacroBench(void) {
    memDeleteObject(mb_pmi);
    mb_pmp = nullptr;
    simSetCurrentSimulation(nullptr);
    memDeleteObject(mb_psim);
    mb_pwo = nullptr;
    memDeleteObject(mb_pobSender);
  }
};

void MacroDelivery(benchmark::State &state) {
  CMacroBench mb("event(door.Ping)");
  const IDENT idPing = IDENT::FromText("Ping");
  for (auto _ : state) macDeliverEvent(mb.mb_pobSender, idPing);
}
BENCHMARK(MacroDelivery)->Unit(benchmark::kMillisecond);

void MacroStep(benchmark::State &state) {
  CMacroBench mb("1000 sec");
  for (auto _ : state) macExecuteInterpreters();
}
BENCHMARK(MacroStep)->Unit(benchmark::kMillisecond);

// CT_THREADS coroutines made by the script, resumed by deliver() or step().
class CLuaThreads {
public:
  lua_State *lt_pls;
  explicit CLuaThreads(const char *strBody) {
    lt_pls = luaL_newstate();
    luaL_openlibs(lt_pls);
    const std::string strScript = std::string(
                                      "now = 0\n"
                                      "threads = {}\n"
                                      "for i = 1, ") +
                                  std::to_string(CT_THREADS) +
                                  " do\n"
                                  "  threads[i] = coroutine.create(function()\n" +
                                  strBody +
                                  "  end)\n"
                                  "  coroutine.resume(threads[i])\n"
                                  "end\n"
                                  "function resume_all()\n"
                                  "  for i = 1, #threads do coroutine.resume(threads[i]) end\n"
                                  "end\n";
    luaL_dostring(lt_pls, strScript.c_str());
  }
  ~CLuaThreads(void) { lua_close(lt_pls); }
  void ResumeAll(void) {
    lua_getglobal(lt_pls, "resume_all");
    lua_call(lt_pls, 0, 0);
  }
};

void LuaDelivery(benchmark::State &state) {
  // Each waits for the event and goes round to wait again.
  CLuaThreads lt("    while true do\n      local event = coroutine.yield()\n    end\n");
  for (auto _ : state) lt.ResumeAll();
}
BENCHMARK(LuaDelivery)->Unit(benchmark::kMillisecond);

void LuaStep(benchmark::State &state) {
  // Each tests whether its period has passed, which it has not.
  CLuaThreads lt(
      "    local start = now\n"
      "    while true do\n"
      "      if now - start > 1000 then start = now end\n"
      "      coroutine.yield()\n"
      "    end\n");
  for (auto _ : state) lt.ResumeAll();
}
BENCHMARK(LuaStep)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv) {
  return bench::RunWithRatios(argc, argv, {{"MacroDelivery", "LuaDelivery"}, {"MacroStep", "LuaStep"}});
}
