#pragma once
// One object saved as a metadata file and loaded back.

#include "core/meta/meta_pointer.h"
#include "core/types.h"

class CStream;

// The metadata file writer and the load task fill these; until then saving
// and loading throw a CSimpleException "Metadata files are not available.".
extern void (*md_pfWriteMetaFile)(CStream &strm, const CMetaPointer &mpRoot);
extern CMetaPointer (*md_pfLoadMetaFile)(CStream &strm);

// Opens a stream on the file in mode "w", writes the object and closes the
// stream; the stream's and the writer's exceptions pass through.
void mdSaveObjectToFile(const char *strFileName, const CMetaPointer &mpObject);
// The loaded root object.
CMetaPointer mdLoadObjectFromFile(const char *strFileName);
CMetaPointer mdLoadObjectFromStream(CStream &strm);
