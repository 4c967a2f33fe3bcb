/*
 * Keeps vertex and index buffers in one table and hands out their positions, counted from 1, as
 * handles. Creation runs through CreateRecord, which asks the graphics API for static buffers and
 * otherwise uses system memory, its own or the caller's. The other operations look the handle up
 * with Valid and then branch on static or system. A released slot is used again, so a handle must
 * not be kept after its release: it may come to name another buffer.
 */
#include "platform/gfx/geometry_buffers.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/memory/memory.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"

// The array is never destructed, so buffers can still be released while other globals are being
// destroyed at exit.
CStaticStackArray<GfxBufferRecord> &gfx_abrBuffers = [] () -> CStaticStackArray<GfxBufferRecord> & {
  auto *pa = new (std::malloc(sizeof(CStaticStackArray<GfxBufferRecord>))) CStaticStackArray<GfxBufferRecord>;
  pa->SetGrowStep(16);
  return *pa;
}();

namespace {
// Creation adds a static buffer's length to the tally and release subtracts it, so both must pass
// the same value.
constexpr SQUAD TALLY_PAGE = 4096;

// Handle 3 is record 2; handle 0 and freed records give null. The pointer leads into the table,
// which may move when a new buffer is added, so it must not be held across a creation.
GfxBufferRecord *Valid(ULONG ulHandle) {
  if (ulHandle < 1 || ulHandle > ULONG(gfx_abrBuffers.Count())) return nullptr;
  GfxBufferRecord &br = gfx_abrBuffers[INDEX(ulHandle - 1)];
  if (br.br_pvData == nullptr || br.br_slLength < 1) return nullptr;
  return &br;
}

BOOL IsStatic(const GfxBufferRecord &br) { return (br.br_ubType & GFX_BT_TYPE_MASK) == GFX_STATIC; }
BOOL IsIndex(UBYTE ubType) { return (ubType & (GFX_BT_INDEX16 | GFX_BT_INDEX32)) != 0; }

// Checked in 64 bits, so that a huge offset plus length never wraps into
// range. A length of 0 means the whole length; a negative one (a count or a
// product gone wrong) is refused rather than widened.
BOOL RangeFits(const GfxBufferRecord &br, SLONG &slLength, SLONG slOffset) {
  if (slLength < 0) return FALSE;
  // The length is passed by reference, so the caller goes on with the widened value. In a buffer
  // of 100 bytes, length 0 at offset 0 becomes 100 and fits; at offset 20 it would end at 120 and
  // is refused.
  if (slLength == 0) slLength = br.br_slLength;
  return slOffset >= 0 && SQUAD(slOffset) + SQUAD(slLength) <= SQUAD(br.br_slLength);
}

ULONG CreateRecord(SLONG slLength, UBYTE ubType, const void *pvData, BOOL bWrap) {
  // A length of 0 marks a free record, so a live one must never have it.
  if (slLength <= 0) return 0;
  GfxBufferRecord br;
  br.br_slLength = slLength;
  if ((ubType & GFX_BT_TYPE_MASK) == GFX_STATIC && !bWrap) {
    const INDEX iBits = (ubType & GFX_BT_INDEX16) ? 16 : (ubType & GFX_BT_INDEX32) ? 32 : 0;
    br.br_pvData = gfx_ftAPI.CreateBuffer(slLength, iBits, pvData);
    if (br.br_pvData != nullptr) {
      br.br_ubType = ubType;
      memAdjustTally(slLength, TALLY_PAGE);
    }
  }
  // Reached for system and wrapped buffers, and for static ones the API refused. The recorded type
  // becomes system, so later calls never pass this memory to the API.
  if (br.br_pvData == nullptr) {
    br.br_ubType = UBYTE(GFX_SYSTEM | (ubType & (GFX_BT_INDEX16 | GFX_BT_INDEX32)));
    if (bWrap) {
      br.br_pvData = const_cast<void *>(pvData);
      // The memory stays the caller's and must last as long as the buffer uses it.
      br.br_ubFlags = GFX_BF_WRAPPED;
    } else {
      br.br_pvData = memAllocate(size_t(slLength), nullptr);
      if (br.br_pvData != nullptr && pvData != nullptr) std::memcpy(br.br_pvData, pvData, size_t(slLength));
    }
    if (br.br_pvData == nullptr) {
      gfxReportOutOfMemory("CreateVertexBuffer");
      return 0;
    }
  }
  CStaticStackArray<GfxBufferRecord> &abr = gfx_abrBuffers;
  // Free slots are filled first: with handles 1 to 3 and 2 released, the next buffer gets handle
  // 2.
  for (INDEX i = 0; i < abr.Count(); i++) {
    if (abr[i].br_slLength == 0) {
      abr[i] = br;
      return ULONG(i + 1);
    }
  }
  abr.Push(br);
  return ULONG(abr.Count());
}
}  // namespace

ULONG gfxCreateBuffer(SLONG slLength, UBYTE ubType, const void *pvData) {
  return CreateRecord(slLength, ubType, pvData, FALSE);
}

ULONG gfxCreateIndexBuffer(SLONG slLength, GfxBufferType eType, GfxUsageType eIndexType, const void *pvData) {
  const UBYTE ubIndex = eIndexType == GFX_UWORD ? GFX_BT_INDEX16 : GFX_BT_INDEX32;
  // Masking removes any index bit already in the type, so exactly one is set; every index type
  // other than GFX_UWORD counts as 32-bit.
  return CreateRecord(slLength, UBYTE((eType & GFX_BT_TYPE_MASK) | ubIndex), pvData, FALSE);
}

ULONG gfxWrapBuffer(SLONG slLength, void *pvMemory) { return CreateRecord(slLength, GFX_SYSTEM, pvMemory, TRUE); }

void gfxReleaseBuffer(ULONG ulHandle) {
  GfxBufferRecord *pbr = Valid(ulHandle);
  if (pbr == nullptr) return;
  if (IsStatic(*pbr)) {
    gfx_ftAPI.DeleteBuffer(pbr->br_pvData, IsIndex(pbr->br_ubType));
    memAdjustTally(-SQUAD(pbr->br_slLength), TALLY_PAGE);
  } else if (!(pbr->br_ubFlags & GFX_BF_WRAPPED)) {
    memFree(pbr->br_pvData);
  }
  *pbr = GfxBufferRecord();
  // Only free records at the end can go, since removing one in the middle would renumber the
  // handles after it. Of handles 1 to 3, releasing 2 leaves a gap, and releasing 3 then removes
  // both.
  CStaticStackArray<GfxBufferRecord> &abr = gfx_abrBuffers;
  while (abr.Count() > 0 && abr[abr.Count() - 1].br_slLength == 0) abr.RemoveAt(abr.Count() - 1);
}

void gfxWriteBuffer(ULONG ulHandle, const void *pvSource, SLONG slLength, SLONG slOffset) {
  GfxBufferRecord *pbr = Valid(ulHandle);
  if (pbr == nullptr || pvSource == nullptr || !RangeFits(*pbr, slLength, slOffset)) return;
  if (IsStatic(*pbr)) {
    gfx_ftAPI.WriteBuffer(pbr->br_pvData, IsIndex(pbr->br_ubType), pvSource, slLength, slOffset);
    return;
  }
  // The first write parts the buffer from the caller's memory, which keeps its old contents. A
  // write through gfxLockBuffer, by contrast, goes straight into that memory.
  if (pbr->br_ubFlags & GFX_BF_WRAPPED) {
    // A block of its own that starts as a copy of the wrapped bytes, so that
    // the bytes outside the written range keep their values.
    void *pvOwn = memAllocate(size_t(pbr->br_slLength), nullptr);
    std::memcpy(pvOwn, pbr->br_pvData, size_t(pbr->br_slLength));
    pbr->br_pvData = pvOwn;
    // From here on gfxReleaseBuffer frees the block.
    pbr->br_ubFlags &= ~GFX_BF_WRAPPED;
  }
  // The source may overlap the buffer's own bytes, which memcpy would not allow.
  std::memmove(static_cast<UBYTE *>(pbr->br_pvData) + slOffset, pvSource, size_t(slLength));
}

void *gfxLockBuffer(ULONG ulHandle, GfxAccessType eAccess, SLONG slLength, SLONG slOffset) {
  GfxBufferRecord *pbr = Valid(ulHandle);
  if (pbr == nullptr || !RangeFits(*pbr, slLength, slOffset)) return nullptr;
  // Worked on as a copy, so that a lock the API refuses leaves the record unchanged.
  UBYTE ubFlags = pbr->br_ubFlags;
  if (pbr->br_swLocks <= 0) {
    // A first read-write lock records both, so that reads and writes may
    // nest under it.
    ubFlags |= eAccess == GFX_READWRITE   ? (GFX_BF_READ | GFX_BF_WRITE)
               : eAccess == GFX_WRITEONLY ? GFX_BF_WRITE
                                          : GFX_BF_READ;
  } else if ((eAccess == GFX_WRITEONLY && !(ubFlags & GFX_BF_WRITE)) ||
             (eAccess == GFX_READONLY && !(ubFlags & GFX_BF_READ))) {
    return nullptr;
  }
  void *pv;
  if (IsStatic(*pbr)) {
    pv = gfx_ftAPI.LockBuffer(pbr->br_pvData, IsIndex(pbr->br_ubType), eAccess, slLength, slOffset);
    if (pv == nullptr) return nullptr;
  } else {
    pv = static_cast<UBYTE *>(pbr->br_pvData) + slOffset;
  }
  pbr->br_ubFlags = ubFlags;
  pbr->br_swLocks++;
  return pv;
}

void gfxUnlockBuffer(ULONG ulHandle) {
  GfxBufferRecord *pbr = Valid(ulHandle);
  if (pbr == nullptr) return;
  // The count passed still includes the lock being ended, so the last unlock passes 1.
  if (IsStatic(*pbr)) gfx_ftAPI.UnlockBuffer(pbr->br_pvData, IsIndex(pbr->br_ubType), pbr->br_swLocks);
  pbr->br_swLocks--;
  // With no lock left, the next one may choose its access afresh.
  if (pbr->br_swLocks <= 0) pbr->br_ubFlags &= ~(GFX_BF_READ | GFX_BF_WRITE);
}

SLONG gfxGetBufferLength(ULONG ulHandle) {
  const GfxBufferRecord *pbr = Valid(ulHandle);
  return pbr != nullptr ? pbr->br_slLength : 0;
}

UBYTE gfxGetBufferType(ULONG ulHandle) {
  const GfxBufferRecord *pbr = Valid(ulHandle);
  return pbr != nullptr ? pbr->br_ubType : 0;
}

void *gfxGetBufferMemory(ULONG ulHandle) {
  const GfxBufferRecord *pbr = Valid(ulHandle);
  return pbr != nullptr && !IsStatic(*pbr) ? pbr->br_pvData : nullptr;
}

void gfxFreeBufferTable(void) {
  // Runs downwards because each release may shorten the table; handles already trimmed away are
  // ignored by gfxReleaseBuffer.
  for (INDEX i = gfx_abrBuffers.Count(); i >= 1; i--) gfxReleaseBuffer(ULONG(i));
  gfx_abrBuffers.Clear();
}
