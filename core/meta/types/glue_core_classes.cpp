// Time values and the thread and task-pool classes as the metadata sees them.
// The thread and task-pool records are runtime state that no file stores, so
// they declare no members: the metadata only creates, constructs, destroys and
// deletes them.

#include "core/meta/types/declare.h"
#include "core/threads/base_thread.h"
#include "core/threads/task_pool.h"
#include "core/time/time.h"

MD_DECLARATIONS(Core) {
  MD_STRUCT(Time, 1)
    MD_MEMBER(SQUAD, value, 1, 0)
  MD_END_CLASS()

  MD_STRUCT(CBaseThreadImp, 1)
  MD_END_CLASS()
  MD_CLASS(CBaseThread, CObject, 1)
  MD_END_CLASS()
  MD_STRUCT(CTaskPool, 1)
  MD_END_CLASS()
  MD_STRUCT(CTaskPoolImp, 1)
  MD_END_CLASS()
  MD_CLASS(CTaskPoolThread, CBaseThread, 1)
  MD_END_CLASS()
  MD_CLASS(CBaseTask, CObject, 1)
  MD_END_CLASS()
}
