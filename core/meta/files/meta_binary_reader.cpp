#include "core/meta/files/meta_binary_reader.h"

#include <cstring>

#include "core/errors/exception.h"
#include "core/files/stream.h"

namespace {

// A tag for an error message: bytes outside printable ASCII become 0x1F, so
// that a damaged file cannot put control characters into the log.
CString PrintableTag(const UBYTE aub[4]) {
  CHAR ach[5];
  for (INDEX i = 0; i < 4; i++) ach[i] = (aub[i] >= 0x20 && aub[i] < 0x7F) ? CHAR(aub[i]) : CHAR(0x1F);
  ach[4] = 0;
  return CString(ach);
}
}  // namespace

BOOL CBinaryMetaReader::Recognise(void) {
  if (mr_pstrm->GetSize() - mr_pstrm->GetPos() < 4) return FALSE;
  UBYTE aub[4] = {};
  if (mr_pstrm->Peek(aub, 4) != 4) return FALSE;
  return std::memcmp(aub, "ZVQE", 4) == 0;
}

SLONG CBinaryMetaReader::ReadHeader(void) {
  ExpectTag("ZVQE");
  ExpectTag("META");
  SLONG slMark = 0;
  ReadInt("", slMark);
  if (ULONG(slMark) == MD_ENDIAN_MARK_SWAPPED) Error("Unsupported endianness");
  if (ULONG(slMark) != MD_ENDIAN_MARK) ErrorF("Wrong endianness cookie %1.", strFmt(ULONG(slMark), "x"));
  SLONG slVersion = 0;
  ReadInt("", slVersion);
  mr_slVersion = slVersion;
  if (slVersion >= 2) {
    CString strVersionText;
    ReadString("", strVersionText);
  }
  return slVersion;
}

void CBinaryMetaReader::Finish(void) {
  EndBlock();
  if (mr_slVersion > 2) {
    ExpectTag("META");
    ExpectTag("END ");
  }
}

void CBinaryMetaReader::ReadInt(const char *, SLONG &slValue) {
  UBYTE aub[4];
  mr_pstrm->Read(aub, 4);
  slValue = SLONG(mdGetLE32(aub));
}

void CBinaryMetaReader::ReadKind(const char *strLabel, SLONG &slKind) { ReadInt(strLabel, slKind); }

void CBinaryMetaReader::ReadString(const char *strLabel, CString &strValue) {
  SLONG slLength = 0;
  ReadInt(strLabel, slLength);
  if (slLength < 0 || slLength > GetBytesLeft()) ErrorF("Invalid string length %1", slLength);
  strValue.Clear();
  if (slLength == 0) return;
  strReallocBuffer(strValue, slLength);
  mr_pstrm->Read(strValue.Buffer(), slLength);
  strValue.Buffer()[slLength] = 0;
  // A zero byte inside the text ends it, as for every CString.
  strReallocBuffer(strValue, strLen(strValue.Text()));
}

void CBinaryMetaReader::ReadRaw(const char *, void *pvBuffer, SLONG ctBytes) {
  if (ctBytes <= 0) return;
  mr_pstrm->Read(pvBuffer, ctBytes);
}

void CBinaryMetaReader::ExpectTag(const char *strTag) {
  UBYTE aub[4];
  mr_pstrm->Read(aub, 4);
  if (std::memcmp(aub, strTag, 4) == 0) return;
  ErrorF("Expected %1 but found %2.", strFmt(PrintableTag(reinterpret_cast<const UBYTE *>(strTag)).Text(), "q"),
         strFmt(PrintableTag(aub).Text(), "q"));
}

void CBinaryMetaReader::BeginBlock(const char *, const char *strTag) {
  if (strTag != nullptr && strTag[0] != 0) ExpectTag(strTag);
}

void CBinaryMetaReader::BeginList(const char *strLabel, const char *strTag, SLONG &ctCount) {
  BeginBlock(strLabel, strTag);
  ReadInt(strLabel, ctCount);
  CheckCount(ctCount, 0);
}

void CBinaryMetaReader::Error(const char *strMessage) {
  throw QuorvelEngine::CSimpleException(mr_pstrm->GetDescription() + ": " + strMessage);
}
