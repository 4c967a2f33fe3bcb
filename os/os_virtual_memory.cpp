#include "os/os_virtual_memory.h"

#include "os/os_memory_maps.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

namespace {

// The lowest 4 GB are never handed out: a null pointer with any 32-bit
// offset still faults.
constexpr uintptr_t VM_LOWEST_ADDRESS = uintptr_t(1) << 32;
// The end of the user half of a 47-bit address space (mappings above it
// need an explicit hint, which we never give).
constexpr uintptr_t VM_USER_END = uintptr_t(1) << 47;
constexpr size_t VM_MIN_REGION = 64 * 1024;
// The most a commit faults in ahead of use.
constexpr size_t VM_MAX_PREFAULT = size_t(256) << 20;

uintptr_t UserLimit(void) { return VM_USER_END - osMemoryPageSize(); }

}  // namespace

size_t osMemoryPageSize(void) {
  static const size_t slPage = [] {
    long sl = sysconf(_SC_PAGESIZE);
    return sl > 0 ? size_t(sl) : size_t(4096);
  }();
  return slPage;
}

size_t osMemoryRegionSize(void) {
  size_t slPage = osMemoryPageSize();
  return slPage > VM_MIN_REGION ? slPage : VM_MIN_REGION;
}

void *osMemoryReserve(void *pvAt, size_t slSize, VmStatus *pvms) {
  VmStatus vmsDummy;
  if (pvms == nullptr) pvms = &vmsDummy;
  int iFlags = MAP_PRIVATE | MAP_ANONYMOUS;
  if (pvAt != nullptr) iFlags |= MAP_FIXED_NOREPLACE;
  void *pv = mmap(pvAt, slSize, PROT_NONE, iFlags, -1, 0);
  if (pv == MAP_FAILED) {
    *pvms = (pvAt != nullptr && errno == EEXIST) ? VMS_ADDRESS_TAKEN : VMS_FAILED;
    return nullptr;
  }
  if (pvAt != nullptr && pv != pvAt) {
    // A kernel that does not know the no-replace flag took it as a hint.
    munmap(pv, slSize);
    *pvms = VMS_ADDRESS_TAKEN;
    return nullptr;
  }
  *pvms = VMS_OK;
  return pv;
}

// Whoever commits memory is about to write it. Faulting the pages in with one
// call costs a fraction of a fault per page, which on a virtual machine is
// tens of microseconds each. A huge commit may be used sparsely, so only its
// start is faulted in ahead; the rest, and everything where the kernel cannot
// do it, comes one fault at a time as before.
bool osMemoryCommit(void *pv, size_t slSize) {
  if (mprotect(pv, slSize, PROT_READ | PROT_WRITE) != 0) return false;
  madvise(pv, slSize < VM_MAX_PREFAULT ? slSize : VM_MAX_PREFAULT, MADV_POPULATE_WRITE);
  return true;
}

// One call instead of three (reserve, commit, fault in ahead).
void *osMemoryReserveCommitted(size_t slSize) {
  void *pv = mmap(nullptr, slSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  return pv == MAP_FAILED ? nullptr : pv;
}

void osMemoryPreferLargePages(void *pv, size_t slSize) { madvise(pv, slSize, MADV_HUGEPAGE); }

size_t osMemoryLargePageSize(void) { return size_t(2) << 20; }

namespace {
// The kernel's setting reads "always [madvise] never", the chosen one in
// brackets.
bool ReadLargePagesOnRequest(void) {
  int fd = open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char ach[128];
  ssize_t ct = read(fd, ach, sizeof(ach) - 1);
  close(fd);
  if (ct <= 0) return false;
  ach[ct] = 0;
  for (const char *pch = ach; *pch != 0; pch++) {
    if (*pch != '[') continue;
    return (pch[1] == 'a' && pch[2] == 'l') || (pch[1] == 'm' && pch[2] == 'a');
  }
  return false;
}
}  // namespace

bool osMemoryLargePagesOnRequest(void) {
  static const bool bOnRequest = ReadLargePagesOnRequest();
  return bOnRequest;
}

void *osMemoryReserveLargePaged(size_t slSize) {
  const size_t slLarge = osMemoryLargePageSize();
  if (slSize == 0 || slSize % slLarge != 0 || !osMemoryLargePagesOnRequest()) return nullptr;
  // Over-ask by one large page and cut the ends so that the range starts on
  // a large page.
  const size_t slAsk = slSize + slLarge;
  void *pv = mmap(nullptr, slAsk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (pv == MAP_FAILED) return nullptr;
  const uintptr_t ulStart = uintptr_t(pv);
  const uintptr_t ulAligned = (ulStart + slLarge - 1) & ~uintptr_t(slLarge - 1);
  if (ulAligned > ulStart) munmap(pv, ulAligned - ulStart);
  const uintptr_t ulEnd = ulStart + slAsk;
  if (ulEnd > ulAligned + slSize) munmap(reinterpret_cast<void *>(ulAligned + slSize), ulEnd - (ulAligned + slSize));
  if (madvise(reinterpret_cast<void *>(ulAligned), slSize, MADV_HUGEPAGE) != 0) {
    munmap(reinterpret_cast<void *>(ulAligned), slSize);
    return nullptr;
  }
  return reinterpret_cast<void *>(ulAligned);
}

bool osMemoryDiscard(void *pv, size_t slSize) { return madvise(pv, slSize, MADV_DONTNEED) == 0; }

bool osMemoryDecommit(void *pv, size_t slSize) {
  bool bFreed = osMemoryDiscard(pv, slSize);
  return mprotect(pv, slSize, PROT_NONE) == 0 && bFreed;
}

bool osMemoryRelease(void *pv, size_t slSize) { return munmap(pv, slSize) == 0; }

bool osMemoryQuery(const void *pv, VmBlock &vb) {
  const uintptr_t ulLimit = UserLimit();
  const uintptr_t ulAt = uintptr_t(pv) & ~uintptr_t(osMemoryPageSize() - 1);
  if (ulAt >= ulLimit) return false;
  if (ulAt < VM_LOWEST_ADDRESS) {
    vb = VmBlock{ulAt, size_t(VM_LOWEST_ADDRESS - ulAt), VMST_RESERVED};
    return true;
  }
  vb = VmBlock{ulAt, size_t(ulLimit - ulAt), VMST_FREE};
  bool bInside = false;  // ulAt lies in a mapping; later ones of its state extend the block
  return osForEachMapping([&](const OsMapping &vm) {
    const VmState eState = vm.om_bAccess ? VMST_COMMITTED : VMST_RESERVED;
    if (bInside) {
      if (vm.om_ulStart != ulAt + vb.vb_slSize || eState != vb.vb_eState) return true;
      vb.vb_slSize = size_t(vm.om_ulEnd - ulAt);
      return false;
    }
    if (vm.om_ulEnd <= ulAt) return false;
    if (vm.om_ulStart <= ulAt) {
      vb.vb_slSize = size_t(vm.om_ulEnd - ulAt);
      vb.vb_eState = eState;
      bInside = true;
      return false;
    }
    if (vm.om_ulStart < ulLimit) vb.vb_slSize = size_t(vm.om_ulStart - ulAt);
    return true;
  });
}
