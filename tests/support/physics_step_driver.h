#pragma once
// Drives the physics of a world the way a game loop would: a current,
// stepping simulation of the world, and per step the awake bodies queued
// once, the task pool pointed at the world's domain and up to
// phy_iMaxThreads workers (indices from 0) run until the queue is empty: the
// stepping thread is worker 0, the pool's threads are workers 1 and up and
// are waited for through their done events.

#include "core/types.h"

class CSimulation;
class CWorld;

class CPhysicsStepDriver {
public:
  // Makes a simulation of the world current. The task pool of the running
  // service is used; without one the driver makes its own and removes it at
  // the end.
  CPhysicsStepDriver(CWorld *pwo, FLOAT fStep);
  ~CPhysicsStepDriver();
  CPhysicsStepDriver(const CPhysicsStepDriver &) = delete;
  CPhysicsStepDriver &operator=(const CPhysicsStepDriver &) = delete;

  // Advances the simulation clock by one step and solves the world's physics.
  void Step(void);
  // Steps until at least that much simulated time has passed.
  void Run(FLOAT fSeconds);
  FLOAT StepLength(void) const { return psd_fStep; }
  CSimulation *Simulation(void) const { return psd_psim; }

private:
  CSimulation *psd_psim;
  FLOAT psd_fStep;
  BOOL psd_bOwnPool;
};
