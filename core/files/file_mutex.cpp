/*
 * Holds the one process-wide mutex, constructed thread-safely on the first call.
 */
#include "core/files/file_mutex.h"

#include "core/threads/mutex.h"

CMutex &filGetMutex(void) {
  static CMutex _mx;
  return _mx;
}
