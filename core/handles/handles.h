#pragma once
// Weak handles: 32-bit names of objects that do not keep them alive. Bits 0 to
// 23 are the slot index, bits 24 to 31 the slot's generation. When an object's
// block is freed or reallocated to another size the memory manager tells the
// table, and every handle of the object resolves to null from then on: a slot
// is reused only with a higher generation, and retired after 255 objects.
// The handle 0 is the null handle; slot 0 is never handed out.

#include "core/types.h"

enum {
  HDL_INDEX_BITS = 24,
  HDL_INDEX_MASK = 0x00FFFFFF,
  HDL_GENERATION_RETIRED = 255,  // a slot at this generation is never reused
};

// Sets up the table; the core main calls it once before the first handle, and
// the first use of the table calls it otherwise.
void hdlInitHandleTable(void);
// The handle of an object that starts an engine-heap block, made on first use;
// 0 for null. Any other address is refused through the code guard (0).
ULONG hdlPointerToHandle(void *pvObject);
// The object, or null for a null, out-of-range or stale handle.
void *hdlHandleToPointer(ULONG ulHandle);
// Invalidates the object's handle; the memory manager calls it for freed or
// reallocated blocks that carry the handle flag.
void hdlReleasePointer(void *pvObject);
// Reserves a slot without an object and returns its handle.
ULONG hdlAllocateHandle(void);
// Logs the number of slots in use.
void hdlDumpHandleCount(void);
// The hash of a handle for tables keyed by handles.
ULONG hdlHashHandle(ULONG ulHandle);
