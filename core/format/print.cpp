#include "core/format/print.h"

#include "core/errors/code_guard.h"
#include "core/format/formatter.h"
#include "core/format/scanner.h"

#include <cstring>

namespace {

// Stores what fits and counts everything.
struct BoundedBuffer {
  char *bb_pchBuffer;
  INDEX bb_ctRoom;
  INDEX bb_ctChars;
};

void StoreBounded(char ch, void *pv) {
  BoundedBuffer &bb = *static_cast<BoundedBuffer *>(pv);
  if (bb.bb_ctChars < bb.bb_ctRoom) bb.bb_pchBuffer[bb.bb_ctChars] = ch;
  bb.bb_ctChars++;
}

struct TextSource {
  const char *ts_pchNext;
  INDEX ts_ctHanded;  // characters handed out
  BOOL ts_bHolding;   // the last call handed out a character
};

BOOL ReadTextChar(char *pchCell, void *pv) {
  TextSource &ts = *static_cast<TextSource *>(pv);
  *pchCell = *ts.ts_pchNext;
  ts.ts_bHolding = *pchCell != 0;
  if (!ts.ts_bHolding) return FALSE;
  ts.ts_pchNext++;
  ts.ts_ctHanded++;
  return TRUE;
}

}  // namespace

CString strPrintFV(const char *strTemplate, const FormatArgList &fal) {
  // The first pass counts, and keeps the text when it is short; the result
  // is allocated once at its exact size.
  char achShort[256];
  BoundedBuffer bb{achShort, INDEX(sizeof(achShort)), 0};
  strFormatWithCallback(StoreBounded, &bb, strTemplate, fal);
  const INDEX ctChars = bb.bb_ctChars;
  CString strResult;
  strResult.Allocate(ctChars);
  if (ctChars == 0) return strResult;
  if (ctChars <= bb.bb_ctRoom) {
    memcpy(strResult.Buffer(), achShort, size_t(ctChars));
  } else {
    bb = BoundedBuffer{strResult.Buffer(), ctChars, 0};
    strFormatWithCallback(StoreBounded, &bb, strTemplate, fal);
  }
  strResult.Buffer()[ctChars] = 0;
  return strResult;
}

INDEX strScanFV(const char *strText, const char *strTemplate, const FormatArgList &fal) {
  if (CODEGUARD_FAILS(strText != nullptr)) return -1;
  TextSource ts{strText, 0, FALSE};
  if (!strScanWithCallback(ReadTextChar, &ts, strTemplate, fal)) return -1;
  // The current character was read but not consumed.
  return ts.ts_ctHanded - (ts.ts_bHolding ? 1 : 0);
}

CString strFromFloat(FLOAT f) { return strPrintF("%1", f); }
