/*
 * Reads the ID through getpid and converts it to ULONG.
 */
#include "os/os_process_id.h"

#include <unistd.h>

ULONG osGetProcessID(void) { return ULONG(getpid()); }
