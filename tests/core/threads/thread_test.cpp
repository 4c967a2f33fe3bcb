#include "core/memory/memory.h"
#include "core/threads/base_thread.h"
#include "core/threads/thread.h"
#include "core/threads/thread_list.h"
#include "os/os_thread.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A thread that counts its runs and notes where its exit operation ran.
class CCountingThread : public CBaseThread {
 public:
  INDEX ct_ctRuns = 0;
  SLONG ct_slExitThreadID = 0;
  CWinEvent ct_weExited;

  CCountingThread(void) { ct_weExited.Create(WEF_MANUALRESET); }
  CDataType *mdGetDataType(void) const override { return nullptr; }
  void Run(void) override { ct_ctRuns++; }
  void OnStop(void) override {
    ct_slExitThreadID = thrGetOwnThreadID();
    ct_weExited.Set();
  }
};

// A stopped thread stays active until it has left the list.
void WaitForNoThreads(void) {
  thrWaitForThreadList();
  EXPECT_EQ(thrGetThreadCount(), 0);
  thrReleaseThreadList();
}

}  // namespace

TEST(Threads, CreateThreadKeepsRecordWhileRunning) {
  struct Shared {
    CWinEvent sh_weRunning, sh_weFinish;
    SLONG sh_slID = 0;
  } sh;
  sh.sh_weRunning.Create(WEF_MANUALRESET);
  sh.sh_weFinish.Create(WEF_MANUALRESET);
  CThreadRecord *ptr = thrCreateThread(&sh, [](void *pv) {
    Shared &sh = *static_cast<Shared *>(pv);
    sh.sh_slID = thrGetOwnThreadID();
    sh.sh_weRunning.Set();
    sh.sh_weFinish.Wait();
  });
  sh.sh_weRunning.Wait();
  EXPECT_EQ(thrGetThreadID(ptr), sh.sh_slID);
  EXPECT_NE(sh.sh_slID, thrGetOwnThreadID());
  EXPECT_EQ(thrGetThreadCount(), 1);
  EXPECT_EQ(thrGetActiveThreadCount(), 1);
  sh.sh_weFinish.Set();
  // The thread leaves the list and the active count when its procedure ends.
  thrWaitForThreadList();
  EXPECT_EQ(thrGetThreadCount(), 0);
  EXPECT_EQ(thrGetActiveThreadCount(), 0);
  thrReleaseThreadList();
}

TEST(Threads, BaseThreadRunsOncePerWake) {
  CCountingThread *pct = new (nullptr) CCountingThread;
  pct->Start();
  EXPECT_NE(pct->GetThreadID(), thrGetOwnThreadID());
  // Parked before its first run, the thread is not active.
  EXPECT_EQ(thrGetActiveThreadCount(), 0);
  for (INDEX i = 0; i < 3; i++) {
    pct->Wake();
    pct->WaitDone();
  }
  EXPECT_EQ(pct->ct_ctRuns, 3);
  EXPECT_EQ(pct->bt_pbtImp->bti_ctRuns, 3);
  const SLONG slThreadID = pct->GetThreadID();
  pct->Stop();
  pct->ct_weExited.Wait();
  EXPECT_EQ(pct->ct_slExitThreadID, slThreadID);
  EXPECT_EQ(pct->ct_ctRuns, 3);
  WaitForNoThreads();
  memDeleteObject(pct);
}

TEST(Threads, SetPriority) {
  struct Case {
    INDEX iPriority;
    OsThreadPriority otp;
  } acs[] = {
      // Only ever lowered: raising a thread's priority may need privileges.
      {7, OTP_NORMAL},
      {-1, OTP_NORMAL},
      {THP_NORMAL, OTP_NORMAL},
      {THP_BELOW_NORMAL, OTP_BELOW_NORMAL},
      {THP_IDLE, OTP_IDLE},
  };
  CCountingThread *pct = new (nullptr) CCountingThread;
  pct->Start();
  for (const Case &cs : acs) {
    pct->SetPriority(cs.iPriority);
    EXPECT_EQ(osGetThreadPriority(pct->GetThreadID()), cs.otp) << cs.iPriority;
  }
  pct->Stop();
  WaitForNoThreads();
  memDeleteObject(pct);
}

TEST(Threads, ServiceStartAndStop) {
  EXPECT_EQ(thrGetMainThreadID(), -1);
  EXPECT_EQ(thrGetCurrentThreadID(), -1);
  thrStartThreading();
  EXPECT_EQ(thrGetMainThreadID(), thrGetOwnThreadID());
  EXPECT_EQ(thrGetCurrentThreadID(), thrGetOwnThreadID());

  // A thread still alive is reported and keeps the main thread.
  CCountingThread *pct = new (nullptr) CCountingThread;
  pct->Start();
  testing::internal::CaptureStdout();
  thrStopThreading();
  const std::string str = testing::internal::GetCapturedStdout();
  EXPECT_NE(str.find("ERR:  Some threads weren't deleted in time of stoping 'Service.MultiThreading_System' service.\n"),
            std::string::npos)
      << str;
  EXPECT_EQ(thrGetMainThreadID(), thrGetOwnThreadID());

  pct->Stop();
  WaitForNoThreads();
  memDeleteObject(pct);
  thrStopThreading();
  EXPECT_EQ(thrGetMainThreadID(), -1);
}
