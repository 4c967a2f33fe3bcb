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

CBinaryMetaReader::~CBinaryMetaReader(void) {
  if (Held() <= 0) return;
  // What the file holds after the items is its owner's to read. A stream
  // that cannot seek has already failed a read, and is left as it is.
  try {
    mr_pstrm->SetPos(GetPos());
  } catch (...) {}
}

SLONG CBinaryMetaReader::GetPos(void) { return mr_pstrm->GetPos() - Held(); }

void CBinaryMetaReader::TakeBeyondBlock(UBYTE *pubBuffer, SLONG ctBytes) {
  const SLONG ctHeld = Held();
  if (ctHeld > 0) std::memcpy(pubBuffer, mr_pubNext, size_t(ctHeld));
  pubBuffer += ctHeld;
  ctBytes -= ctHeld;
  mr_pubNext = mr_pubEnd = bmr_aubBlock;
  const SLONG ctLeft = mr_pstrm->GetSize() - mr_pstrm->GetPos();
  // Large items go straight where they belong; a read past the end goes to
  // the stream too, which reports it.
  if (ctBytes >= BMR_BLOCK_SIZE || ctBytes > ctLeft) {
    mr_pstrm->Read(pubBuffer, ctBytes);
    return;
  }
  const SLONG ctRead = mr_pstrm->Read(bmr_aubBlock, ctLeft < BMR_BLOCK_SIZE ? ctLeft : BMR_BLOCK_SIZE);
  const SLONG ctGot = ctRead > 0 ? ctRead : 0;
  if (ctBytes > ctGot) {
    // The stream gave less than it said it holds.
    if (ctGot > 0) std::memcpy(pubBuffer, bmr_aubBlock, size_t(ctGot));
    mr_pstrm->Read(pubBuffer + ctGot, ctBytes - ctGot);
    return;
  }
  std::memcpy(pubBuffer, bmr_aubBlock, size_t(ctBytes));
  mr_pubNext = bmr_aubBlock + ctBytes;
  mr_pubEnd = bmr_aubBlock + ctGot;
}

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
  if (Held() >= 4) {
    slValue = SLONG(mdGetLE32(mr_pubNext));
    mr_pubNext += 4;
    return;
  }
  UBYTE aub[4];
  Take(aub, 4);
  slValue = SLONG(mdGetLE32(aub));
}

void CBinaryMetaReader::ReadKind(const char *strLabel, SLONG &slKind) { ReadInt(strLabel, slKind); }

void CBinaryMetaReader::ReadString(const char *strLabel, CString &strValue) {
  SLONG slLength = 0;
  ReadInt(strLabel, slLength);
  // A text that lies whole in the block is there: only a longer one needs
  // the stream asked how much it still holds.
  const BOOL bInBlock = slLength >= 0 && slLength <= Held();
  if (!bInBlock && (slLength < 0 || slLength > GetBytesLeft())) ErrorF("Invalid string length %1", slLength);
  // A zero byte inside the text ends it, as for every CString.
  if (bInBlock) {
    const UBYTE *pub = mr_pubNext;
    const void *pvZero = std::memchr(pub, 0, size_t(slLength));
    const SLONG ctChars = pvZero != nullptr ? SLONG(static_cast<const UBYTE *>(pvZero) - pub) : slLength;
    strValue.AssignText(reinterpret_cast<const char *>(pub), ctChars);
    mr_pubNext += slLength;
    return;
  }
  strValue.Clear();
  if (slLength == 0) return;
  strReallocBuffer(strValue, slLength);
  Take(strValue.Buffer(), slLength);
  strValue.Buffer()[slLength] = 0;
  const INDEX ctChars = strLen(strValue.Text());
  if (ctChars != slLength) strReallocBuffer(strValue, ctChars);
}

void CBinaryMetaReader::ReadRaw(const char *, void *pvBuffer, SLONG ctBytes) {
  if (ctBytes <= 0) return;
  Take(pvBuffer, ctBytes);
}

void CBinaryMetaReader::ExpectTag(const char *strTag) {
  UBYTE aub[4];
  Take(aub, 4);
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
