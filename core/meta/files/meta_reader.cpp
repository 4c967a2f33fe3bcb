#include "core/meta/files/meta_reader.h"

#include <emmintrin.h>

#include <cstring>

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/strings/string_buffer.h"

CMetaReader *md_pmrCurrentReader = nullptr;

SLONG CMetaReader::GetPos(void) { return mr_pstrm->GetPos(); }

SLONG CMetaReader::GetBytesLeft(void) {
  const SLONG slLeft = mr_pstrm->GetSize() - GetPos();
  return slLeft > 0 ? slLeft : 0;
}

void CMetaReader::CheckCount(SLONG ctCount, SLONG slMinStoredSize) {
  if (ctCount < 0) ErrorF("Invalid count %1", ctCount);
  const SQUAD slEach = slMinStoredSize > 0 ? slMinStoredSize : 1;
  const SQUAD slNeeded = SQUAD(ctCount) * slEach / GetBytesPerStoredByte();
  if (slNeeded > GetBytesLeft()) ErrorF("Invalid count %1 (only %2 bytes left)", ctCount, GetBytesLeft());
}

namespace {
// How many characters of a stored text of slLength bytes come before its
// first zero byte, which ends it as it ends every CString. A text of up to
// 16 bytes with 16 bytes readable from its start is looked at in one step.
SLONG TextLength(const UBYTE *pub, SLONG slLength, BOOL bSixteenReadable) {
  if (bSixteenReadable && slLength <= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pub));
    const unsigned uZeros = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))) | (1u << slLength);
    return SLONG(__builtin_ctz(uZeros));
  }
  const void *pvZero = std::memchr(pub, 0, size_t(slLength));
  return pvZero != nullptr ? SLONG(static_cast<const UBYTE *>(pvZero) - pub) : slLength;
}
}  // namespace

void CMetaReader::TakeString(const char *strLabel, CString &strValue) {
  const SLONG ctHeld = SLONG(mr_pubEnd - mr_pubNext);
  if (ctHeld >= 4 && strValue.str_pchBuffer == strSharedEmpty()) {
    const SLONG slLength = SLONG(mdGetLE32(mr_pubNext));
    if (slLength > 0 && slLength <= ctHeld - 4) {
      const UBYTE *pub = mr_pubNext + 4;
      const SLONG ctChars = TextLength(pub, slLength, ctHeld - 4 >= 16);
      // A text that a zero byte empties takes the general way.
      if (ctChars > 0) {
        CHAR *pch = strAllocateBuffer(ctChars);
        strMoveShortText(pch, reinterpret_cast<const CHAR *>(pub), ctChars);
        pch[ctChars] = 0;
        strValue.str_pchBuffer = pch;
        strTrackIfOn(pch, ctChars);
        mr_pubNext = pub + slLength;
        return;
      }
    }
  }
  ReadString(strLabel, strValue);
}

void CMetaReader::ErrorText(const CString &strMessage) {
  Error(strMessage);
  // Every form's Error throws; this keeps the promise should one not.
  throw QuorvelEngine::CSimpleException(strMessage);
}
