#include "core/meta/files/object_files.h"

#include "core/errors/exception.h"
#include "core/files/replacing_file.h"
#include "core/files/stream.h"
#include "core/meta/files/meta_binary_writer_file.h"
#include "core/resources/load_tasks.h"

void mdSaveObjectToFile(const char *strFileName, const CMetaPointer &mpObject) {
  // A record that a full disk or a failed write cut short must never take
  // the old one's place: the new file replaces it only when it is whole.
  CReplacingFile rf;
  rf.Open(strFileName);
  mdWriteMetaFile(rf.rf_strm, mpObject);
  rf.Commit();
}

CMetaPointer mdLoadObjectFromFile(const char *strFileName) {
  CStream strm;
  strm.Open(strFileName, "r");
  return mdLoadObjectFromStream(strm);
}

CMetaPointer mdLoadObjectFromStream(CStream &strm) { return resLoadMetaStreamOnLoader(strm); }
