/*
 * Starts threads through a handshake over a shared heap block and maps priorities to nice values.
 * The new thread publishes its ID and waits; the starter stores the ID and handle in the caller's
 * variables and then gives the go, after which the function runs. Priorities work per thread
 * because Linux keeps a nice value for each thread ID.
 */
#include "os/os_thread.h"

#include <atomic>
#include <cerrno>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include "os/os_crash.h"
#include "os/os_thread_id.h"

namespace {

// Shared by the starting and the started thread; the last one to let go frees
// it, so neither touches it after the other is done.
struct StartBlock {
  OsThreadStart sb_pfStart;
  void *sb_pvArgument;
  std::atomic<SLONG> sb_slThreadID{0};
  std::atomic<SLONG> sb_bGo{0};  // the starter has stored the ID and handle
  std::atomic<SLONG> sb_ctHolders{2};
};

// fetch_sub returns the count before the change, so whoever sees 1 was the last holder.
void LetGo(StartBlock *psb) {
  if (psb->sb_ctHolders.fetch_sub(1) == 1) delete psb;
}

void *ThreadMain(void *pv) {
  StartBlock *psb = static_cast<StartBlock *>(pv);
  // Copied out first, because the block may be gone once this thread has let go of it.
  const OsThreadStart pfStart = psb->sb_pfStart;
  void *pvArgument = psb->sb_pvArgument;
  osRememberStackBounds();
  void *pvAltStack = osInstallAltStack();
  psb->sb_slThreadID.store(osGetThreadID());
  psb->sb_slThreadID.notify_one();
  psb->sb_bGo.wait(0);
  LetGo(psb);
  pfStart(pvArgument);
  osRemoveAltStack(pvAltStack);
  osForgetStackBounds();
  return nullptr;
}

// Nice values of the priorities, relative to the process's own.
const int os_aiNice[] = {19, 5, 0, -5, -20};

// Linux answers for the main thread, whose ID equals the process's.
int ProcessNice(void) {
  errno = 0;
  return getpriority(PRIO_PROCESS, id_t(getpid()));
}

}  // namespace

BOOL osStartThread(OsThreadStart pfStart, void *pvArgument, SLONG &slThreadID, UQUAD &uqHandle) {
  StartBlock *psb = new StartBlock;
  psb->sb_pfStart = pfStart;
  psb->sb_pvArgument = pvArgument;
  pthread_t th;
  if (pthread_create(&th, nullptr, ThreadMain, psb) != 0) {
    // No thread came to be, so there is no second holder to count down.
    delete psb;
    return FALSE;
  }
  pthread_detach(th);
  // 0 means not stored yet, which works because no thread ID is 0; an ID already stored ends the
  // wait at once.
  psb->sb_slThreadID.wait(0);
  slThreadID = psb->sb_slThreadID.load();
  uqHandle = UQUAD(th);
  psb->sb_bGo.store(1);
  psb->sb_bGo.notify_one();
  LetGo(psb);
  return TRUE;
}

UQUAD osGetCurrentThreadHandle(void) { return UQUAD(pthread_self()); }

void osSetThreadPriority(SLONG slThreadID, OsThreadPriority otp) {
  // With a process at 10, OTP_IDLE gives 29, which is cut to 19.
  int iNice = ProcessNice() + os_aiNice[otp];
  if (iNice > 19) iNice = 19;
  if (iNice < -20) iNice = -20;
  setpriority(PRIO_PROCESS, id_t(slThreadID), iNice);
}

OsThreadPriority osGetThreadPriority(SLONG slThreadID) {
  errno = 0;
  const int iDelta = getpriority(PRIO_PROCESS, id_t(slThreadID)) - ProcessNice();
  int iBest = OTP_NORMAL;
  for (int i = 0; i < int(sizeof(os_aiNice) / sizeof(os_aiNice[0])); i++) {
    int iDist = iDelta - os_aiNice[i] < 0 ? os_aiNice[i] - iDelta : iDelta - os_aiNice[i];
    int iBestDist = iDelta - os_aiNice[iBest] < 0 ? os_aiNice[iBest] - iDelta : iDelta - os_aiNice[iBest];
    // A difference of 3 lies 16, 2, 3, 8 and 23 away from the table's values, so OTP_BELOW_NORMAL
    // wins.
    if (iDist < iBestDist) iBest = i;
  }
  return OsThreadPriority(iBest);
}
