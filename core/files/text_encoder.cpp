/*
 * Converts between a stream's bytes and 16-bit characters through four function tables, one for
 * each encoding. An encoder keeps no position or buffer of its own, so its calls work from
 * wherever the stream stands. Reading and peeking share helpers that stop at the stream's end, and
 * a count smaller than asked is how the decoders notice a character cut short. Reading also adds
 * to the byte statistics, while peeking does not.
 */
#include "core/files/text_encoder.h"

#include "core/files/stream.h"
#include "core/memory/memory.h"
#include "core/text/utf8.h"

#include <new>

namespace {

constexpr WCHAR CH_CR = 13;
constexpr WCHAR CH_TAB = 9;

CStreamImp &Imp(CTextEncoder &te) { return *te.te_pstrm->strm_pimp; }

// Can be zero or less when the position is at or past the end, so callers test for that before
// they touch the data.
SLONG Remaining(CTextEncoder &te) {
  CStreamImp &imp = Imp(te);
  return imp.GetSize() - imp.GetPos();
}

// Reads up to ct bytes, never past the end; the count read is counted.
SLONG ReadBytes(CTextEncoder &te, UBYTE *pub, SLONG ct) {
  // Each ANSI character and each first byte of a UTF-8 sequence comes this way, with a single end
  // test in place of asking for size and position.
  if (ct == 1) {
    CStreamImp &imp = Imp(te);
    if (imp.IsAtEOF()) return 0;
    const SLONG ctRead = imp.Read(pub, 1);
    filCountBytesRead(ctRead);
    return ctRead;
  }
  const SLONG slLeft = Remaining(te);
  if (ct > slLeft) ct = slLeft;
  if (ct <= 0) return 0;
  const SLONG ctRead = Imp(te).Read(pub, ct);
  filCountBytesRead(ctRead);
  return ctRead;
}

SLONG PeekBytes(CTextEncoder &te, UBYTE *pub, SLONG ct) {
  const SLONG slLeft = Remaining(te);
  if (ct > slLeft) ct = slLeft;
  if (ct <= 0) return 0;
  return Imp(te).Peek(pub, ct);
}

void WriteBytes(CTextEncoder &te, const UBYTE *pub, SLONG ct) { Imp(te).Write(pub, ct); }

// WriteByteOrderMark calls its table entry without a null test, so ANSI needs a function here even
// though it has no mark to write.
void NoByteOrderMark(CTextEncoder &) {}

// ANSI: one byte per character.
WCHAR WidenANSI(UBYTE ub) { return ub == CH_CR ? CH_CR : strWidenChar(CHAR(ub)); }

BOOL ReadCharANSI(CTextEncoder &te, WCHAR &wc) {
  UBYTE ub;
  if (ReadBytes(te, &ub, 1) != 1) return FALSE;
  wc = WidenANSI(ub);
  return TRUE;
}

WCHAR PeekCharANSI(CTextEncoder &te) {
  UBYTE ub;
  return PeekBytes(te, &ub, 1) == 1 ? WidenANSI(ub) : 0;
}

void WriteCharANSI(CTextEncoder &te, WCHAR wc) {
  // CR skips the narrowing rule, just as it skips widening on the way in, so a written CR reads
  // back as CR. The folding of line ends compares with that exact value.
  const UBYTE ub = wc == CH_CR ? UBYTE(CH_CR) : UBYTE(strNarrowChar(wc));
  WriteBytes(te, &ub, 1);
}

CHAR NarrowANSI(WCHAR wc) { return strNarrowChar(wc); }

// UTF-8: one sequence per character.
WCHAR DecodeUTF8(const UBYTE *pub, SLONG ctHave) {
  const INDEX ctNeed = strUTF8SequenceLength(CHAR(pub[0]));
  if (ctNeed == 1) return pub[0] == CH_TAB ? WCHAR(' ') : WCHAR(pub[0]);
  // A need of 0 marks a byte that cannot start a sequence. Too few bytes happens when peeking near
  // the end: E2 82 as the last two bytes peeks as the replacement character, while ReadCharUTF8
  // consumes both and returns FALSE.
  if (ctNeed == 0 || ctHave < ctNeed) return STR_REPLACEMENT_CHAR;
  // The third byte is taken only when the sequence has one, since the caller may not have filled
  // it. The last cell stays 0 as a terminator.
  CHAR achSeq[4] = {CHAR(pub[0]), CHAR(pub[1]), ctNeed > 2 ? CHAR(pub[2]) : CHAR(0), 0};
  INDEX iRead = 0;
  return strDecodeUTF8Char(achSeq, iRead);
}

BOOL ReadCharUTF8(CTextEncoder &te, WCHAR &wc) {
  UBYTE aub[3];
  if (ReadBytes(te, aub, 1) != 1) return FALSE;
  const INDEX ctNeed = strUTF8SequenceLength(CHAR(aub[0]));
  if (ctNeed > 1) {
    // A sequence cut short by the end reads as nothing, and what is left of
    // it is consumed so that the stream stands at its end.
    if (ReadBytes(te, aub + 1, ctNeed - 1) != ctNeed - 1) return FALSE;
  }
  // A byte that cannot start a sequence has ctNeed 0 and is passed on as a length of 1: it alone
  // is consumed, reads as the replacement character, and decoding resumes at the next byte.
  wc = DecodeUTF8(aub, ctNeed > 1 ? ctNeed : 1);
  return TRUE;
}

WCHAR PeekCharUTF8(CTextEncoder &te) {
  UBYTE aub[3];
  const SLONG ct = PeekBytes(te, aub, 3);
  return ct > 0 ? DecodeUTF8(aub, ct) : 0;
}

CHAR NarrowUTF8(WCHAR wc) { return wc == CH_TAB ? ' ' : CHAR(UBYTE(wc)); }

// Nothing is encoded here, only the low byte goes out. CStream::PutString sign-extends its bytes,
// so 0xC3 arrives as 0xFFC3 and is written as C3 again.
void WriteCharUTF8(CTextEncoder &te, WCHAR wc) {
  const UBYTE ub = UBYTE(NarrowUTF8(wc));
  WriteBytes(te, &ub, 1);
}

void WriteByteOrderMarkUTF8(CTextEncoder &te) {
  static const UBYTE aubBOM[3] = {0xEF, 0xBB, 0xBF};
  WriteBytes(te, aubBOM, 3);
}

// UTF-16: two bytes per character, in either order.
template <bool BIG> WCHAR Combine(const UBYTE *pub) {
  // The bytes 20 AC give 0x20AC in big-endian order and 0xAC20 in little-endian order.
  return BIG ? WCHAR(pub[0] << 8 | pub[1]) : WCHAR(pub[1] << 8 | pub[0]);
}

template <bool BIG> BOOL ReadCharUTF16(CTextEncoder &te, WCHAR &wc) {
  UBYTE aub[2];
  // A lone last byte is consumed and reads as nothing.
  if (ReadBytes(te, aub, 2) != 2) return FALSE;
  wc = Combine<BIG>(aub);
  return TRUE;
}

template <bool BIG> WCHAR PeekCharUTF16(CTextEncoder &te) {
  UBYTE aub[2];
  return PeekBytes(te, aub, 2) == 2 ? Combine<BIG>(aub) : 0;
}

template <bool BIG> void WriteCharUTF16(CTextEncoder &te, WCHAR wc) {
  const UBYTE aub[2] = {BIG ? UBYTE(wc >> 8) : UBYTE(wc), BIG ? UBYTE(wc) : UBYTE(wc >> 8)};
  WriteBytes(te, aub, 2);
}

// Writing the mark as an ordinary character puts its bytes in the right order: FF FE for
// little-endian, FE FF for big-endian, the pairs that CStream::DetectTextEncoding looks for.
template <bool BIG> void WriteByteOrderMarkUTF16(CTextEncoder &te) { WriteCharUTF16<BIG>(te, 0xFEFF); }

// Entries match the fields of TextEncoderFunctions by position, so a change of that struct's order
// has to be made in all four tables.
const TextEncoderFunctions _tefANSI = {ReadCharANSI,    PeekCharANSI, WriteCharANSI,
                                       NoByteOrderMark, NarrowANSI,   TEN_ANSI};
const TextEncoderFunctions _tefUTF8 = {ReadCharUTF8,           PeekCharUTF8, WriteCharUTF8,
                                       WriteByteOrderMarkUTF8, NarrowUTF8,   TEN_UTF8};
const TextEncoderFunctions _tefUTF16LE = {ReadCharUTF16<false>,           PeekCharUTF16<false>, WriteCharUTF16<false>,
                                          WriteByteOrderMarkUTF16<false>, NarrowANSI,           TEN_UTF16LE};
const TextEncoderFunctions _tefUTF16BE = {ReadCharUTF16<true>,           PeekCharUTF16<true>, WriteCharUTF16<true>,
                                          WriteByteOrderMarkUTF16<true>, NarrowANSI,          TEN_UTF16BE};

}  // namespace

CTextEncoderANSI::CTextEncoderANSI(CStream *pstrm) : CTextEncoder{&_tefANSI, pstrm} {}
CTextEncoderUTF8::CTextEncoderUTF8(CStream *pstrm) : CTextEncoder{&_tefUTF8, pstrm} {}
CTextEncoderUTF16LE::CTextEncoderUTF16LE(CStream *pstrm) : CTextEncoder{&_tefUTF16LE, pstrm} {}
CTextEncoderUTF16BE::CTextEncoderUTF16BE(CStream *pstrm) : CTextEncoder{&_tefUTF16BE, pstrm} {}

CTextEncoder *filNewTextEncoder(INDEX iEncoding, CStream *pstrm) {
  // The base size is enough for every kind, because the derived encoders add no fields.
  return filInitTextEncoder(memAllocate(sizeof(CTextEncoder), nullptr), iEncoding, pstrm);
}

// Overwrites whatever record the block held without destroying it, which works because encoders
// own nothing. An encoding number outside the list gives an ANSI encoder.
CTextEncoder *filInitTextEncoder(void *pv, INDEX iEncoding, CStream *pstrm) {
  switch (iEncoding) {
    case TEN_UTF8: return new (pv) CTextEncoderUTF8(pstrm);
    case TEN_UTF16LE: return new (pv) CTextEncoderUTF16LE(pstrm);
    case TEN_UTF16BE: return new (pv) CTextEncoderUTF16BE(pstrm);
    default: return new (pv) CTextEncoderANSI(pstrm);
  }
}

void filFreeTextEncoder(CTextEncoder *pte) { memFree(pte); }
