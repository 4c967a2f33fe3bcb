/*
 * Reports the metadata reader's current stream, and the available physical memory, for messages.
 * Both stream functions hold the type-registry mutex while they look.
 */
#include "core/resources/meta_read_position.h"

#include "core/files/stream.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/types/type_registry.h"
#include "core/threads/mutex.h"
#include "os/os_crash.h"

namespace {
// Read under the type-registry mutex.
CStream *CurrentStream(void) { return mdGetCurrentReadStream(); }
}  // namespace

CString mdGetReadStreamDescription(void) {
  CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
  CStream *pstrm = CurrentStream();
  // The lock lasts until the result is built, so the stream is not used outside it.
  return pstrm != nullptr ? pstrm->GetDescription() : CString();
}

SLONG mdGetReadStreamPos(void) {
  CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
  CStream *pstrm = CurrentStream();
  return pstrm != nullptr ? pstrm->GetPos() : 0;
}

UQUAD sysGetAvailablePhysicalMemory(void) { return osGetAvailableMemorySafe(); }
