#include "platform/gfx/geometry_buffers.h"

#include <cstring>
#include <vector>

#include "tests/platform/gfx/fake_gfx_table.h"

#include <gtest/gtest.h>

namespace {
// Buffers over API 0, which makes no static buffers: every buffer is kept
// in system memory. The table is emptied afterwards.
class GeoBufferTest : public ::testing::Test {
protected:
  ScopedFakeGfxTable gbt_sft;
  void TearDown(void) override { gfxFreeBufferTable(); }
};
}  // namespace

TEST_F(GeoBufferTest, HandlesAreReused) {
  const ULONG ulA = gfxCreateBuffer(16, GFX_SYSTEM, nullptr);
  const ULONG ulB = gfxCreateBuffer(16, GFX_SYSTEM, nullptr);
  const ULONG ulC = gfxCreateBuffer(16, GFX_SYSTEM, nullptr);
  EXPECT_EQ(ulA, 1u);
  EXPECT_EQ(ulB, 2u);
  EXPECT_EQ(ulC, 3u);
  gfxReleaseBuffer(ulB);
  EXPECT_EQ(gfxCreateBuffer(16, GFX_SYSTEM, nullptr), 2u);
  gfxReleaseBuffer(ulC);
  EXPECT_EQ(gfx_abrBuffers.Count(), 2);
  EXPECT_EQ(gfxCreateBuffer(0, GFX_SYSTEM, nullptr), 0u);
  EXPECT_EQ(gfxGetBufferLength(7), 0);
  EXPECT_EQ(gfxGetBufferType(0), 0);
}

TEST_F(GeoBufferTest, TypesAndStaticFallback) {
  const UWORD auw[3] = {1, 2, 3};
  const ULONG ul16 = gfxCreateIndexBuffer(6, GFX_STATIC, GFX_UWORD, auw);
  EXPECT_EQ(gfxGetBufferType(ul16), 0x40 | GFX_SYSTEM);
  const ULONG ul32 = gfxCreateIndexBuffer(12, GFX_SYSTEM, GFX_ULONG, nullptr);
  EXPECT_EQ(gfxGetBufferType(ul32), 0x80 | GFX_SYSTEM);
  const ULONG ulStatic = gfxCreateBuffer(6, GFX_STATIC, auw);
  EXPECT_EQ(gfxGetBufferType(ulStatic), GFX_SYSTEM);
  EXPECT_EQ(std::memcmp(gfxGetBufferMemory(ulStatic), auw, 6), 0);
}

TEST_F(GeoBufferTest, LockRangesAndAccess) {
  const ULONG ul = gfxCreateBuffer(100, GFX_SYSTEM, nullptr);
  UBYTE *pub = static_cast<UBYTE *>(gfxLockBuffer(ul, GFX_READONLY, 0, 0));
  ASSERT_NE(pub, nullptr);
  gfxUnlockBuffer(ul);
  EXPECT_EQ(gfxLockBuffer(ul, GFX_READONLY, 0, 10), nullptr);
  EXPECT_EQ(gfxLockBuffer(ul, GFX_READONLY, 10, 0x7FFFFFF8), nullptr);
  EXPECT_EQ(gfxLockBuffer(ul, GFX_READONLY, 10, -1), nullptr);
  // A negative length (a count gone wrong) is refused, not widened to all.
  EXPECT_EQ(gfxLockBuffer(ul, GFX_READONLY, -12, 0), nullptr);
  EXPECT_EQ(gfxLockBuffer(ul, GFX_READONLY, 10, 90), pub + 90);
  // Reading nests; writing waits for the reads to end.
  EXPECT_NE(gfxLockBuffer(ul, GFX_READONLY, 10, 0), nullptr);
  EXPECT_EQ(gfxLockBuffer(ul, GFX_WRITEONLY, 10, 0), nullptr);
  gfxUnlockBuffer(ul);
  gfxUnlockBuffer(ul);
  EXPECT_NE(gfxLockBuffer(ul, GFX_WRITEONLY, 10, 0), nullptr);
  EXPECT_EQ(gfxLockBuffer(ul, GFX_READONLY, 10, 0), nullptr);
  gfxUnlockBuffer(ul);
  // A first read-write lock admits every kind of nested lock.
  EXPECT_NE(gfxLockBuffer(ul, GFX_READWRITE, 0, 0), nullptr);
  EXPECT_NE(gfxLockBuffer(ul, GFX_READONLY, 0, 0), nullptr);
  EXPECT_NE(gfxLockBuffer(ul, GFX_WRITEONLY, 0, 0), nullptr);
  EXPECT_NE(gfxLockBuffer(ul, GFX_READWRITE, 0, 0), nullptr);
  for (INDEX i = 0; i < 4; i++) gfxUnlockBuffer(ul);
  EXPECT_EQ(gfx_abrBuffers[0].br_ubFlags, 0);
}

TEST_F(GeoBufferTest, Writing) {
  std::vector<UBYTE> aub(16);
  for (INDEX i = 0; i < 16; i++) aub[i] = UBYTE(i);
  const ULONG ulWrapped = gfxWrapBuffer(16, aub.data());
  EXPECT_EQ(gfxGetBufferMemory(ulWrapped), aub.data());
  const ULONG ulNew = 0xAABBCCDD;
  gfxWriteBuffer(ulWrapped, &ulNew, 4, 8);
  // The buffer has a block of its own now, and the other 12 bytes kept.
  const UBYTE *pub = static_cast<const UBYTE *>(gfxGetBufferMemory(ulWrapped));
  ASSERT_NE(pub, aub.data());
  for (INDEX i = 0; i < 16; i++) {
    if (i < 8 || i >= 12) {
      EXPECT_EQ(pub[i], i);
    }
  }
  EXPECT_EQ(std::memcmp(pub + 8, &ulNew, 4), 0);
  EXPECT_EQ(aub[8], 8);
  // Length 0 copies the whole length; a range past the end nothing.
  std::vector<UBYTE> aubSource(16, 0x5A);
  gfxWriteBuffer(ulWrapped, aubSource.data(), 0, 0);
  EXPECT_EQ(pub[15], 0x5A);
  gfxWriteBuffer(ulWrapped, &ulNew, 4, 14);
  EXPECT_EQ(pub[15], 0x5A);
  EXPECT_EQ(gfxWrapBuffer(16, nullptr), 0u);
}
