#include "core/memory/memory.h"
#include "core/threads/task_pool.h"
#include "core/threads/thread.h"
#include "core/threads/thread_list.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the tasks of one test ran, in order, and on which threads.
struct Journal {
  std::mutex jn_mx;
  std::string jn_strOrder;
  std::vector<SLONG> jn_aslThreads;
};

// Notes its letter when it runs; optionally holds its worker until released.
class CNoteTask : public CBaseTask {
public:
  Journal &nt_jn;
  char nt_chLetter;
  CWinEvent *nt_pweStarted = nullptr;
  CWinEvent *nt_pweRelease = nullptr;

  CNoteTask(Journal &jn, char chLetter) : nt_jn(jn), nt_chLetter(chLetter) {}
  CDataType *mdGetDataType(void) const override { return nullptr; }
  void Execute(CTaskPool *) override {
    if (nt_pweStarted != nullptr) nt_pweStarted->Set();
    if (nt_pweRelease != nullptr) nt_pweRelease->Wait();
    std::lock_guard<std::mutex> lk(nt_jn.jn_mx);
    nt_jn.jn_strOrder += nt_chLetter;
    nt_jn.jn_aslThreads.push_back(thrGetOwnThreadID());
  }
};

CNoteTask *NewTask(Journal &jn, char chLetter) { return new (nullptr) CNoteTask(jn, chLetter); }

// Waits until no worker runs a task.
void WaitIdle(void) {
  thrWaitForThreadList();
  thrReleaseThreadList();
}

std::string Order(Journal &jn) {
  std::lock_guard<std::mutex> lk(jn.jn_mx);
  return jn.jn_strOrder;
}

// Every worker of the test's pools is gone before the next test.
class TaskPool : public testing::Test {
protected:
  void TearDown() override {
    thrWaitForThreadList();
    EXPECT_EQ(thrGetThreadCount(), 0);
    thrReleaseThreadList();
  }
};

}  // namespace

TEST_F(TaskPool, WithoutWorkersTasksRunOnlyThroughRunOneTask) {
  struct Case {
    const char *strAdds;  // lower case: AddTask, upper case: AddUrgentTask
    const char *strRun;
  } acs[] = {
      {"ab", "ab"},
      {"abC", "Cab"},
      {"aBcD", "DBac"},
      {"", ""},
  };
  for (const Case &cs : acs) {
    Journal jn;
    CTaskPool *ptp = new CTaskPool;
    for (const char *pch = cs.strAdds; *pch != 0; pch++) {
      if (*pch >= 'A' && *pch <= 'Z')
        ptp->AddUrgentTask(NewTask(jn, *pch));
      else
        ptp->AddTask(NewTask(jn, *pch));
    }
    EXPECT_EQ(thrGetThreadCount(), 0);
    EXPECT_EQ(Order(jn), "");
    while (ptp->RunOneTask()) {}
    EXPECT_EQ(Order(jn), cs.strRun) << cs.strAdds;
    EXPECT_FALSE(ptp->RunOneTask());
    delete ptp;
  }
}

TEST_F(TaskPool, UrgentTaskRunsBeforeQueuedOnes) {
  Journal jn;
  CTaskPool *ptp = new CTaskPool;
  ptp->SetThreads(1, THP_NORMAL);
  CWinEvent weStarted, weRelease;
  weStarted.Create(WEF_MANUALRESET);
  weRelease.Create(WEF_MANUALRESET);
  // The worker is held in its first task while the others are queued.
  CNoteTask *ptaskFirst = NewTask(jn, '1');
  ptaskFirst->nt_pweStarted = &weStarted;
  ptaskFirst->nt_pweRelease = &weRelease;
  ptp->AddTask(ptaskFirst);
  weStarted.Wait();
  ptp->AddTask(NewTask(jn, 'a'));
  ptp->AddTask(NewTask(jn, 'b'));
  ptp->AddUrgentTask(NewTask(jn, 'U'));
  weRelease.Set();
  WaitIdle();
  EXPECT_EQ(Order(jn), "1Uab");
  for (SLONG slID : jn.jn_aslThreads) EXPECT_EQ(slID, ptp->GetThreadID(0));
  EXPECT_NE(ptp->GetThreadID(0), thrGetOwnThreadID());
  delete ptp;
}

TEST_F(TaskPool, MoveTaskToFront) {
  Journal jn;
  CTaskPool tp;
  CNoteTask *ptaskC = NewTask(jn, 'c');
  tp.AddTask(NewTask(jn, 'a'));
  tp.AddTask(NewTask(jn, 'b'));
  tp.AddTask(ptaskC);
  tp.MoveTaskToFront(ptaskC);
  while (tp.RunOneTask()) {}
  EXPECT_EQ(Order(jn), "cab");
}

TEST_F(TaskPool, DeletedQueuedTaskLeavesQueue) {
  Journal jn;
  CTaskPool tp;
  CNoteTask *ptask = NewTask(jn, 'a');
  tp.AddTask(ptask);
  tp.AddTask(NewTask(jn, 'b'));
  memDeleteObject(ptask);
  EXPECT_TRUE(tp.RunOneTask());
  EXPECT_FALSE(tp.RunOneTask());
  EXPECT_EQ(Order(jn), "b");
}

TEST_F(TaskPool, GetThreadIDOutOfRangeReportsOnce) {
  Journal jn;
  CTaskPool tp;
  tp.SetThreads(2, THP_NORMAL);
  tp.AddTask(NewTask(jn, 'a'));
  WaitIdle();
  EXPECT_GT(tp.GetThreadID(1), 0);
  EXPECT_NE(tp.GetThreadID(0), tp.GetThreadID(1));
  testing::internal::CaptureStdout();
  EXPECT_EQ(tp.GetThreadID(2), -1);
  EXPECT_EQ(tp.GetThreadID(-1), -1);
  const std::string str = testing::internal::GetCapturedStdout();
  size_t ct = 0;
  for (size_t pos = str.find("Code guard was activated"); pos != std::string::npos;
       pos = str.find("Code guard was activated", pos + 1)) {
    ct++;
  }
  EXPECT_EQ(ct, 1u);
}

TEST_F(TaskPool, WaitForThreadListReturnsWithIdleWorkers) {
  Journal jn;
  CTaskPool tp;
  tp.SetThreads(2, THP_NORMAL);
  tp.AddTask(NewTask(jn, 'a'));
  tp.AddTask(NewTask(jn, 'b'));
  // One worker took both tasks or each took one; the other may never have run:
  // either way the pool is idle and the wait returns.
  thrWaitForThreadList();
  EXPECT_EQ(thrGetActiveThreadCount(), 0);
  EXPECT_EQ(thrGetThreadCount(), 2);
  EXPECT_EQ(Order(jn).size(), 2u);
  thrReleaseThreadList();
}

TEST_F(TaskPool, DestroyStopsAndDeletesIdleWorkers) {
  Journal jn;
  CTaskPool *ptp = new CTaskPool;
  ptp->SetThreads(3, THP_BELOW_NORMAL);
  ptp->AddTask(NewTask(jn, 'a'));
  WaitIdle();
  EXPECT_EQ(thrGetThreadCount(), 3);
  EXPECT_EQ(ptp->tp_ptpImp->tp_ctptThreads.Count(), 3);
  delete ptp;
  // Each stopped worker stays active until its thread has left the list.
  thrWaitForThreadList();
  EXPECT_EQ(thrGetThreadCount(), 0);
  thrReleaseThreadList();
  EXPECT_EQ(Order(jn), "a");
}

TEST_F(TaskPool, ManyTasksOnTwoWorkersAllRun) {
  Journal jn;
  CTaskPool tp;
  tp.SetThreads(2, THP_NORMAL);
  constexpr INDEX CT_TASKS = 200;
  for (INDEX i = 0; i < CT_TASKS; i++) tp.AddTask(NewTask(jn, char('a' + i % 26)));
  WaitIdle();
  EXPECT_EQ(Order(jn).size(), size_t(CT_TASKS));
}

TEST_F(TaskPool, TasksStillQueuedAtDestructionAreCancelledInOrder) {
  // A cancelled task notes a lower-case letter: its waiter learns it will
  // never run, and the task is deleted rather than leaked.
  class CCancelNoteTask : public CNoteTask {
  public:
    using CNoteTask::CNoteTask;
    void OnCancelled(void) override {
      {
        std::lock_guard<std::mutex> lk(nt_jn.jn_mx);
        nt_jn.jn_strOrder += char(nt_chLetter - 'A' + 'a');
      }
      CNoteTask::OnCancelled();
    }
  };
  Journal jn;
  CTaskPool *ptp = new CTaskPool;
  ptp->AddTask(new (nullptr) CCancelNoteTask(jn, 'A'));
  ptp->AddTask(new (nullptr) CCancelNoteTask(jn, 'B'));
  ptp->AddUrgentTask(new (nullptr) CCancelNoteTask(jn, 'C'));
  EXPECT_TRUE(ptp->RunOneTask());
  delete ptp;
  EXPECT_EQ(Order(jn), "Cab");
}

// One thread queues and deletes its tasks while another queues its own: the
// deletions unlink under the queue's lock, so the queue stays whole.
TEST_F(TaskPool, TasksDeletedWhileQueuedAlongsideOtherQueuing) {
  constexpr INDEX ctTasks = 20000;
  Journal jnDeleted, jnKept;
  CTaskPool tp;
  std::thread thDeleting([&] {
    for (INDEX i = 0; i < ctTasks; i++) {
      CNoteTask *ptask = NewTask(jnDeleted, 'd');
      tp.AddTask(ptask);
      memDeleteObject(ptask);
    }
  });
  for (INDEX i = 0; i < ctTasks; i++) tp.AddTask(NewTask(jnKept, 'k'));
  thDeleting.join();
  EXPECT_EQ(tp.tp_ptpImp->tp_ctTasks, ctTasks);
  while (tp.RunOneTask()) {}
  EXPECT_EQ(Order(jnKept), std::string(ctTasks, 'k'));
  EXPECT_EQ(Order(jnDeleted), "");
}
