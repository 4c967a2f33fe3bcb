/*
 * Asks the Linux kernel for the calling thread's ID.
 */
#include "os/os_thread_id.h"

#include <unistd.h>

SLONG osGetThreadID(void) { return SLONG(gettid()); }
