#include "core/memory/memory.h"
#include "core/threads/base_thread.h"
#include "core/threads/thread.h"
#include "core/threads/thread_list.h"
#include "os/os_thread.h"

#include "core/errors/exception.h"

#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>
#include "tests/support/fresh_process.h"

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
      {7, OTP_NORMAL},      {-1, OTP_NORMAL}, {THP_NORMAL, OTP_NORMAL}, {THP_BELOW_NORMAL, OTP_BELOW_NORMAL},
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
  // Only the threads this test starts.
  ExpectInFreshProcess([&] {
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
    EXPECT_NE(
        str.find("ERR:  Some threads weren't deleted in time of stoping 'Service.MultiThreading_System' service.\n"),
        std::string::npos)
        << str;
    EXPECT_EQ(thrGetMainThreadID(), thrGetOwnThreadID());

    pct->Stop();
    WaitForNoThreads();
    memDeleteObject(pct);
    thrStopThreading();
    EXPECT_EQ(thrGetMainThreadID(), -1);
  });
}

namespace {

// From here on the process cannot start threads: the system refuses every
// thread creation as it does when it runs out of threads.
void RefuseThreadStarts(void) {
  sock_filter afilter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone3, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog fprog = {static_cast<unsigned short>(sizeof(afilter) / sizeof(afilter[0])), afilter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &fprog) != 0) {
    std::fprintf(stderr, "cannot refuse thread starts\n");
    _exit(2);
  }
}

}  // namespace

// Runs in a child process, which cannot start threads once the filter is in;
// it ends with _exit, since the leak check at exit needs a thread.
TEST(ThreadsDeathTest, FailedStartThrowsAndLeavesNoRecord) {
  EXPECT_EXIT(
      {
        RefuseThreadStarts();
        try {
          thrCreateThread(nullptr, [](void *) {});
          std::fprintf(stderr, "started\n");
        } catch (QuorvelEngine::CException &ex) {
          std::fprintf(stderr, "%s records %d active %d\n", ex.GetMessage(), int(thrGetThreadCount()),
                       int(thrGetActiveThreadCount()));
        }
        CCountingThread ct;
        try {
          ct.Start();
        } catch (QuorvelEngine::CException &ex) {
          std::fprintf(stderr, "base thread: %s\n", ex.GetMessage());
        }
        // Returns at once: no thread is left to wait for.
        thrWaitForThreadList();
        thrReleaseThreadList();
        std::fprintf(stderr, "waited\n");
        _exit(0);
      },
      ::testing::ExitedWithCode(0),
      "Cannot start a thread! records 0 active 0\nbase thread: Cannot start a thread!\nwaited");
}
