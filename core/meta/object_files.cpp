/*
 * Saves and loads an object by opening a stream on the file and handing it to the hook that knows
 * the format.
 */
#include "core/meta/object_files.h"

#include "core/errors/exception.h"
#include "core/files/stream.h"

void (*md_pfWriteMetaFile)(CStream &strm, const CMetaPointer &mpRoot) = nullptr;
CMetaPointer (*md_pfLoadMetaFile)(CStream &strm) = nullptr;

namespace {
void RequireMetaFiles(BOOL bAvailable) {
  if (!bAvailable) excThrowF("Metadata files are not available.");
}
}  // namespace

void mdSaveObjectToFile(const char *strFileName, const CMetaPointer &mpObject) {
  // Checked before the stream is opened, so a missing writer leaves an existing file as it was.
  RequireMetaFiles(md_pfWriteMetaFile != nullptr);
  CStream strm;
  strm.Open(strFileName, "w");
  md_pfWriteMetaFile(strm, mpObject);
  strm.Close();
}

CMetaPointer mdLoadObjectFromFile(const char *strFileName) {
  RequireMetaFiles(md_pfLoadMetaFile != nullptr);
  CStream strm;
  strm.Open(strFileName, "r");
  return mdLoadObjectFromStream(strm);
}

CMetaPointer mdLoadObjectFromStream(CStream &strm) {
  // Checked here as well because callers may come with a stream of their own.
  RequireMetaFiles(md_pfLoadMetaFile != nullptr);
  return md_pfLoadMetaFile(strm);
}
