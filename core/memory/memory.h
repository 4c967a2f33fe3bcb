#pragma once
// The memory manager: every allocation of the engine goes through here. Blocks
// come from the engine heap and are charged to the data type of what they hold.
//
// Objects are allocated with memAllocate and arrays with memAllocateArray,
// passing their data type, and freed with memFree and memFreeArray; deleting
// an object is memDeleteObject (account, destroy, free), deleting an array of
// objects is memAccountFreeArray on the elements, destruction of the
// elements, then memFreeArray. String buffers use memAllocateTyped and
// memFreeTyped; raw buffers use memAllocateRaw, memReallocateRaw and
// memFreeRaw.
//
// The allocation mutex's place among the locks is in docs/lock-order.md: a
// flagged block's handle is released with it let go, and the memory manager
// never calls out while holding it (except into the fatal error, which does
// not return).

#include "core/memory/heap.h"
#include "core/types.h"

class CDataType;
struct CDataTypeMemory;
class CObject;
class CMutex;

// Array blocks. An array from memAllocateArray carries a header of
// MEM_ARRAY_HEADER bytes in front of its elements, so that they keep the heap's
// 16-byte alignment. The 32-bit word directly in front of the elements
// (memArrayWord) is the count word: the element count with MEM_ARRAY_FLAG set.
// A caller that keeps its own element count in front of the elements asks for
// MEM_ARRAY_HEADER more bytes, stores its count (non-negative) in the word in
// front of the address it then hands out, MEM_ARRAY_HEADER bytes further on;
// the count word then lies MEM_ARRAY_HEADER bytes further back. The word in
// front of a plain heap block is the upper half of the heap's size word, whose
// bit 31 is always clear.
constexpr size_t MEM_ARRAY_HEADER = 16;
constexpr ULONG MEM_ARRAY_FLAG = 0x80000000u;
constexpr ULONG MEM_ARRAY_COUNT_MASK = 0x7FFFFFFFu;

// The 32-bit word directly in front of an address.
inline ULONG &memArrayWord(void *pv) { return reinterpret_cast<ULONG *>(pv)[-1]; }

// Bit 2 of a block's header word: the block's address has a weak handle.
constexpr size_t MEM_HANDLE_FLAG = 0x4;

// Per-thread record, zero at thread start.
struct MemThreadRecord {
  SLONG mtr_slLockLevel;  // current lock level, kept by CMutexLocker
  BOOL mtr_bHeapSwitch;   // non-zero: switched entry points use the C runtime heap
};
MemThreadRecord &memGetThreadRecord(void);

// Statistics record: the ten heap statistics, then the two tallies.
struct MemStatistics {
  size_t ms_slSbrkBytes;    // bytes obtained by growing the heap
  size_t ms_ctFreeChunks;   // free chunks in the normal bins (top counted as one)
  size_t ms_ctFastChunks;   // chunks in the fast bins
  size_t ms_ctMapped;       // mapped blocks
  size_t ms_slMappedBytes;  // bytes in mapped blocks
  size_t ms_slMaxTotal;     // highest total of obtained and mapped bytes
  size_t ms_slFastBytes;    // bytes in fast-bin chunks
  size_t ms_slUsedBytes;    // bytes in use
  size_t ms_slFreeBytes;    // bytes free
  size_t ms_slTopBytes;     // size of the releasable top chunk
  SQUAD ms_slAllocated;     // allocated-bytes tally
  SQUAD ms_slExternal;      // external-bytes tally
};

// The global tallies.
struct MemTallies {
  SQUAD mt_slAllocated;      // usable sizes of all live engine-heap blocks
  SQUAD mt_slExternal;       // memory obtained outside the engine heap
  SQUAD mt_slExternalSlack;  // of that, rounding to the granularity
};

// Allocation (sizes in bytes; a null type charges the "Unknown" type). The
// entry points marked "switched" use the C runtime heap while the calling
// thread's heap switch is on.
void *memAllocate(size_t size, CDataType *pdt);                         // switched
void *memAllocateArray(size_t size, INDEX ctElements, CDataType *pdt);  // switched
void *memAllocateUntracked(size_t size);                                // switched
void *memAllocateTyped(size_t size, CDataType *pdt);
void *memAllocateArrayTyped(size_t size, INDEX ctElements, CDataType *pdt);
void *memHeapAllocate(size_t size);
void *memAllocateRaw(size_t size);
void *memReallocateRaw(void *pvBlock, size_t sizeNew);

// Freeing (null is ignored everywhere).
void memFree(void *pvBlock);          // switched
void memFreeArray(void *pvElements);  // switched
void memFreeRaw(void *pvBlock);
void memFreeTyped(void *pvBlock, CDataType *pdt);
void memFreeArrayTyped(void *pvBlock, CDataType *pdt, INDEX ctElements);
void memAccountFree(void *pvObject, CDataType *pdt);         // switched
void memAccountFreeArray(void *pvElements, CDataType *pdt);  // switched
void memDeleteObject(CObject *pobj);

// Bookkeeping.
// Books memory obtained (positive size) or released (negative) outside the
// engine heap; the granularity is a power of two.
void memAdjustTally(SQUAD slSize, SQUAD slGranularity);
MemStatistics memGetStatistics(void);
MemTallies memGetTallies(void);
// Untyped charges made before the "Unknown" type was set.
CDataTypeMemory memGetPendingUntyped(void);
// A caller saves the old value, sets 1, calls the foreign component and
// restores the old value.
BOOL *memGetThreadHeapSwitch(void);
// A live block's size word tells its usable size; the heap changes only
// bit 0 of it while the block lives, so no lock is needed to read it.
inline size_t memGetUsableSize(const void *pvBlock) {
  return pvBlock != nullptr ? heapUsableSizeInUse(heapLoadHeader(pvBlock)) : 0;
}
CMutex &memGetAllocationMutex(void);
// True for a live block of the engine heap, given by its start; false for an
// address inside a block, on the stack, static, or from the C runtime heap.
BOOL memIsHeapBlock(const void *pvBlock);
BOOL memHasHandleFlag(const void *pvBlock);
void memSetHandleFlag(void *pvBlock);
void memClearHandleFlag(void *pvBlock);
BOOL memCheckMemory(void);

// A type's four counters, read at one moment (every thread's cells added up,
// core/memory/memory_tally.h).
CDataTypeMemory memReadCounters(const CDataTypeMemory &mc);

// Moves live objects and bytes charged untyped to the type, for blocks that
// will be freed against it.
void memMoveUntypedCharges(CDataType *pdt, SLONG ctLive, SLONG slBytes);

// Called by the registration of the built-in types with the "Unknown" type,
// to which untyped charges go from then on.
void memSetUnknownType(CDataType *pdt);

// Called with the requested size before the fatal out-of-memory error.
typedef void (*MemOutOfMemoryCallback)(size_t size);
extern MemOutOfMemoryCallback mem_pfOutOfMemory;
