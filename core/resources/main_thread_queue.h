#pragma once
// Work for a resource that must run on the main thread (uploading a loaded
// texture, deleting what a read left unused), handed over from the loader
// thread. One entry per resource (a null resource has one too); its tasks run
// from the last posted to the first. The queue's mutex is taken after the
// stock mutex.

#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/types.h"

class CResource;

class CResourceTask : public CObject {
public:
  MD_DECLARE_TYPE()
  // Runs on the main thread with the resource it was posted for.
  virtual void Execute(CResource *pres) = 0;
};

// TRUE on the main thread, and on every thread while the threading service
// does not run (there is no other thread to hand work to then).
BOOL resIsMainThread(void);

// On the main thread runs the task at once and deletes it; elsewhere queues
// it for the resource and flags the resource (RSF_RESOLVE) so that its users
// resolve it.
void resPostToMainThread(CResource *pres, CResourceTask *ptask);
// Runs and deletes every queued task; returns how many ran. The queue is
// taken out under its mutex and run with the mutex released, so that a task
// may wait for a load that posts to the queue.
INDEX resRunMainThreadQueue(void);
// Deletes the queued tasks of one resource without running them; returns how
// many were dropped.
INDEX resDropMainThreadTasks(CResource *pres);
// The tasks queued for the old resource (its first entry) run with the new
// one; neither resource's flag changes.
void resRetargetMainThreadTasks(CResource *presOld, CResource *presNew);
// Tasks queued and not yet run.
INDEX resCountMainThreadTasks(void);
