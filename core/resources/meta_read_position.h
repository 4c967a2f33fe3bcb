#pragma once
// Where the metadata reader is: for messages of resources that are read.

#include "core/strings/string.h"
#include "core/types.h"

class CStream;

// The description (file name) of the stream being read; "" outside reads.
CString mdGetReadStreamDescription(void);
// That stream's position; 0 outside reads.
SLONG mdGetReadStreamPos(void);

// Available physical memory in bytes; 0 when the system does not say.
UQUAD sysGetAvailablePhysicalMemory(void);
