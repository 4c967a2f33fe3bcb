#pragma once
// Geometry buffers addressed by 1-based handles (0 = none): vertex and
// index data either held by the graphics API (static) or kept in system
// memory here. Every operation checks the handle first and does nothing
// (answers 0 or null) for an invalid one.

#include "core/containers/static_stack_array.h"
#include "platform/gfx/gfx_types.h"

// The type byte: the low six bits the GfxBufferType, 0x40 16-bit indices,
// 0x80 32-bit indices.
constexpr UBYTE GFX_BT_TYPE_MASK = 0x3F;
constexpr UBYTE GFX_BT_INDEX16 = 0x40;
constexpr UBYTE GFX_BT_INDEX32 = 0x80;

// Flags of a record.
constexpr UBYTE GFX_BF_WRAPPED = 0x01;  // the caller's memory, not freed here
constexpr UBYTE GFX_BF_READ = 0x02;     // locked for reading
constexpr UBYTE GFX_BF_WRITE = 0x04;    // locked for writing

// One per handle; the data is pointer-sized.
struct GfxBufferRecord {
  void *br_pvData = nullptr;  // the bytes, or the API's buffer; null = free
  SLONG br_slLength = 0;      // 0 = free
  SWORD br_swLocks = 0;
  UBYTE br_ubType = 0;
  UBYTE br_ubFlags = 0;
};
// Built in place and never destroyed, as the texture records are.
extern CStaticStackArray<GfxBufferRecord> &gfx_abrBuffers;

// A buffer of the type byte's kind holding a copy of the data; 0 when the
// length is 0 or less. An API that refuses a static buffer gets a system
// one instead.
ULONG gfxCreateBuffer(SLONG slLength, UBYTE ubType, const void *pvData);
// The same with the index bit of 16-bit (GFX_UWORD) or 32-bit indices.
ULONG gfxCreateIndexBuffer(SLONG slLength, GfxBufferType eType, GfxUsageType eIndexType, const void *pvData);
// A system buffer over the caller's memory, used in place.
ULONG gfxWrapBuffer(SLONG slLength, void *pvMemory);
void gfxReleaseBuffer(ULONG ulHandle);
// Length 0 writes the whole buffer; a range past its end writes nothing.
void gfxWriteBuffer(ULONG ulHandle, const void *pvSource, SLONG slLength, SLONG slOffset);
// A length of 0 or less means the buffer's whole length. A range past the
// end, or access that conflicts with the open locks, gives null.
void *gfxLockBuffer(ULONG ulHandle, GfxAccessType eAccess, SLONG slLength, SLONG slOffset);
void gfxUnlockBuffer(ULONG ulHandle);
SLONG gfxGetBufferLength(ULONG ulHandle);
UBYTE gfxGetBufferType(ULONG ulHandle);
// A system buffer's bytes (null for a static or invalid one).
void *gfxGetBufferMemory(ULONG ulHandle);
// Releases every buffer and frees the table; at graphics shut-down.
void gfxFreeBufferTable(void);
