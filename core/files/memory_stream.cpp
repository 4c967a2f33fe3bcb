/*
 * Keeps a stream's bytes in one heap block that grows as needed. Read and Peek share Copy, which
 * throws at the end of the data, and the seeking methods accept positions from 0 up to the size.
 * Write enlarges the block through Reallocate and moves the size along once the position passes
 * it. Capacity, size and position are separate, so overwriting bytes in the middle changes neither
 * of the first two.
 */
#include "core/files/memory_stream.h"

#include "core/files/plain_line.h"

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/memory/memory.h"

#include <cstring>

using QuorvelEngine::CFileException;

namespace {
constexpr SQUAD MSI_GROWTH = 4096;
// Positions and sizes are 32-bit, so the block may not outgrow them.
constexpr SQUAD MSI_MAX_SIZE = 0x7FFFFFFF;
}  // namespace

CMemoryStreamImp::~CMemoryStreamImp(void) {
  if (msi_pubData != nullptr) memFreeRaw(msi_pubData);
}

void CMemoryStreamImp::Fail(const CHAR *strMessage) { throw CFileException(strMessage, GetDescription()); }

void CMemoryStreamImp::Reallocate(SQUAD slCapacity) {
  // Tested on the 64-bit value, before it is narrowed for msi_slCapacity.
  if (slCapacity > MSI_MAX_SIZE) Fail("Could not resize stream!");
  msi_pubData = static_cast<UBYTE *>(msi_pubData == nullptr ? memAllocateRaw(size_t(slCapacity))
                                                            : memReallocateRaw(msi_pubData, size_t(slCapacity)));
  if (msi_pubData == nullptr) Fail("Could not resize stream!");
  msi_slCapacity = SLONG(slCapacity);
}

SLONG CMemoryStreamImp::Copy(void *pvBuffer, SLONG ctBytes, BOOL bAdvance) {
  if (ctBytes < 0) return 0;
  // At the end even a request for zero bytes throws.
  if (msi_slPos >= msi_slSize) Fail("EOF reached!");
  const SLONG ctLeft = msi_slSize - msi_slPos;
  const SLONG ctCopy = ctBytes < ctLeft ? ctBytes : ctLeft;
  if (ctCopy > 0) std::memcpy(pvBuffer, msi_pubData + msi_slPos, size_t(ctCopy));
  // A short request delivers what is left and then throws. With size 10 and position 7, asking for
  // 5 copies 3 bytes; Read leaves the position at 10, Peek at 7.
  if (ctCopy < ctBytes) {
    if (bAdvance) msi_slPos = msi_slSize;
    Fail("EOF reached!");
  }
  if (bAdvance) msi_slPos += ctCopy;
  return ctCopy;
}

SLONG CMemoryStreamImp::Peek(void *pvBuffer, SLONG ctBytes) { return Copy(pvBuffer, ctBytes, FALSE); }

SLONG CMemoryStreamImp::Read(void *pvBuffer, SLONG ctBytes) { return Copy(pvBuffer, ctBytes, TRUE); }

// Unlike Peek, this returns 0 at the end instead of throwing, and fewer bytes than asked when
// fewer remain. The pointer leads into the block itself, so a write or resize that reallocates
// makes it invalid.
SLONG CMemoryStreamImp::PeekInPlace(const UBYTE *&pub, SLONG ctBytes) {
  if (ctBytes <= 0 || msi_slPos < 0 || msi_slPos >= msi_slSize) return 0;
  pub = msi_pubData + msi_slPos;
  return ctBytes < msi_slSize - msi_slPos ? ctBytes : msi_slSize - msi_slPos;
}

CString CMemoryStreamImp::ReadPlainLine(SLONG &ctConsumed) {
  ctConsumed = 0;
  if (msi_slPos < 0 || msi_slPos >= msi_slSize) return CString();
  const UBYTE *pub = msi_pubData + msi_slPos;
  const SLONG ctLeft = msi_slSize - msi_slPos;
  SLONG ctLine = 0;
  // At most FIL_PLAIN_LINE_PIECE bytes are searched. Without a plain line there, the position
  // stays and the result is empty.
  if (!filFindPlainLine(pub, ctLeft < FIL_PLAIN_LINE_PIECE ? ctLeft : FIL_PLAIN_LINE_PIECE, ctLine, ctConsumed)) {
    return CString();
  }
  // The position moves by the bytes consumed, while the string gets only the ctLine bytes of the
  // line.
  msi_slPos += ctConsumed;
  return CString(reinterpret_cast<const CHAR *>(pub), ctLine);
}

void CMemoryStreamImp::Write(const void *pvBuffer, SLONG ctBytes) {
  if (ctBytes <= 0) return;
  if (SQUAD(msi_slCapacity) - msi_slPos < ctBytes) {
    // A size cut below the position leaves the position behind the size.
    const SQUAD slEnd = msi_slSize > msi_slPos ? msi_slSize : msi_slPos;
    const SQUAD slNeeded = slEnd + ctBytes;
    const BOOL bFirst = msi_pubData == nullptr;
    // Rounds up to whole steps: with capacity 4096 and position and size at 4000, writing 200
    // bytes needs 4200 and gets 8192.
    Reallocate((slNeeded + MSI_GROWTH - 1) / MSI_GROWTH * MSI_GROWTH);
    if (bFirst) msi_slPos = 0;
  }
  std::memcpy(msi_pubData + msi_slPos, pvBuffer, size_t(ctBytes));
  msi_slPos += ctBytes;
  // The capacity already covers the position here, so SetSize only raises the size.
  if (msi_slPos > msi_slSize) SetSize(msi_slPos);
}

void CMemoryStreamImp::WriteFromStream(CStream &strmSource) {
  // The source is read from its start and left where it was.
  const SLONG slSourcePos = strmSource.GetPos();
  const SLONG slSize = strmSource.GetSize();
  if (slSize <= 0) return;
  UBYTE *pub = static_cast<UBYTE *>(memAllocateRaw(size_t(slSize)));
  try {
    strmSource.SetPos(0);
    strmSource.Read(pub, slSize);
    strmSource.SetPos(slSourcePos);
    Write(pub, slSize);
  } catch (...) {
    memFreeRaw(pub);
    throw;
  }
  memFreeRaw(pub);
}

void CMemoryStreamImp::SetPos(SLONG slPosition) {
  if (slPosition > msi_slSize) Fail("Trying to seek beyond stream EOF!");
  if (slPosition < 0) Fail("Trying to seek before stream SOF!");
  msi_slPos = slPosition;
}

void CMemoryStreamImp::SetPosFromEnd(SLONG slOffset) {
  // The offset is added to the size, so going back takes a negative one: size 100 and offset -20
  // give position 80.
  const SQUAD slPosition = SQUAD(msi_slSize) + slOffset;
  if (slPosition < 0) Fail("Trying to seek before stream SOF!");
  if (slPosition > msi_slSize) Fail("Trying to seek beyond stream EOF!");
  msi_slPos = SLONG(slPosition);
}

void CMemoryStreamImp::MovePos(SLONG slDelta) {
  const SQUAD slPosition = SQUAD(msi_slPos) + slDelta;
  if (slPosition < 0) Fail("Trying to seek before stream SOF!");
  if (slPosition > msi_slSize) Fail("Trying to seek beyond stream EOF!");
  msi_slPos = SLONG(slPosition);
}

// Grows the block to exactly the size asked, without rounding, and never shrinks it. The position
// is not adjusted, so after a cut it can lie behind the size.
void CMemoryStreamImp::SetSize(SLONG slSize) {
  if (slSize < 0) Fail("Could not resize stream!");
  if (slSize > msi_slCapacity) Reallocate(slSize);
  msi_slSize = slSize;
}
