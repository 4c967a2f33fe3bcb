#pragma once
// The per-world set of physical bodies: every body of the world, the awake
// ones, the queue that solver workers take bodies from, and the joints that
// broke.

#include "core/containers/dynamic_container.h"
#include "core/containers/static_stack_array.h"
#include "core/math/quaternion.h"
#include "core/threads/mutex.h"
#include "core/types.h"

class CBody;
class CJoint;

class CPhysicsDomain {
public:
  CDynamicContainer<CBody> pd_cboBodies;        // every body of the world
  CDynamicContainer<CBody> pd_cboActiveBodies;  // the awake bodies
  CStaticStackArray<CBody *> pd_apboWorkQueue;  // still to be stepped in this step
  CMutex pd_mxSolver;                           // the queue, the joints' closed marks, gathering
  CStaticStackArray<CJoint *> pd_apjoBrokenJoints;
  CMutex pd_mxBrokenJoints;

  CPhysicsDomain(void);
  ~CPhysicsDomain();
  CPhysicsDomain(const CPhysicsDomain &) = delete;
  CPhysicsDomain &operator=(const CPhysicsDomain &) = delete;

  // Adds the body unless it is listed already.
  void AddBody(CBody *pbo);
  // Removes the body if it is listed.
  void RemoveBody(CBody *pbo);
  BOOL IsActiveBody(const CBody *pbo) const;
  // The caller knows that the body is not listed yet.
  void AddActiveBody(CBody *pbo);
  // The caller knows that the body is listed; the last entry takes its slot.
  void RemoveActiveBody(CBody *pbo);
  // Called when a body's placement is propagated.
  void OnBodyPropagated(CBody *pbo, const QuatVect &qvOld, const QuatVect &qvNew);
  // Lists a joint whose constraint force exceeded its break force.
  void AddBrokenJoint(CJoint *pjo);

  // Gathers clusters from the work queue and solves them until the queue is
  // empty; any number of workers may run it at once, each with its own
  // index.
  void SolveClusters(INDEX iWorker);
  // Solves one cluster with the worker's solver state (indices 0 to 15).
  void StepCluster(INDEX iWorker, CStaticStackArray<CBody *> &apboBodies, CStaticStackArray<CJoint *> &apjoJoints);
};

// The physics domain of the current world, or null without a world.
CPhysicsDomain *phyGetCurrentDomain(void);
