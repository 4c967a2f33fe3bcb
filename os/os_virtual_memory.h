#pragma once
// Virtual memory: address space reserved without access, committed and
// decommitted in whole pages, released, and queried block by block. The
// engine heap builds its own sbrk and mmap on these.

#include <cstddef>
#include <cstdint>

// Outcome of a reservation.
enum VmStatus {
  VMS_OK,
  VMS_ADDRESS_TAKEN,  // the asked range is (partly) mapped already
  VMS_FAILED,         // anything else: no memory, bad range
};

// State of a block of address space.
enum VmState {
  VMST_FREE,       // nothing mapped: may be reserved
  VMST_RESERVED,   // mapped without access, or never handed out
  VMST_COMMITTED,  // mapped with access
};

// A run of pages of one state, from the queried page to the state's end.
struct VmBlock {
  uintptr_t vb_ulBase;
  size_t vb_slSize;
  VmState vb_eState;
};

// Page size: the unit of commits and decommits.
size_t osMemoryPageSize(void);
// Region size: the unit in which address space is reserved (a multiple of
// the page size, 64 KB at least, so that a growing heap does not search the
// address space for every page).
size_t osMemoryRegionSize(void);

// Reserves slSize bytes without access. A null pvAt takes the highest free
// range; otherwise exactly pvAt, failing with VMS_ADDRESS_TAKEN when any of
// it is in use. Returns the start, or null with the reason in *pvms.
void *osMemoryReserve(void *pvAt, size_t slSize, VmStatus *pvms);
// Gives read and write access to whole pages of a reservation.
bool osMemoryCommit(void *pv, size_t slSize);
// Reserves and commits slSize bytes at the highest free range at once, as a
// reservation of no fixed address followed by its commit would, faulting all
// of it in; null when that fails. For mappings well below a commit's limit
// of what it faults in ahead.
void *osMemoryReserveCommitted(size_t slSize);
// Asks that a reservation not yet committed be backed by large pages where
// the system has them; a hint that may be ignored.
void osMemoryPreferLargePages(void *pv, size_t slSize);
// Maps slSize bytes, a multiple of the large page size, aligned to it, with
// read and write access but no memory until a page is first written, and
// asks that they be backed by large pages; null when the system gives no
// large pages on request (then there is no point) or no such range.
void *osMemoryReserveLargePaged(size_t slSize);
// The size of a large page.
size_t osMemoryLargePageSize(void);
// Whether the system backs a range with large pages when asked to (read once).
bool osMemoryLargePagesOnRequest(void);
// Returns the pages' memory to the system and leaves them accessible: they
// read as zeros until written again.
bool osMemoryDiscard(void *pv, size_t slSize);
// Returns the pages' memory to the system and takes their access away; the
// range stays reserved.
bool osMemoryDecommit(void *pv, size_t slSize);
// Releases a range of reserved or committed pages.
bool osMemoryRelease(void *pv, size_t slSize);
// Describes the block that holds pv. Address space below the lowest address
// handed out reads as reserved; false past the last user address.
bool osMemoryQuery(const void *pv, VmBlock &vb);
