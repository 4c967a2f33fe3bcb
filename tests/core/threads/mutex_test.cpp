#include "core/threads/mutex.h"

#include "core/memory/memory.h"
#include "core/threads/thread_list.h"
#include "core/threads/thread_record.h"
#include "core/threads/win_event.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {
// A thread that publishes its kernel task number, so that the test can see
// when it has gone to sleep in a wait.
class CWatchedThread {
public:
  template <class F>
  explicit CWatchedThread(F fn)
      : wt_th([this, fn] {
          wt_tid = pid_t(syscall(SYS_gettid));
          fn();
        }) {}
  ~CWatchedThread() {
    if (wt_th.joinable()) wt_th.join();
  }
  void Join(void) { wt_th.join(); }

  // Returns once the thread sleeps in the kernel, that is, it has come to a
  // wait it cannot pass yet; or once it has ended, so that a check that it
  // is still waiting fails instead of hanging.
  void WaitUntilAsleep(void) {
    while (wt_tid.load() == 0) std::this_thread::yield();
    char strPath[64];
    std::snprintf(strPath, sizeof(strPath), "/proc/self/task/%d/stat", int(wt_tid.load()));
    for (;;) {
      std::ifstream strm(strPath);
      std::string strStat;
      if (!std::getline(strm, strStat)) return;  // the thread has ended
      // The state letter follows the name, which is in parentheses and may
      // hold anything, so look from the last closing one.
      const size_t iClose = strStat.rfind(')');
      if (iClose != std::string::npos && iClose + 2 < strStat.size()) {
        const char chState = strStat[iClose + 2];
        if (chState == 'S' || chState == 'D') return;
      }
      std::this_thread::yield();
    }
  }

private:
  std::atomic<pid_t> wt_tid{0};
  std::thread wt_th;
};
}  // namespace

TEST(MutexLock, RecursiveDepths) {
  CMutex mx;
  EXPECT_EQ(mx.mx_slLevel, -1);
  EXPECT_EQ(mx.mx_slCounter.load(), -1);
  EXPECT_EQ(mx.Lock(), 1);
  EXPECT_EQ(mx.Lock(), 2);
  EXPECT_EQ(mx.TryLock(), 3);
  EXPECT_EQ(mx.Unlock(), 2);
  EXPECT_EQ(mx.Unlock(), 1);
  EXPECT_EQ(mx.Unlock(), 0);
  EXPECT_EQ(mx.mx_slCounter.load(), -1);
  EXPECT_EQ(mx.mx_slOwner.load(), 0);
  EXPECT_EQ(mx.TryLock(), 1);
  EXPECT_EQ(mx.Unlock(), 0);
}

TEST(MutexLock, UnlockOfMutexNotHeldIsRefused) {
  CMutex mx;
  testing::internal::CaptureStdout();
  EXPECT_EQ(mx.Unlock(), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Code guard"), std::string::npos);
  EXPECT_EQ(mx.mx_slCounter.load(), -1);
  EXPECT_EQ(mx.Lock(), 1);
  EXPECT_EQ(mx.Unlock(), 0);
}

TEST(MutexLock, TryLockOnMutexHeldElsewhereFails) {
  CMutex mx;
  EXPECT_EQ(mx.Lock(), 1);
  EXPECT_EQ(mx.Lock(), 2);
  const SLONG slCounter = mx.mx_slCounter.load();
  INDEX iResult = -1;
  std::thread th([&] { iResult = mx.TryLock(); });
  th.join();
  EXPECT_EQ(iResult, 0);
  EXPECT_EQ(mx.mx_slCounter.load(), slCounter);
  EXPECT_EQ(mx.mx_slOwner.load(), thrGetOwnThreadID());
  mx.Unlock();
  mx.Unlock();
  std::thread th2([&] {
    iResult = mx.TryLock();
    mx.Unlock();
  });
  th2.join();
  EXPECT_EQ(iResult, 1);
}

TEST(MutexLock, WaiterGetsMutexOnRelease) {
  CMutex mx;
  mx.Lock();
  std::atomic<BOOL> bGot{FALSE};
  std::thread th([&] {
    EXPECT_EQ(mx.Lock(), 1);
    bGot = TRUE;
    mx.Unlock();
  });
  // The waiter has counted itself in and can only block from here on.
  while (mx.mx_slCounter.load() < 1) std::this_thread::yield();
  EXPECT_FALSE(bGot.load());
  mx.Unlock();
  th.join();
  EXPECT_TRUE(bGot.load());
  EXPECT_EQ(mx.mx_slCounter.load(), -1);
}

// Exact totals under contention, with lockers, recursion and TryLock mixed in.
TEST(MutexLock, ContendedCounterIsExact) {
  CMutex mx;
  const INDEX ctThreads = 8, ctRounds = 20000;
  INDEX ctShared = 0;
  std::atomic<INDEX> ctTried{0};
  std::vector<std::thread> ath;
  for (INDEX iThread = 0; iThread < ctThreads; iThread++) {
    ath.emplace_back([&, iThread] {
      for (INDEX i = 0; i < ctRounds; i++) {
        if ((i + iThread) % 5 == 0) {
          if (mx.TryLock() != 0) {
            ctShared++;
            ctTried++;
            mx.Unlock();
          } else {
            CMutexLocker ml(&mx, TRUE);
            ctShared++;
          }
          continue;
        }
        CMutexLocker ml(&mx, TRUE);
        CMutexLocker mlInner(&mx, TRUE);
        const INDEX ct = ctShared;
        ctShared = ct + 1;
      }
    });
  }
  for (std::thread &th : ath) th.join();
  EXPECT_EQ(ctShared, ctThreads * ctRounds);
  EXPECT_EQ(mx.mx_slCounter.load(), -1);
  EXPECT_EQ(mx.mx_slOwner.load(), 0);
  EXPECT_EQ(mx.mx_ctDepth, 0);
}

TEST(MutexLocker, LocksOnceAndUnlocksOnDestruction) {
  CMutex mx;
  {
    CMutexLocker ml(&mx, TRUE);
    EXPECT_EQ(mx.mx_ctDepth, 1);
    ml.Lock();
    EXPECT_EQ(mx.mx_ctDepth, 1);
  }
  EXPECT_EQ(mx.mx_slCounter.load(), -1);
  {
    CMutexLocker ml(&mx, FALSE);
    EXPECT_EQ(mx.mx_ctDepth, 0);
    ml.Lock();
    EXPECT_EQ(mx.mx_ctDepth, 1);
    ml.Unlock();
    ml.Unlock();
    EXPECT_EQ(mx.mx_slCounter.load(), -1);
  }
  EXPECT_EQ(mx.mx_slCounter.load(), -1);
}

TEST(MutexLocker, LevelSavedAndRestored) {
  CMutex mx;
  mx.mx_slLevel = 5;
  SLONG &slLevel = memGetThreadRecord().mtr_slLockLevel;
  slLevel = 3;
  {
    CMutexLocker ml(&mx, TRUE);
    EXPECT_EQ(slLevel, 5);
    EXPECT_EQ(ml.ml_slSavedLevel, 3);
    {
      // A nested acquisition neither saves nor restores.
      CMutexLocker mlInner(&mx, TRUE);
      EXPECT_EQ(mlInner.ml_slSavedLevel, -2);
    }
    EXPECT_EQ(slLevel, 5);
    ml.Unlock();
    EXPECT_EQ(slLevel, 3);
    EXPECT_EQ(ml.ml_slSavedLevel, -2);
  }
  CMutex mxNoLevel;
  CMutexLocker ml(&mxNoLevel, TRUE);
  EXPECT_EQ(slLevel, 3);
}

TEST(MutexThreadIDs, MainThreadIDFollowsThreadingService) {
  EXPECT_EQ(thrGetCurrentThreadID(), -1);
  EXPECT_EQ(thrGetMainThreadID(), -1);
  EXPECT_EQ(thrGetThreadID(nullptr), -1);
  const SLONG slOwn = thrGetOwnThreadID();
  EXPECT_NE(slOwn, 0);
  EXPECT_NE(slOwn, -1);

  thrSetMainThread();
  EXPECT_EQ(thrGetCurrentThreadID(), slOwn);
  EXPECT_EQ(thrGetMainThreadID(), slOwn);
  EXPECT_EQ(thrGetThreadID(nullptr), slOwn);
  SLONG slOther = 0;
  std::thread th([&] { slOther = thrGetCurrentThreadID(); });
  th.join();
  EXPECT_NE(slOther, slOwn);
  EXPECT_GT(slOther, 0);
  CThreadRecord tr;
  tr.tr_slThreadID = slOther;
  EXPECT_EQ(thrGetThreadID(&tr), slOther);

  thrClearMainThread();
  EXPECT_EQ(thrGetCurrentThreadID(), -1);
}

TEST(MutexThreadList, WaitHoldsGateAgainstNewActiveThreads) {
  EXPECT_EQ(thrGetActiveThreadCount(), 0);
  thrWaitForThreadList();  // nobody active: returns at once

  BOOL bActive = FALSE;
  std::atomic<BOOL> bEntered{FALSE};
  CWatchedThread th([&] {
    thrEnterActive(bActive);
    bEntered = TRUE;
  });
  th.WaitUntilAsleep();
  EXPECT_FALSE(bEntered.load());
  EXPECT_EQ(thrGetActiveThreadCount(), 0);
  thrReleaseThreadList();
  th.Join();
  EXPECT_TRUE(bActive);
  EXPECT_EQ(thrGetActiveThreadCount(), 1);

  thrEnterActive(bActive);  // already active: counted once
  EXPECT_EQ(thrGetActiveThreadCount(), 1);
  thrLeaveActive(bActive);
  thrLeaveActive(bActive);
  EXPECT_FALSE(bActive);
  EXPECT_EQ(thrGetActiveThreadCount(), 0);
}

TEST(MutexThreadList, WaitBlocksWhileWorkerIsActive) {
  BOOL bActive = FALSE;
  thrEnterActive(bActive);
  std::atomic<BOOL> bReturned{FALSE};
  CWatchedThread th([&] {
    thrWaitForThreadList();
    bReturned = TRUE;
  });
  th.WaitUntilAsleep();
  EXPECT_FALSE(bReturned.load());
  thrLeaveActive(bActive);
  th.Join();
  EXPECT_TRUE(bReturned.load());
  thrReleaseThreadList();
  thrEnterActive(bActive);  // the gate is open again
  EXPECT_EQ(thrGetActiveThreadCount(), 1);
  thrLeaveActive(bActive);
}

TEST(MutexEvent, ResetModesAndPolling) {
  struct Case {
    ULONG ulFlags;
    BOOL bSignalledAfterWait;
  };
  const Case acases[] = {{WEF_SIGNALLED, FALSE}, {WEF_MANUALRESET | WEF_SIGNALLED, TRUE}};
  for (const Case &c : acases) {
    SCOPED_TRACE(c.ulFlags);
    CWinEvent we;
    EXPECT_FALSE(we.IsCreated());
    we.Create(c.ulFlags);
    EXPECT_TRUE(we.IsSignalled());
    EXPECT_TRUE(we.IsSignalled());  // polling never consumes
    we.Wait();
    EXPECT_EQ(we.IsSignalled(), c.bSignalledAfterWait);
    we.Reset();
    EXPECT_FALSE(we.IsSignalled());
    we.Set();
    EXPECT_TRUE(we.IsSignalled());
    // A timed wait sees the signal and leaves it; consuming takes it from an
    // automatic event only; a spinning wait ends on it.
    EXPECT_TRUE(we.WaitSignalled(0.001));
    EXPECT_TRUE(we.TryConsume());
    EXPECT_EQ(we.IsSignalled(), c.bSignalledAfterWait);
    we.Set();
    we.WaitSpinning(10);
    EXPECT_EQ(we.IsSignalled(), c.bSignalledAfterWait);
    we.Set();
    we.WaitSpinningFor(0.001);
    EXPECT_EQ(we.IsSignalled(), c.bSignalledAfterWait);
    we.Reset();
    EXPECT_FALSE(we.WaitSignalled(0.001));
    EXPECT_FALSE(we.TryConsume());
    we.Close();
    EXPECT_FALSE(we.IsCreated());
    we.Close();
  }
}

TEST(MutexEvent, SetWakesWaitingThread) {
  // A plain wait, and one that has watched the event past its while and
  // sleeps.
  for (const BOOL bSpinFirst : {FALSE, TRUE}) {
    SCOPED_TRACE(bSpinFirst);
    CWinEvent we;
    we.Create(0);
    EXPECT_FALSE(we.IsSignalled());
    std::atomic<BOOL> bWoken{FALSE};
    CWatchedThread th([&] {
      if (bSpinFirst) {
        we.WaitSpinningFor(0.001);
      } else {
        we.Wait();
      }
      bWoken = TRUE;
    });
    th.WaitUntilAsleep();
    EXPECT_FALSE(bWoken.load());
    we.Set();
    th.Join();
    EXPECT_TRUE(bWoken.load());
    EXPECT_FALSE(we.IsSignalled());
  }
}
