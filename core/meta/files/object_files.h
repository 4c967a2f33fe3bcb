#pragma once
// One object saved as a metadata file and loaded back.

#include "core/meta/types/meta_pointer.h"
#include "core/types.h"

class CStream;

// The metadata file writer (mdWriteMetaFile) and the load task fill these;
// while one is empty, saving or loading throws a CSimpleException "Metadata
// files are not available.".
extern void (*md_pfWriteMetaFile)(CStream &strm, const CMetaPointer &mpRoot);
extern CMetaPointer (*md_pfLoadMetaFile)(CStream &strm);

// Writes the object to a temporary file beside the named one and, once it
// is whole, flushed and closed, renames it over the old file. The stream's
// and the writer's exceptions pass through; the old file then stays as it
// was and the temporary file is removed.
void mdSaveObjectToFile(const char *strFileName, const CMetaPointer &mpObject);
// The loaded root object.
CMetaPointer mdLoadObjectFromFile(const char *strFileName);
CMetaPointer mdLoadObjectFromStream(CStream &strm);
