#pragma once
// The memory manager: every allocation of the engine goes through here. Blocks
// come from the engine heap and are charged to the data type of what they hold.

#include "core/types.h"

class CDataType;
class CObject;
class CMutex;

// Per-thread record, zero at thread start.
struct MemThreadRecord {
  SLONG mtr_slLockLevel;   // current lock level, kept by CMutexLocker
  BOOL  mtr_bHeapSwitch;   // non-zero: switched entry points use the C runtime heap
};
MemThreadRecord &memGetThreadRecord(void);

// Statistics record: the ten heap statistics, then the two tallies.
struct MemStatistics {
  size_t ms_slSbrkBytes;      // bytes obtained by growing the heap
  size_t ms_ctFreeChunks;     // free chunks in the normal bins (top counted as one)
  size_t ms_ctFastChunks;     // chunks in the fast bins
  size_t ms_ctMapped;         // mapped blocks
  size_t ms_slMappedBytes;    // bytes in mapped blocks
  size_t ms_slMaxTotal;       // highest total of obtained and mapped bytes
  size_t ms_slFastBytes;      // bytes in fast-bin chunks
  size_t ms_slUsedBytes;      // bytes in use
  size_t ms_slFreeBytes;      // bytes free
  size_t ms_slTopBytes;       // size of the releasable top chunk
  SQUAD  ms_slAllocated;      // allocated-bytes tally
  SQUAD  ms_slExternal;       // external-bytes tally
};

// Allocation (sizes in bytes; a null type charges the "Unknown" type).
void *memAllocate(size_t size, CDataType *pdt);
void *memAllocateArray(size_t size, INDEX ctElements, CDataType *pdt);
void *memAllocateUntracked(size_t size);
void *memAllocateTyped(size_t size, CDataType *pdt);
void *memAllocateArrayTyped(size_t size, INDEX ctElements, CDataType *pdt);
void *memHeapAllocate(size_t size);
void *memAllocateRaw(size_t size);
void *memReallocateRaw(void *pvBlock, size_t sizeNew);

// Freeing (null is ignored everywhere).
void memFree(void *pvBlock);
void memFreeArray(void *pvElements);
void memFreeRaw(void *pvBlock);
void memFreeTyped(void *pvBlock, CDataType *pdt);
void memFreeArrayTyped(void *pvBlock, CDataType *pdt, INDEX ctElements);
void memAccountFree(void *pvObject, CDataType *pdt);
void memAccountFreeArray(void *pvElements, CDataType *pdt);
void memDeleteObject(CObject *pobj);

// Bookkeeping.
void memAdjustTally(SQUAD slSize, SQUAD slGranularity);
MemStatistics memGetStatistics(void);
BOOL *memGetThreadHeapSwitch(void);
size_t memGetUsableSize(const void *pvBlock);
CMutex &memGetAllocationMutex(void);
BOOL memHasHandleFlag(const void *pvBlock);
void memSetHandleFlag(void *pvBlock);
void memClearHandleFlag(void *pvBlock);
BOOL memCheckMemory(void);

// Called with the requested size before the fatal out-of-memory error.
typedef void (*MemOutOfMemoryCallback)(size_t size);
extern MemOutOfMemoryCallback mem_pfOutOfMemory;
