#pragma once
// Worker threads of the engine are created only here: thrCreateThread starts a
// thread for an object and keeps its record in the global thread list. The
// threading service brackets the life of all threads.

#include "core/threads/thread_record.h"

// Runs on the new thread with the thread's object.
typedef void (*ThrWorkerProcedure)(void *pvObject);

// Starts an operating-system thread running the procedure with the object and
// keeps its record in the thread list until the procedure returns. The thread
// counts as active from its creation. When the system cannot start a thread,
// throws and keeps no record.
CThreadRecord *thrCreateThread(void *pvObject, ThrWorkerProcedure pfProcedure);
// Number of started threads whose procedure has not returned yet.
INDEX thrGetThreadCount(void);
// The record of the calling thread; null for a thread not started here.
CThreadRecord *thrGetOwnThreadRecord(void);

// Start and stop of "Service.MultiThreading_System": the calling thread becomes
// the main thread; on stop, threads still alive are reported and the main
// thread ID stays.
void thrStartThreading(void);
void thrStopThreading(void);

// Console variables (to be registered with the metadata system) that no
// component reads.
extern INDEX thr_iMaxWorkerThreads;
extern INDEX thr_iCurWorkerThreads;
extern INDEX thr_iAffinityStrictness;
