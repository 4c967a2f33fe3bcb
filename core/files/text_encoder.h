#pragma once
// Text encoders: how a stream's bytes become 16-bit characters and back. An
// encoder is a plain record (a table of operations and its stream) freed as a
// plain heap block; it reaches the stream's implementation through the
// stream, so replacing the implementation needs no new encoder.

#include "core/text/char_class.h"

class CStream;
struct CTextEncoder;

enum : INDEX {
  TEN_ANSI = 0,
  TEN_UTF8 = 1,
  TEN_UTF16LE = 2,
  TEN_UTF16BE = 3,
};

struct TextEncoderFunctions {
  // One character; false (nothing read) at the end of the stream.
  BOOL (*tef_pReadChar)(CTextEncoder &te, WCHAR &wc);
  // The next character without consuming it; 0 at the end.
  WCHAR (*tef_pPeekChar)(CTextEncoder &te);
  void (*tef_pWriteChar)(CTextEncoder &te, WCHAR wc);
  void (*tef_pWriteByteOrderMark)(CTextEncoder &te);
  // A character as one byte of single-byte text.
  CHAR (*tef_pNarrowChar)(WCHAR wc);
  INDEX tef_iEncoding;
};

struct CTextEncoder {
  const TextEncoderFunctions *te_ptef;
  CStream *te_pstrm;

  BOOL ReadChar(WCHAR &wc) { return te_ptef->tef_pReadChar(*this, wc); }
  WCHAR PeekChar(void) { return te_ptef->tef_pPeekChar(*this); }
  void WriteChar(WCHAR wc) { te_ptef->tef_pWriteChar(*this, wc); }
  void WriteByteOrderMark(void) { te_ptef->tef_pWriteByteOrderMark(*this); }
  CHAR NarrowChar(WCHAR wc) const { return te_ptef->tef_pNarrowChar(wc); }
  INDEX GetEncoding(void) const { return te_ptef->tef_iEncoding; }
};

// Single bytes through the engine's narrow and wide character rules; the
// default.
struct CTextEncoderANSI : CTextEncoder {
  explicit CTextEncoderANSI(CStream *pstrm);
};
// UTF-8 sequences in, single bytes out (callers hand over UTF-8 bytes).
struct CTextEncoderUTF8 : CTextEncoder {
  explicit CTextEncoderUTF8(CStream *pstrm);
};
struct CTextEncoderUTF16LE : CTextEncoder {
  explicit CTextEncoderUTF16LE(CStream *pstrm);
};
struct CTextEncoderUTF16BE : CTextEncoder {
  explicit CTextEncoderUTF16BE(CStream *pstrm);
};

// A new encoder of the kind (TEN_...) bound to the stream, in the engine heap.
CTextEncoder *filNewTextEncoder(INDEX iEncoding, CStream *pstrm);
// Makes the block (of an encoder's size) an encoder of the kind bound to the
// stream.
CTextEncoder *filInitTextEncoder(void *pv, INDEX iEncoding, CStream *pstrm);
void filFreeTextEncoder(CTextEncoder *pte);
