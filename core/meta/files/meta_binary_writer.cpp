/*
 * Turns header, values and tags into bytes that gather in one block before they reach the stream.
 * Put fills the block, and PutBeyondBlock takes over when an item does not fit. Callers must end
 * with Finish or Flush, because destroying the writer does not write out what the block still
 * holds.
 */
#include "core/meta/files/meta_binary_writer.h"

#include "core/files/stream.h"
#include "core/modules/version.h"

#include <cstring>

CString mdGetMetaVersionText(void) { return corFormatVersionRecord(corGetCoreVersion()); }

void CBinaryMetaWriter::WriteTag(const CHAR *strTag) {
  // A null or empty tag leaves no bytes at all, so a reader must expect none there either.
  if (strTag == nullptr || strTag[0] == 0) return;
  // Tags are four characters; a shorter one is padded with spaces, as chunk
  // identifiers are.
  CHAR ach[4] = {' ', ' ', ' ', ' '};
  for (INDEX i = 0; i < 4 && strTag[i] != 0; i++) ach[i] = strTag[i];
  Put(ach, 4);
}

void CBinaryMetaWriter::Flush(void) {
  if (bmw_ctBlock == 0) return;
  // Emptied first: a failing stream has reported what it could not take.
  const SLONG ct = bmw_ctBlock;
  bmw_ctBlock = 0;
  bmw_pstrm->Write(bmw_aubBlock, ct);
}

void CBinaryMetaWriter::PutBeyondBlock(const void *pvBytes, SLONG ctBytes) {
  // Earlier bytes go first to keep the order. With 2040 held, 20 more send out the 2040 and start
  // the new block.
  Flush();
  // Large items go to the stream as they are.
  if (ctBytes >= BMW_BLOCK_SIZE) {
    bmw_pstrm->Write(pvBytes, ctBytes);
    return;
  }
  std::memcpy(bmw_aubBlock, pvBytes, size_t(ctBytes));
  bmw_ctBlock = ctBytes;
}

void CBinaryMetaWriter::WriteHeader(void) {
  Put(MD_MAGIC_ENGINE, 4);
  Put(MD_MAGIC_META, 4);
  WriteInt("", SLONG(MD_ENDIAN_MARK));
  WriteInt("", MD_FORMAT_VERSION);
  WriteString("", mdGetMetaVersionText());
}

void CBinaryMetaWriter::Finish(void) {
  EndBlock();
  Put(MD_MAGIC_META, 4);
  Put(MD_END_MARKER, 4);
  Flush();
}

void CBinaryMetaWriter::WriteInt(const CHAR *, SLONG slValue) {
  UBYTE aub[4];
  mdPutLE32(aub, ULONG(slValue));
  Put(aub, 4);
}

void CBinaryMetaWriter::WriteRaw(const CHAR *, const void *pvBytes, SLONG ctBytes) {
  if (ctBytes > 0) Put(pvBytes, ctBytes);
}

void CBinaryMetaWriter::WriteKind(const CHAR *, SLONG slKind) { WriteInt("", slKind); }

void CBinaryMetaWriter::WriteString(const CHAR *, const CString &strText) {
  const INDEX ctChars = strText.Length();
  // The count stands before the text and no terminator follows; an empty string is just a count of
  // 0.
  WriteInt("", ctChars);
  if (ctChars > 0) Put(strText.Text(), ctChars);
}

void CBinaryMetaWriter::BeginBlock(const CHAR *, const CHAR *strTag) { WriteTag(strTag); }

void CBinaryMetaWriter::BeginList(const CHAR *, const CHAR *strTag, SLONG ctCount) {
  WriteTag(strTag);
  WriteInt("", ctCount);
}
