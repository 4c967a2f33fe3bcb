#include "core/meta/files/meta_binary_writer.h"

#include "core/files/stream.h"
#include "core/modules/version.h"

#include <cstring>

CString mdGetMetaVersionText(void) { return corFormatVersionRecord(corGetCoreVersion()); }

void CBinaryMetaWriter::WriteTag(const CHAR *strTag) {
  if (strTag == nullptr || strTag[0] == 0) return;
  // Tags are four characters; a shorter one is padded with spaces, as chunk
  // identifiers are.
  CHAR ach[4] = {' ', ' ', ' ', ' '};
  for (INDEX i = 0; i < 4 && strTag[i] != 0; i++) ach[i] = strTag[i];
  bmw_pstrm->Write(ach, 4);
}

void CBinaryMetaWriter::WriteHeader(void) {
  bmw_pstrm->Write(MD_MAGIC_ENGINE, 4);
  bmw_pstrm->Write(MD_MAGIC_META, 4);
  WriteInt("", SLONG(MD_ENDIAN_MARK));
  WriteInt("", MD_FORMAT_VERSION);
  WriteString("", mdGetMetaVersionText());
}

void CBinaryMetaWriter::Finish(void) {
  EndBlock();
  bmw_pstrm->Write(MD_MAGIC_META, 4);
  bmw_pstrm->Write(MD_END_MARKER, 4);
}

void CBinaryMetaWriter::WriteInt(const CHAR *, SLONG slValue) {
  UBYTE aub[4];
  mdPutLE32(aub, ULONG(slValue));
  bmw_pstrm->Write(aub, 4);
}

void CBinaryMetaWriter::WriteRaw(const CHAR *, const void *pvBytes, SLONG ctBytes) {
  if (ctBytes > 0) bmw_pstrm->Write(pvBytes, ctBytes);
}

void CBinaryMetaWriter::WriteKind(const CHAR *, SLONG slKind) { WriteInt("", slKind); }

void CBinaryMetaWriter::WriteString(const CHAR *, const CString &strText) {
  const INDEX ctChars = strText.Length();
  WriteInt("", ctChars);
  if (ctChars > 0) bmw_pstrm->Write(strText.Text(), ctChars);
}

void CBinaryMetaWriter::BeginBlock(const CHAR *, const CHAR *strTag) { WriteTag(strTag); }

void CBinaryMetaWriter::BeginList(const CHAR *, const CHAR *strTag, SLONG ctCount) {
  WriteTag(strTag);
  WriteInt("", ctCount);
}
