#include "core/threads/base_thread.h"

#include <new>

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/memory/memory.h"
#include "core/threads/thread.h"
#include "core/threads/thread_list.h"
#include "os/os_thread.h"

namespace {

// Runs often come in quick succession (a physics step each frame, a burst of
// loader tasks), and putting a thread to sleep and waking it again costs more
// than many a run: the thread watches for its next run, and the waker for the
// end of a run, for a while before sleeping.
constexpr double BT_NEXT_RUN_SPIN_SECONDS = 0.0005;
constexpr double BT_DONE_SPIN_SECONDS = 0.002;

void BaseThreadProcedure(void *pv) {
  CBaseThread *pbt = static_cast<CBaseThread *>(pv);
  CBaseThreadImp *pbti = pbt->bt_pbtImp;
  CThreadRecord *ptr = thrGetOwnThreadRecord();
  // A thread parked before its first run is as idle as one parked after a run:
  // it must not keep thrWaitForThreadList waiting until someone wakes it.
  thrLeaveActive(ptr->tr_bActive);
  pbti->bti_weStarted.Set();
  pbti->bti_weRun.Wait();
  while (!pbti->bti_bStop) {
    pbti->bti_ctRuns++;
    pbt->Run();
    thrLeaveActive(ptr->tr_bActive);
    pbti->bti_weDone.Set();
    pbti->bti_weRun.WaitSpinningFor(BT_NEXT_RUN_SPIN_SECONDS);
  }
  // May delete the object: nothing of it is touched afterwards.
  pbt->OnStop();
}

OsThreadPriority OsPriorityOf(INDEX iPriority) {
  switch (iPriority) {
    case THP_BELOW_NORMAL: return OTP_BELOW_NORMAL;
    case THP_ABOVE_NORMAL: return OTP_ABOVE_NORMAL;
    case THP_TIME_CRITICAL: return OTP_TIME_CRITICAL;
    case THP_IDLE: return OTP_IDLE;
    default: return OTP_NORMAL;
  }
}

}  // namespace

CBaseThread::CBaseThread(void) { bt_pbtImp = new (memAllocate(sizeof(CBaseThreadImp), nullptr)) CBaseThreadImp; }

CBaseThread::~CBaseThread() {
  CBaseThreadImp *pbti = bt_pbtImp;
  pbti->bti_weRun.Close();
  pbti->bti_weDone.Close();
  pbti->bti_weStarted.Close();
  memAccountFree(pbti, nullptr);
  pbti->~CBaseThreadImp();
  memFree(pbti);
  bt_pbtImp = nullptr;
}

void CBaseThread::Start(void) {
  CBaseThreadImp *pbti = bt_pbtImp;
  if (CODEGUARD_FAILS(pbti->bti_ptrThread == nullptr)) return;
  pbti->bti_weRun.Create(0);
  pbti->bti_weDone.Create(WEF_MANUALRESET | WEF_SIGNALLED);
  pbti->bti_weStarted.Create(WEF_MANUALRESET);
  try {
    pbti->bti_ptrThread = thrCreateThread(this, BaseThreadProcedure);
  } catch (QuorvelEngine::CException &) {
    // Left as before the call, so that it may be started again.
    pbti->bti_weRun.Close();
    pbti->bti_weDone.Close();
    pbti->bti_weStarted.Close();
    throw;
  }
  pbti->bti_weStarted.Wait();
}

void CBaseThread::Wake(void) {
  CBaseThreadImp *pbti = bt_pbtImp;
  if (CODEGUARD_FAILS(pbti->bti_ptrThread != nullptr)) return;
  pbti->bti_weDone.Reset();
  thrEnterActive(pbti->bti_ptrThread->tr_bActive);
  pbti->bti_weRun.Set();
}

void CBaseThread::WaitDone(void) { bt_pbtImp->bti_weDone.WaitSpinningFor(BT_DONE_SPIN_SECONDS); }

void CBaseThread::Stop(void) {
  CBaseThreadImp *pbti = bt_pbtImp;
  if (CODEGUARD_FAILS(pbti->bti_ptrThread != nullptr && !pbti->bti_bStop)) return;
  pbti->bti_weDone.Wait();
  pbti->bti_bStop = TRUE;
  pbti->bti_weDone.Reset();
  thrEnterActive(pbti->bti_ptrThread->tr_bActive);
  pbti->bti_weRun.Set();
}

void CBaseThread::SetPriority(INDEX iPriority) { osSetThreadPriority(GetThreadID(), OsPriorityOf(iPriority)); }

SLONG CBaseThread::GetThreadID(void) const { return thrGetThreadID(bt_pbtImp->bti_ptrThread); }
