#pragma once
// The running simulation of a world, the clock that physics and scripts read,
// and the step that advances it.

#include "core/containers/dynamic_container.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/objects/ptr.h"
#include "core/strings/string.h"
#include "core/time/time.h"

class CWorld;

// What the resource loader keeps for a simulation's background loads.
class CSimulationLoads {
public:
  CDynamicContainer<CObject> sl_cobPending;
};

class CSimulation : public CObject {
public:
  MD_DECLARE_TYPE()
  Ptr<CWorld> sim_pwoWorld;
  CString sim_strWorldName;
  CString sim_strSessionName;
  Time sim_tmStartTime;
  Time sim_tmCurrentTime;  // the current simulation time
  Time sim_tmLastStepTime;
  Time sim_tmRealTime;
  FLOAT sim_fStepLength = 0.0f;  // seconds
  FLOAT sim_fStepRemainder = 0.0f;
  FLOAT sim_fTimeFactor = 0.0f;
  INDEX sim_ctSteps = 1;
  INDEX sim_ctFrames = 0;
  Ptr<CSmartObject> sim_psoProject;
  CDynamicContainer<CObject> sim_cobObjects;
  INDEX sim_iReserved0 = 0;
  INDEX sim_iReserved1 = 0;
  CSimulationLoads *sim_pslLoads = nullptr;  // owned

  CSimulation(void);
  // The current simulation clears the current world and itself.
  ~CSimulation() override;

  // Advances the clock by the real seconds scaled by sim_fRealTimeFactor and
  // clamped to [sim_fStepMin, sim_fStepMax]; then the animation clock, the
  // macro interpreters and the scripts of the world's state manager follow.
  void Step(FLOAT fRealSeconds);
  CSimulation(const CSimulation &) = delete;
  CSimulation &operator=(const CSimulation &) = delete;
};

// The current simulation: a plain pointer, null when none.
extern CSimulation *sim_psimCurrent;
// Makes the simulation current (null: none), and its world the current world.
void simSetCurrentSimulation(CSimulation *psim);

// The current simulation time; without a simulation a code-guard report and
// time zero.
Time simGetCurrentTime(void);
// The current step length in seconds; without a simulation a code-guard
// report and 0.
FLOAT simGetTimeStep(void);

extern FLOAT sim_fStepMin;
extern FLOAT sim_fStepMax;
extern FLOAT sim_fRealTimeFactor;
extern BOOL sim_bCheckWorldVersion;
extern FLOAT sim_fSyncRate;
extern BOOL sim_bReportMemoryUsage;
extern BOOL sim_bReportOpenedFiles;
