/*
 * Ties the archive's source to its record: destroying the record closes it, and closing twice is
 * harmless.
 */
#include "core/files/zip_entry.h"

#include "core/memory/memory.h"

CZipArchive::~CZipArchive(void) { Close(); }

void *CZipArchive::operator new(size_t size) { return memAllocate(size, nullptr); }

void CZipArchive::operator delete(void *pv) { memFree(pv); }

void CZipArchive::Close(void) {
  delete za_psrc;
  za_psrc = nullptr;
}
