/*
 * Publishes the installed table through one atomic pointer; the release store pairs with the
 * acquire load, so readers see the table fully built.
 */
#include "core/files/archive_table.h"

#include <atomic>

namespace {
std::atomic<CArchiveTable *> fil_patArchives{nullptr};
}

void filSetArchiveTable(CArchiveTable *pat) { fil_patArchives.store(pat, std::memory_order_release); }

CArchiveTable *filGetArchiveTable(void) { return fil_patArchives.load(std::memory_order_acquire); }
