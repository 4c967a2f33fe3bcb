/*
 * Lets the binary reader and then the text reader look at the start of the stream, and either
 * reports whether one of them knew it or hands that reader to the caller with its header read.
 */
#include "core/meta/files/meta_stream_header.h"

#include <memory>

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/format/translate.h"
#include "core/meta/files/meta_binary_reader.h"
#include "core/meta/files/meta_text_parser.h"

namespace {
std::unique_ptr<CMetaReader> RecognisingReader(CStream &strm) {
  std::unique_ptr<CMetaReader> pmr(new CBinaryMetaReader(&strm));
  if (pmr->Recognise()) return pmr;
  pmr.reset(new CTextMetaReader(&strm));
  if (pmr->Recognise()) return pmr;
  return nullptr;
}
}  // namespace

bool mdIsMetaDataStream(CStream &strm) { return RecognisingReader(strm) != nullptr; }

CMetaReader *mdOpenMetaReader(CStream &strm) {
  std::unique_ptr<CMetaReader> pmr = RecognisingReader(strm);
  if (pmr == nullptr) {
    throw QuorvelEngine::CFileException(strTranslate("ZODUMetaRead.NotMetaDataFile=This is not a metadata file."),
                                        strm.GetDescription());
  }
  // The unique_ptr still owns the reader here, so the reader is deleted when ReadHeader throws.
  pmr->ReadHeader();
  return pmr.release();
}
