#include "core/meta/files/object_files.h"

#include "core/errors/exception.h"
#include "core/files/replacing_file.h"
#include "core/files/stream.h"
#include "core/meta/files/meta_binary_writer_file.h"

void (*md_pfWriteMetaFile)(CStream &strm, const CMetaPointer &mpRoot) = &mdWriteMetaFile;
CMetaPointer (*md_pfLoadMetaFile)(CStream &strm) = nullptr;

namespace {
void RequireMetaFiles(BOOL bAvailable) {
  if (!bAvailable) excThrowF("Metadata files are not available.");
}
}  // namespace

void mdSaveObjectToFile(const char *strFileName, const CMetaPointer &mpObject) {
  RequireMetaFiles(md_pfWriteMetaFile != nullptr);
  // A record that a full disk or a failed write cut short must never take
  // the old one's place: the new file replaces it only when it is whole.
  CReplacingFile rf;
  rf.Open(strFileName);
  md_pfWriteMetaFile(rf.rf_strm, mpObject);
  rf.Commit();
}

CMetaPointer mdLoadObjectFromFile(const char *strFileName) {
  RequireMetaFiles(md_pfLoadMetaFile != nullptr);
  CStream strm;
  strm.Open(strFileName, "r");
  return mdLoadObjectFromStream(strm);
}

CMetaPointer mdLoadObjectFromStream(CStream &strm) {
  RequireMetaFiles(md_pfLoadMetaFile != nullptr);
  return md_pfLoadMetaFile(strm);
}
