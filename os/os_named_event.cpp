/*
 * Backs each event with a named POSIX semaphore whose count is never used: the existence of the
 * name is the whole signal.
 */
#include "os/os_named_event.h"

#include <fcntl.h>
#include <semaphore.h>

#include <string>

namespace {
std::string SemaphoreName(const char *strName) { return std::string("/") + strName; }
}  // namespace

BOOL osNamedEventExists(const char *strName) {
  sem_t *psem = sem_open(SemaphoreName(strName).c_str(), 0);
  if (psem == SEM_FAILED) return FALSE;
  sem_close(psem);
  return TRUE;
}

BOOL osCreateNamedEvent(const char *strName) {
  sem_t *psem = sem_open(SemaphoreName(strName).c_str(), O_CREAT, 0600, 0);
  if (psem == SEM_FAILED) return FALSE;
  // Closing drops only this process's handle; the name stays until it is unlinked.
  sem_close(psem);
  return TRUE;
}

void osRemoveNamedEvent(const char *strName) { sem_unlink(SemaphoreName(strName).c_str()); }
