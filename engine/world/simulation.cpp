/*
 * Advances a simulation's clock and runs what depends on it. Step limits the elapsed time, moves
 * the clock, passes it to the animation code, then lets the world's state manager and the macro
 * interpreters run. The free functions read the clock and step length through the current
 * simulation pointer, which simSetCurrentSimulation changes together with the current world.
 */
#include "engine/world/simulation.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "engine/macro/macro_interpreters.h"
#include "engine/model/anim_time.h"
#include "engine/world/scripting_domain.h"
#include "engine/world/state_manager.h"
#include "engine/world/world.h"

CSimulation *sim_psimCurrent = nullptr;

FLOAT sim_fStepMin = 0.001f;
FLOAT sim_fStepMax = 0.1f;
FLOAT sim_fRealTimeFactor = 1.0f;
BOOL sim_bCheckWorldVersion = 1;
FLOAT sim_fSyncRate = 0.0f;
BOOL sim_bReportMemoryUsage = 0;
BOOL sim_bReportOpenedFiles = 0;

CSimulation::CSimulation(void) {
  sim_cobObjects.SetGrowStep(16);
  sim_pslLoads = static_cast<CSimulationLoads *>(mdCreateObject(mdGetType<CSimulationLoads>()).mp_pvObject);
}

CSimulation::~CSimulation() {
  // A simulation that is not current leaves the current world alone, as that may belong to another
  // one.
  if (sim_psimCurrent == this) {
    wldSetCurrentWorld(nullptr);
    sim_psimCurrent = nullptr;
  }
  mdDeleteObject(mdGetType<CSimulationLoads>(), sim_pslLoads);
  sim_pslLoads = nullptr;
}

void simSetCurrentSimulation(CSimulation *psim) {
  sim_psimCurrent = psim;
  wldSetCurrentWorld(psim != nullptr ? psim->sim_pwoWorld.Get() : nullptr);
}

void CSimulation::Step(FLOAT fRealSeconds) {
  FLOAT fStep = fRealSeconds * sim_fRealTimeFactor;
  if (fStep > sim_fStepMax) fStep = sim_fStepMax;
  // The minimum is applied last, so it wins if the limits ever cross. With the default settings
  // 0.5 seconds become 0.1 and 0 becomes 0.001, so the clock moves even when no real time has
  // passed.
  if (fStep < sim_fStepMin) fStep = sim_fStepMin;
  sim_tmCurrentTime = timAddTime(sim_tmCurrentTime, Time::FromSeconds(fStep));
  sim_fStepLength = fStep;
  anmSetCurrentTime(sim_tmCurrentTime);
  CWorld *pwo = sim_pwoWorld.Get();
  // Without a world, scripting domain or manager only the state machines are skipped; the macro
  // interpreters still run.
  CStateManager *pstm =
      pwo != nullptr && pwo->wo_psdScripting != nullptr ? pwo->wo_psdScripting->sd_pstmStateManager : nullptr;
  if (pstm != nullptr) {
    // The state opcodes reach the manager being stepped as the current one.
    CStateManager *pstmBefore = stmGetCurrentStateManager();
    stmSetCurrentStateManager(pstm);
    pstm->Step(sim_tmCurrentTime);
    stmSetCurrentStateManager(pstmBefore);
  }
  // Macro threads waiting for time or conditions run after the state
  // machines have dispatched this step's events.
  macExecuteInterpreters();
}

Time simGetCurrentTime(void) {
  if (CODEGUARD_FAILS(sim_psimCurrent != nullptr)) return Time(0);
  return sim_psimCurrent->sim_tmCurrentTime;
}

FLOAT simGetTimeStep(void) {
  if (CODEGUARD_FAILS(sim_psimCurrent != nullptr)) return 0.0f;
  return sim_psimCurrent->sim_fStepLength;
}

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CSimulationLoads, 1)
  MD_END_CLASS()
  MD_CLASS(CSimulation, CObject, 1)
  MD_END_CLASS()

  MD_VARIABLE(FLOAT, sim_fStepMin, 0)
  MD_VARIABLE(FLOAT, sim_fStepMax, 0)
  MD_VARIABLE(FLOAT, sim_fRealTimeFactor, 0)
  MD_VARIABLE(BOOL, sim_bCheckWorldVersion, 0)
  MD_VARIABLE(FLOAT, sim_fSyncRate, 0)
  MD_VARIABLE(BOOL, sim_bReportMemoryUsage, 0)
  MD_VARIABLE(BOOL, sim_bReportOpenedFiles, 0)
}
