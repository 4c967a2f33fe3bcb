#include "core/files/stream_imp.h"

#include "core/errors/exception.h"
#include "core/memory/memory.h"

using QuorvelEngine::CSimpleException;

void *CStreamImp::operator new(size_t size) { return memAllocate(size, nullptr); }

void CStreamImp::operator delete(void *pv) { memFree(pv); }

SLONG CDummyStreamImp::Peek(void *, SLONG) { throw CSimpleException("Cannot peek into dummy stream!"); }

SLONG CDummyStreamImp::Read(void *, SLONG) { throw CSimpleException("Cannot read from dummy stream!"); }

void CDummyStreamImp::WriteFromStream(CStream &) { throw CSimpleException("Cannot write to dummy stream!"); }

void CDummyStreamImp::Write(const void *, SLONG) { throw CSimpleException("Cannot write to dummy stream!"); }

void CDummyStreamImp::SetPos(SLONG) { throw CSimpleException("Cannot seek in dummy stream!"); }

void CDummyStreamImp::SetPosFromEnd(SLONG) { throw CSimpleException("Cannot seek in dummy stream!"); }

void CDummyStreamImp::MovePos(SLONG) { throw CSimpleException("Cannot seek in dummy stream!"); }

void CDummyStreamImp::SetSize(SLONG) { throw CSimpleException("Cannot set size to dummy stream!"); }
