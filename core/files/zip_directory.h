#pragma once
// Reading one archive: finding its end record in a region of its file,
// reading the central directory into entries, and locating an entry's data
// behind its local header. Every count, length and offset is checked against
// the bytes that exist; a refusal is a CSimpleException naming the archive.

#include "core/containers/static_stack_array.h"
#include "core/files/zip_entry.h"
#include "core/files/zip_format.h"

// Searches the region that ends at the record's start offset (0: the whole
// file) for an end record. When one is found, checks it, sets the record's
// start offset and data end and returns TRUE; FALSE when there is none.
BOOL zipFindArchive(CZipArchive &za, ZipEndRecord &zer);

// Appends the archive's file entries to the table and returns the number of
// central directory entries, folders included. Throws on the first fault;
// the caller cuts the table back.
INDEX zipReadDirectory(CZipArchive &za, const ZipEndRecord &zer, CStaticStackArray<CZipEntry> &aze);

// For an entry whose local header is unread: reads it and turns the data
// position into the data's offset. Checks that the data lies inside the
// archive.
void zipReadLocalHeader(CZipEntry &ze);
