#pragma once
// One object saved as a metadata file and loaded back.

#include "core/meta/types/meta_pointer.h"
#include "core/types.h"

class CStream;

// Writes the object to a temporary file beside the named one and, once it
// is whole, flushed and closed, renames it over the old file. The stream's
// and the writer's exceptions pass through; the old file then stays as it
// was and the temporary file is removed.
void mdSaveObjectToFile(const char *strFileName, const CMetaPointer &mpObject);
// The loaded root object. Object files are read by the resource loader
// (resLoadMetaStreamOnLoader), or by the caller while no loader runs.
CMetaPointer mdLoadObjectFromFile(const char *strFileName);
CMetaPointer mdLoadObjectFromStream(CStream &strm);
