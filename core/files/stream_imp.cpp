/*
 * Gives stream implementations a common heap, a default plain-line read built on PeekInPlace and
 * MovePos, and a dummy whose data calls throw.
 */
#include "core/files/stream_imp.h"

#include "core/files/plain_line.h"

#include "core/errors/exception.h"
#include "core/memory/memory.h"

using QuorvelEngine::CSimpleException;

void *CStreamImp::operator new(size_t size) { return memAllocate(size, nullptr); }

void CStreamImp::operator delete(void *pv) { memFree(pv); }

// An empty line returns the same empty text as a refusal, so callers must test ctConsumed: "ab" CR
// LF with more behind it consumes 4, a refusal 0. A line has at most 254 characters here, since
// one byte must follow the first line-end byte within the 256-byte piece.
CString CStreamImp::ReadPlainLine(SLONG &ctConsumed) {
  const UBYTE *pub = nullptr;
  const SLONG ct = PeekInPlace(pub, FIL_PLAIN_LINE_PIECE);
  SLONG ctLine = 0;
  ctConsumed = 0;
  if (ct <= 0 || !filFindPlainLine(pub, ct, ctLine, ctConsumed)) return CString();
  MovePos(ctConsumed);
  return CString(reinterpret_cast<const CHAR *>(pub), ctLine);
}

// A loop that tests IsAtEOF first never gets here, as the dummy reports its end at once.
SLONG CDummyStreamImp::Peek(void *, SLONG) { throw CSimpleException("Cannot peek into dummy stream!"); }

SLONG CDummyStreamImp::Read(void *, SLONG) { throw CSimpleException("Cannot read from dummy stream!"); }

void CDummyStreamImp::WriteFromStream(CStream &) { throw CSimpleException("Cannot write to dummy stream!"); }

void CDummyStreamImp::Write(const void *, SLONG) { throw CSimpleException("Cannot write to dummy stream!"); }

void CDummyStreamImp::SetPos(SLONG) { throw CSimpleException("Cannot seek in dummy stream!"); }

void CDummyStreamImp::SetPosFromEnd(SLONG) { throw CSimpleException("Cannot seek in dummy stream!"); }

void CDummyStreamImp::MovePos(SLONG) { throw CSimpleException("Cannot seek in dummy stream!"); }

void CDummyStreamImp::SetSize(SLONG) { throw CSimpleException("Cannot set size to dummy stream!"); }
