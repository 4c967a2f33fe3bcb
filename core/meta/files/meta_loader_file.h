#pragma once
// Reading a metadata file: the root object of a stream in either form, with
// the files it depends on loaded, its types matched to the program's, its
// external objects bound to the resources of other files and its internal
// objects created and filled.

#include "core/meta/types/meta_pointer.h"
#include "core/strings/string.h"
#include "core/types.h"

class CStream;

// The root object {current type, object}; it and what it refers to belong to
// the caller. Throws on any failure, after deleting every object the read
// made.
CMetaPointer mdReadMetaFile(CStream &strm);

// Raised from another thread to stop the reads in progress at their next
// checkpoint with "Loading aborted."; cleared when an outermost read starts.
void mdAbortMetaFileReads(void);

// Whether the reads in progress were told to stop.
BOOL mdAreMetaFileReadsAborted(void);
// The stream of the innermost read in progress; null outside reads.
CStream *mdGetCurrentReadStream(void);

// Reads in progress (a dependency is read inside its dependant's read).
INDEX mdGetMetaFileReadDepth(void);
// The description of the stream being read, empty outside a read.
CString mdGetCurrentReadStreamDescription(void);
// The size of the stream of the read at the depth (0 is the outermost);
// 0 outside the range.
SLONG mdGetMetaFileReadSize(INDEX iDepth);

// Makes this read the loader of object files (md_pfLoadMetaFile, through
// which mdLoadObjectFromStream reads) on the calling thread. The program
// reads object files on the loader thread, whose load task calls
// mdReadMetaFile itself; this is for code that runs without it.
void mdInstallMetaFileReader(void);
