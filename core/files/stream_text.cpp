#include "core/errors/exception.h"
#include "core/files/plain_line.h"
#include "core/files/stream.h"
#include "core/format/formatter.h"
#include "core/format/scanner.h"
#include "core/format/translate.h"
#include "core/memory/memory.h"

#include <cstring>
#include <utility>
#include <vector>

using QuorvelEngine::CFileException;

namespace {

constexpr WCHAR CH_LF = 10;
constexpr WCHAR CH_CR = 13;

void PrintSink(char ch, void *pvData) {
  CTextEncoder &te = *static_cast<CStream *>(pvData)->strm_pte;
  const WCHAR wc = strWidenChar(ch);
  if (wc == CH_LF) te.WriteChar(CH_CR);
  te.WriteChar(wc);
}

// The stream being scanned, and where its last character read starts.
struct ScannedStream {
  CStream &ss_strm;
  SLONG ss_slLastChar;
};

BOOL ScanSourceChar(char *pchCell, void *pvData) {
  ScannedStream &ss = *static_cast<ScannedStream *>(pvData);
  CStream &strm = ss.ss_strm;
  ss.ss_slLastChar = strm.GetPos();
  WCHAR wc = 0;
  const BOOL bRead = strm.ReadFoldedChar(wc);
  *pchCell = bRead ? strNarrowChar(wc) : 0;
  return bRead;
}

// Bytes that read as UTF-8 with at least one character outside ASCII: every
// sequence well formed, of the lengths the reader decodes (up to three bytes,
// no overlong forms, no surrogates). Text without a byte-order mark that
// passes is UTF-8; any other is taken byte by byte.
BOOL IsUTF8BeyondASCII(const UBYTE *pub, size_t ct) {
  BOOL bBeyond = FALSE;
  for (size_t i = 0; i < ct;) {
    const UBYTE ub = pub[i];
    if (ub < 0x80) {
      i++;
      continue;
    }
    bBeyond = TRUE;
    size_t ctFollow = 0;
    UBYTE ubLow = 0x80, ubHigh = 0xBF;
    if (ub >= 0xC2 && ub <= 0xDF) {
      ctFollow = 1;
    } else if (ub >= 0xE0 && ub <= 0xEF) {
      ctFollow = 2;
      if (ub == 0xE0) ubLow = 0xA0;
      if (ub == 0xED) ubHigh = 0x9F;
    } else {
      return FALSE;
    }
    if (i + ctFollow >= ct) return FALSE;
    if (pub[i + 1] < ubLow || pub[i + 1] > ubHigh) return FALSE;
    if (ctFollow == 2 && (pub[i + 2] < 0x80 || pub[i + 2] > 0xBF)) return FALSE;
    i += ctFollow + 1;
  }
  return bBeyond;
}

// At most this much of a text is looked at to tell UTF-8 from bytes.
constexpr SLONG TEXT_SNIFF_LIMIT = 16 << 20;

}  // namespace

void CStream::SetEncoding(INDEX iEncoding) {
  // Every open sets one: encoders are records of one size, so the block is
  // used again.
  if (strm_pte != nullptr) {
    filInitTextEncoder(strm_pte, iEncoding, this);
    return;
  }
  strm_pte = filNewTextEncoder(iEncoding, this);
}

void CStream::SetEncodingANSI(void) { SetEncoding(TEN_ANSI); }
void CStream::SetEncodingUTF8(void) { SetEncoding(TEN_UTF8); }
void CStream::SetEncodingUTF16LE(void) { SetEncoding(TEN_UTF16LE); }
void CStream::SetEncodingUTF16BE(void) { SetEncoding(TEN_UTF16BE); }

void CStream::DetectTextEncoding(void) {
  const SLONG slSize = GetSize();
  UBYTE aub[3] = {0, 0, 0};
  if (slSize > 1) {
    strm_pimp->Peek(aub, 2);
    if (aub[0] == 0xFF && aub[1] == 0xFE) {
      SetEncodingUTF16LE();
      MovePos(2);
      return;
    }
    if (aub[0] == 0xFE && aub[1] == 0xFF) {
      SetEncodingUTF16BE();
      MovePos(2);
      return;
    }
  }
  if (slSize > 2) {
    strm_pimp->Peek(aub, 3);
    if (aub[0] == 0xEF && aub[1] == 0xBB && aub[2] == 0xBF) {
      SetEncodingUTF8();
      MovePos(3);
      return;
    }
  }
  const SLONG slLeft = slSize - GetPos();
  if (slLeft > 0) {
    std::vector<UBYTE> aub(size_t(slLeft < TEXT_SNIFF_LIMIT ? slLeft : TEXT_SNIFF_LIMIT));
    const SLONG ctPeeked = strm_pimp->Peek(aub.data(), SLONG(aub.size()));
    if (ctPeeked > 0 && IsUTF8BeyondASCII(aub.data(), size_t(ctPeeked))) {
      SetEncodingUTF8();
      return;
    }
  }
  SetEncodingANSI();
}

BOOL CStream::ReadFoldedChar(WCHAR &wc) {
  if (!strm_pte->ReadChar(wc)) {
    wc = 0;
    return FALSE;
  }
  if (wc == CH_CR) {
    if (strm_pte->PeekChar() == CH_LF) strm_pte->ReadChar(wc);
    wc = CH_LF;
  } else if (wc == CH_LF) {
    WCHAR wcNext;
    if (strm_pte->PeekChar() == CH_CR) strm_pte->ReadChar(wcNext);
  }
  return TRUE;
}

WCHAR CStream::GetChar(void) {
  WCHAR wc;
  if (ReadFoldedChar(wc)) return wc;
  if (IsAtEOF()) throw CFileException(strTranslate("ZODUStream.EndOfFile=EOF reached!"), GetDescription());
  return 0;
}

namespace {

// A line being built as UTF-8: in a buffer on the stack while it is short,
// in the string itself once it outgrows that, so that a short line costs
// one allocation of its own length.
struct LineBuffer {
  CString lb_str;
  CHAR lb_achLocal[256];
  CHAR *lb_pch = lb_achLocal;
  INDEX lb_ctCapacity = INDEX(sizeof(lb_achLocal)) - 1;  // bytes, the terminator not counted
  INDEX lb_iWrite = 0;
  INDEX lb_iFirstNul = -1;  // where the first NUL character was written; -1: none

  // Room for ct more bytes.
  CHAR *Reserve(INDEX ct) {
    if (lb_iWrite + ct >= lb_ctCapacity) {
      lb_ctCapacity = lb_iWrite + ct + 256;
      strReallocBuffer(lb_str, lb_ctCapacity);
      if (lb_pch == lb_achLocal) std::memcpy(lb_str.Buffer(), lb_achLocal, size_t(lb_iWrite));
      lb_pch = lb_str.Buffer();
    }
    return lb_pch;
  }
  // One byte where Reserve made room.
  void Put(CHAR ch) {
    if (ch == 0 && lb_iFirstNul < 0) lb_iFirstNul = lb_iWrite;
    lb_pch[lb_iWrite++] = ch;
  }
  void Add(WCHAR wc) {
    if (wc == 0 && lb_iFirstNul < 0) lb_iFirstNul = lb_iWrite;
    strEncodeUTF8Char(wc, Reserve(3), lb_iWrite);
  }
  CString Finish(BOOL &bHeldNul) {
    lb_pch[lb_iWrite] = 0;
    // The text ends at the first NUL character.
    bHeldNul = lb_iFirstNul >= 0;
    const INDEX ctText = bHeldNul ? lb_iFirstNul : lb_iWrite;
    if (lb_pch == lb_achLocal) {
      if (ctText > 0) {
        strReallocBuffer(lb_str, ctText);
        std::memcpy(lb_str.Buffer(), lb_achLocal, size_t(ctText));
      }
    } else {
      strReallocBuffer(lb_str, ctText);
    }
    return std::move(lb_str);
  }
};

enum : INDEX {
  RUN_LINE_ENDED = 0,  // the line and its end are read
  RUN_GO_ON = 1,       // the next character needs the character-wise path
};

// A line's first block is small, since most lines are; each further block
// of the same line is twice as large, up to this.
constexpr SLONG CT_TEXT_FIRST_BLOCK = 64;
constexpr SLONG CT_TEXT_BLOCK = 256;

}  // namespace

namespace {

// Printable ASCII (0x20 to 0x7E) reads the same in both 8-bit encodings, so
// a run of it is copied whole; any other byte goes through the byte-wise
// rule. Returns how many leading bytes of the block are plain.
inline SLONG CopyPlainRun(const UBYTE *pub, SLONG ct, CHAR *pchOut) {
  const SLONG ctPlain = filPlainRunLength(pub, ct);
  std::memcpy(pchOut, pub, size_t(ctPlain));
  return ctPlain;
}

}  // namespace

// Reads the plain ASCII part of a line in blocks, exactly as the encoder
// would character by character: bytes of 128 and up, and a line end at the
// block's edge, are left to the character-wise path.
INDEX CStream::ReadAsciiRun(void *pvLine, BOOL &bAny) {
  LineBuffer &lb = *static_cast<LineBuffer *>(pvLine);
  const BOOL bANSI = strm_pte->GetEncoding() == TEN_ANSI;
  UBYTE aub[CT_TEXT_BLOCK];
  for (SLONG ctBlock = CT_TEXT_FIRST_BLOCK;; ctBlock = ctBlock < CT_TEXT_BLOCK ? 2 * ctBlock : CT_TEXT_BLOCK) {
    // Bytes the implementation holds at hand are scanned where they lie,
    // as many as lie there in one piece (never past the end); only the others
    // need the size and position.
    const UBYTE *pub = nullptr;
    SLONG ct = strm_pimp->PeekInPlace(pub, ctBlock);
    if (ct <= 0) {
      const SLONG ctLeft = GetSize() - GetPos();
      if (ctLeft <= 0) return RUN_GO_ON;
      ct = ctLeft < ctBlock ? ctLeft : ctBlock;
      strm_pimp->Peek(aub, ct);
      pub = aub;
    }
    CHAR *pchOut = lb.Reserve(ct);
    INDEX iResult = RUN_GO_ON;
    SLONG ctConsumed = 0;
    SLONG i = 0;
    while (i < ct) {
      const SLONG ctPlain = CopyPlainRun(pub + i, ct - i, pchOut + lb.lb_iWrite);
      if (ctPlain > 0) {
        lb.lb_iWrite += ctPlain;
        i += ctPlain;
        bAny = TRUE;
        if (i >= ct) break;
      }
      const UBYTE ub = pub[i];
      if (ub >= 0x80) break;
      if (ub == CH_CR || ub == CH_LF) {
        if (i + 1 >= ct) break;
        const UBYTE ubNext = pub[i + 1];
        const BOOL bPair = (ub == CH_CR && ubNext == CH_LF) || (ub == CH_LF && ubNext == CH_CR);
        ctConsumed = i + 1 + (bPair ? 1 : 0);
        iResult = RUN_LINE_ENDED;
        break;
      }
      lb.Put(bANSI ? CHAR(strWidenChar(CHAR(ub))) : (ub == '\t' ? ' ' : CHAR(ub)));
      bAny = TRUE;
      i++;
    }
    if (iResult != RUN_LINE_ENDED) ctConsumed = i;
    if (ctConsumed > 0) {
      MovePos(ctConsumed);
      filCountBytesRead(ctConsumed);
    }
    if (iResult == RUN_LINE_ENDED || i < ct) return iResult;
  }
}

CString CStream::ReadLine(void) {
  BOOL bHeldNul;
  return ReadLine(bHeldNul);
}

CString CStream::ReadLine(BOOL &bHeldNul) {
  bHeldNul = FALSE;
  // Most lines are plain ASCII and lie whole, their end included, in the
  // bytes the implementation holds at hand: found by one scan and copied
  // once, straight into the string returned.
  SLONG ctConsumed = 0;
  const INDEX iEncoding = strm_pte->GetEncoding();
  CString strLine =
      iEncoding == TEN_ANSI || iEncoding == TEN_UTF8 ? strm_pimp->ReadPlainLine(ctConsumed) : CString();
  if (ctConsumed > 0) {
    filCountBytesRead(ctConsumed);
  } else {
    strLine = ReadLineByParts(bHeldNul);
  }
  return strLine;
}

CString CStream::ReadLineByParts(BOOL &bHeldNul) {
  const INDEX iEncoding = strm_pte->GetEncoding();
  const BOOL bBlocks = (iEncoding == TEN_ANSI || iEncoding == TEN_UTF8) && strm_pimp->IsPeekCheap();
  LineBuffer lb;
  BOOL bAny = FALSE;
  if (bBlocks) {
    if (ReadAsciiRun(&lb, bAny) == RUN_LINE_ENDED) return lb.Finish(bHeldNul);
  }
  WCHAR wc;
  const SLONG slBefore = GetPos();
  if (!ReadFoldedChar(wc)) {
    if (bAny) return lb.Finish(bHeldNul);
    // A last character cut short by the end (half a UTF-16 unit, part of a
    // UTF-8 sequence) is consumed and reads as nothing: it ends the last
    // line there, so that a reader that saw bytes left gets a line for them.
    if (GetPos() != slBefore) return lb.Finish(bHeldNul);
    if (IsAtEOF()) throw CFileException(strTranslate("ZODUStream.EndOfFile=EOF reached!"), GetDescription());
    return CString();
  }
  while (wc != CH_CR && wc != CH_LF) {
    lb.Add(wc);
    // Nothing more to read (the end of the stream) ends the line too.
    if (!ReadFoldedChar(wc)) break;
  }
  return lb.Finish(bHeldNul);
}

void CStream::PutString(const CHAR *strText) {
  for (const CHAR *pch = strText; *pch != 0; pch++) {
    if (*pch == '\n') {
      strm_pte->WriteChar(CH_CR);
      strm_pte->WriteChar(CH_LF);
    } else {
      strm_pte->WriteChar(WCHAR(SWORD(SBYTE(*pch))));
    }
  }
  strm_pte->WriteChar(CH_CR);
  strm_pte->WriteChar(CH_LF);
}

void CStream::PrintFV(const CHAR *strFormat, const FormatArgList &fal) {
  strFormatWithCallback(PrintSink, this, strFormat, fal);
}

SLONG CStream::ScanFV(const CHAR *strFormat, const FormatArgList &fal) {
  const SLONG slStart = GetPos();
  ScannedStream ss{*this, slStart};
  if (!strScanWithCallback(ScanSourceChar, &ss, strFormat, fal)) return -1;
  // The character that ended the scan is left to read, whatever its size.
  if (!IsAtEOF()) SetPos(ss.ss_slLastChar);
  return GetPos() - slStart;
}
