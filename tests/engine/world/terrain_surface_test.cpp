/*
 * Assembles surface maps byte by byte, writes them into a temporary tree and lets a
 * CTerrainSurface import them, then checks what the surface holds and which warnings were logged.
 * The string helpers nest: numbers go into chunks, chunks into layers, and a header goes in front.
 * Setting the import path does nothing by itself; the import runs from the change notification
 * that Edited sends, so a test sets members first and calls Edited afterwards. The editable
 * members (name, colour, root layers) are the input, and the main terrain layer is rebuilt from
 * them. The constraint and layer tests need no file and check the painting arithmetic directly.
 */
#include "engine/world/terrain_surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/type_operations.h"
#include "tests/engine/world/world_test_support.h"
#include "tests/support/console_capture.h"
#include "tests/support/temp_tree.h"

namespace {
// A surface map in the file's own chunk form.
std::string U32(ULONG ul) {
  // The low byte goes first whatever the host's own byte order: 300 (0x012C) becomes 2C 01 00 00.
  std::string str(4, '\0');
  for (INDEX i = 0; i < 4; i++) str[size_t(i)] = char((ul >> (8 * i)) & 0xFF);
  return str;
}
std::string F32(FLOAT f) {
  ULONG ul;
  // The bit pattern is copied rather than the value converted, so NaN and infinity reach the file
  // unchanged. 1.0f is 0x3F800000 and is written as 00 00 80 3F.
  std::memcpy(&ul, &f, sizeof(ul));
  return U32(ul);
}
std::string U16(UWORD uw) { return std::string{char(uw & 0xFF), char(uw >> 8)}; }
// The size counts the body alone, not the eight bytes of ID and size, and no padding is added.
// Chunk("VARI", F32(0.16f)) is 12 bytes long with a size of 4. A caller that needs padding adds
// it, inside or outside the size.
std::string Chunk(const char *strID, const std::string &strBody) {
  return strID + U32(ULONG(strBody.size())) + strBody;
}
// Sixteen bytes: eight for the program and eight for the map type. Tests pass another type, or
// write the first half by hand, to get a map refused.
std::string Header(const char *strType = "SURFMAP2") { return std::string("TERRAGEN") + strType; }

// A layer named so, coloured so, with coverage and the height limits set.
std::string Layer(const std::string &strName, UWORD uwR, UWORD uwG, UWORD uwB, const std::string &strChildren = "") {
  // The terminating zero is appended as a counted string, because a plain "\0" literal would
  // append nothing.
  const std::string strNameBody = strName + std::string(1, '\0');
  std::string strName4 = Chunk("NAME", strNameBody);
  // Padded to a multiple of four after the chunk is built, so the name's size does not count the
  // padding. "Hills" and its zero make a body of 6 and a chunk of 14, which grows to 16 while the
  // size still says 6; the reader has to step over the two zeros.
  strName4.resize((strName4.size() + 3) & ~size_t(3), '\0');
  // Here the two filler bytes are part of the TERM body and so are counted in its size: 8 + 6
  // bytes of DIFC plus 2 make 16.
  std::string strTerm = Chunk("TERM", Chunk("DIFC", U16(uwR) + U16(uwG) + U16(uwB)) + std::string(2, '\0'));
  std::string strDens = Chunk("DENS", Chunk("COVR", F32(0.75f)) + Chunk("VARI", F32(0.16f)) +
                                          Chunk("ALTE", F32(1.0f) + F32(0.0f)) + Chunk("ALTL", F32(5.0f) + F32(32.0f)) +
                                          Chunk("SLPE", F32(0.0f) + F32(1.0f)) + Chunk("SLPL", F32(0.0f) + F32(1.0f)));
  // Children come last and inside the parent's body, so the parent's size covers them. This is
  // what lets a damaged child be measured against the end of its parent.
  return Chunk("SRFL", strName4 + strTerm + strDens + strChildren);
}

class TerrainSurfaceTest : public ::testing::Test {
protected:
  CTempTree tst_tt;
  CTerrainSurface *tst_pts = nullptr;

  void SetUp(void) override {
    // Types are registered first, so that they are in place when the surface is created through
    // its meta type.
    RegisterWorldTestTypes();
    tst_pts = new (mdGetType<CTerrainSurface>()) CTerrainSurface;
  }
  // The surface was created through its meta type, so it goes back through memDeleteObject and not
  // through plain delete.
  void TearDown(void) override { memDeleteObject(tst_pts); }
  // Returns the path in the form the import member takes, with the "$" in front. The surface
  // remembers it in that form, so tests can compare the result with ps_strLastImportSrf directly.
  std::string Write(const std::string &strName, const std::string &strBytes) {
    tst_tt.WriteFile(strName, strBytes);
    return "$" + tst_tt.Path(strName);
  }
  // An edit as the property editors report it.
  void Edited(void) { mdNotifyChange(mdGetType<CTerrainSurface>(), tst_pts, nullptr, nullptr); }
};
}  // namespace

// A minimum rises from 0 at the limit to 1 at limit plus fade; a maximum falls from 1 at limit
// minus fade to 0 at the limit. With a fade of 0.1, a minimum of 0.3 gives (0.35 - 0.3) / 0.1 =
// 0.5 at 0.35, and a maximum of 0.7 gives (0.7 - 0.65) / 0.1 = 0.5 at 0.65. Beyond the band the
// factor stays at 0 or 1.
TEST(TerrainSurfaceConstraint, MinimumAndMaximumFade) {
  struct Case {
    BOOL bMinimum;
    FLOAT fLimit, fValue, fFactor;
  };
  const Case acase[] = {
      {TRUE, 0.3f, 0.3f, 0.0f},  {TRUE, 0.3f, 0.35f, 0.5f},  {TRUE, 0.3f, 0.4f, 1.0f},   {TRUE, 0.3f, 0.9f, 1.0f},
      {TRUE, 0.3f, 0.1f, 0.0f},  {FALSE, 0.7f, 0.6f, 1.0f},  {FALSE, 0.7f, 0.65f, 0.5f}, {FALSE, 0.7f, 0.7f, 0.0f},
      {FALSE, 0.7f, 0.2f, 1.0f}, {FALSE, 0.7f, 0.95f, 0.0f},
  };
  for (const Case &c : acase) {
    SCOPED_TRACE(testing::Message() << c.bMinimum << " " << c.fValue);
    CTerrainLayerConstraint tlc;
    tlc.tlc_bApply = TRUE;
    tlc.tlc_fValue = c.fLimit;
    tlc.tlc_fFade = 0.1f;
    // Without noise the factor depends on the value alone, so the position passed to Apply does
    // not matter.
    tlc.tlc_fNoise = 0.0f;
    FLOAT fCoverage = 0.8f;
    // The coverage goes in and comes out through the last argument, scaled by the factor: 0.8 at
    // half fade becomes 0.4.
    tlc.Apply(c.bMinimum, 0.25f, 0.75f, c.fValue, fCoverage);
    EXPECT_NEAR(fCoverage, 0.8f * c.fFactor, 1e-5f);
    // Not applied, the limit leaves the coverage.
    tlc.tlc_bApply = FALSE;
    fCoverage = 0.8f;
    tlc.Apply(c.bMinimum, 0.25f, 0.75f, c.fValue, fCoverage);
    // Compared exactly, since a limit that is switched off must not touch the coverage at all, not
    // even by rounding.
    EXPECT_EQ(fCoverage, 0.8f);
  }
}

TEST(TerrainSurfaceLayer, DefaultsAndRandomValues) {
  RegisterWorldTestTypes();
  // Seeded before the layer is constructed, because its random values are there as soon as it
  // exists; a fixed seed makes a failure repeatable.
  srand(7);
  CTerrainLayer tl;
  EXPECT_EQ(tl.tl_colColor, 0xFFFFFFFFu);
  EXPECT_EQ(tl.tl_fCoverage, 0.5f);
  EXPECT_EQ(tl.tl_fNoise, 0.5f);
  EXPECT_EQ(tl.tl_fNoiseStretch, 1.0f);
  EXPECT_EQ(tl.tl_tlcMinHeight.tlc_fFade, 0.1f);
  EXPECT_EQ(tl.tl_tlcMinHeight.tlc_fNoise, 0.1f);
  EXPECT_EQ(tl.tl_tlcMinHeight.tlc_fStretch, 1.0f);
  EXPECT_FALSE(tl.tl_tlcMinHeight.tlc_bApply);
  // Each random value is a 15-bit draw over 32767.
  for (FLOAT f : {tl.tl_tlcMinHeight.tlc_fRandom, tl.tl_tlcMaxSlope.tlc_fRandom, tl.tl_fRandom}) {
    EXPECT_GE(f, 0.0f);
    EXPECT_LE(f, 1.0f);
    // Rounds to the nearest draw and divides again, which gives the same float only for a true n /
    // 32767. A value such as 0.5 would fail: 16383.5 + 0.5 gives 16384, and 16384 / 32767 is
    // slightly more than 0.5.
    EXPECT_EQ(FLOAT(SLONG(f * 32767.0f + 0.5f)) / 32767.0f, f);
  }
}

TEST(TerrainSurfaceLayer, CoverageAndChildren) {
  CTerrainLayer tl;
  tl.tl_colColor = 0xFF00FF00;
  tl.tl_fCoverage = 1.0f;
  tl.tl_fNoise = 0.0f;
  // The colour is both input and output, and its alpha is the share left for this layer to paint.
  // 0xFF leaves the whole share, so the red is replaced entirely.
  COLOR col = 0xFF800000;
  tl.Evaluate(0.5f, 0.0f, 0.1f, 0.1f, col);
  EXPECT_EQ(col, 0xFF00FF00u) << "full coverage paints over the parent's share fully";
  // Half the share left: half way, alpha kept.
  col = 0x80000000;
  tl.Evaluate(0.5f, 0.0f, 0.1f, 0.1f, col);
  // An alpha of 0x80 is about half the share: green goes from 0 towards 255 and ends at 127
  // (0x7F). The alpha itself comes back unchanged.
  EXPECT_EQ(col, 0x80007F00u);
  col = 0x00123456;
  tl.Evaluate(0.5f, 0.0f, 0.1f, 0.1f, col);
  EXPECT_EQ(col, 0x00123456u) << "nothing left to paint";

  // A child paints only where its parent covers.
  CTerrainLayer &tlChild = tl.tl_aChildren.Push();
  tlChild.tl_colColor = 0xFF0000FF;
  tlChild.tl_fCoverage = 1.0f;
  tlChild.tl_fNoise = 0.0f;
  col = 0xFF800000;
  tl.Evaluate(0.5f, 0.0f, 0.1f, 0.1f, col);
  // The parent paints green over the red first, then the child paints blue over the parent's full
  // share, so nothing of either earlier colour is left.
  EXPECT_EQ(col, 0xFF0000FFu);
  tl.tl_fCoverage = 0.0f;
  col = 0xFF800000;
  tl.Evaluate(0.5f, 0.0f, 0.1f, 0.1f, col);
  EXPECT_EQ(col, 0xFF800000u) << "the parent covers 0: the child cannot paint";
  // Limited by height, the child paints above 0.5 only.
  tl.tl_fCoverage = 1.0f;
  // The first argument of Evaluate is the height. At 0.2 the point lies below the child's minimum
  // of 0.5, its factor is 0, and the parent's green shows.
  tlChild.tl_tlcMinHeight.tlc_bApply = TRUE;
  tlChild.tl_tlcMinHeight.tlc_fValue = 0.5f;
  tlChild.tl_tlcMinHeight.tlc_fNoise = 0.0f;
  col = 0xFF800000;
  tl.Evaluate(0.2f, 0.0f, 0.1f, 0.1f, col);
  EXPECT_EQ(col, 0xFF00FF00u);

  // Copies are deep.
  CTerrainLayer tlCopy = tl;
  // Were the child array shared between the copies, this write would also turn the original's
  // child grey.
  tlCopy.tl_aChildren[0].tl_colColor = 0xFF101010;
  EXPECT_EQ(tl.tl_aChildren[0].tl_colColor, 0xFF0000FFu);
}

TEST_F(TerrainSurfaceTest, EditsKeepTheMainLayerAndImportOnce) {
  // The main layer does not use a plain layer's defaults of 0.5: as the ground under the root
  // layers it has to cover fully and evenly, and both edits and imports must keep it so.
  EXPECT_EQ(tst_pts->ts_tlMainTerrainLayer.tl_fCoverage, 1.0f);
  EXPECT_EQ(tst_pts->ts_tlMainTerrainLayer.tl_fNoise, 0.0f);
  EXPECT_EQ(tst_pts->ts_tlMainTerrainLayer.tl_colColor, 0xFFFFFFFFu);
  EXPECT_EQ(tst_pts->ts_colColor, 0xFFFFFFFFu);
  // INFO is a chunk the import has no use for and must step over by its size. Its body of three
  // bytes is not padded, so the layer starts directly after it.
  const std::string strFile = Write(
      "Hills.srf", Header() + Chunk("INFO", "abc") +
                       Layer("Hills", 10, 300, -5 & 0xFFFF, Layer("Grass", 0, 200, 0) + Layer("Rock", 90, 90, 90)));
  tst_pts->ts_strSurfaceName = "Mine";
  tst_pts->ts_colColor = 0xFF112233;
  tst_pts->ts_atlRootTerrainLayers.Push().tl_strName = "One";
  Edited();
  // The main layer is a member of the surface, so this reference goes on showing its current state
  // through the edits and imports below.
  const CTerrainLayer &tlMain = tst_pts->ts_tlMainTerrainLayer;
  EXPECT_EQ(std::string(tlMain.tl_strName.Text()), "Mine");
  EXPECT_EQ(tlMain.tl_colColor, 0xFF112233u);
  ASSERT_EQ(tlMain.tl_aChildren.Count(), 1);
  EXPECT_EQ(std::string(tlMain.tl_aChildren[0].tl_strName.Text()), "One");

  // The path now differs from the last one imported, and that difference is what makes the next
  // notification read the file.
  tst_pts->ps_strImportSrf = strFile.c_str();
  Edited();
  EXPECT_EQ(std::string(tst_pts->ps_strLastImportSrf.Text()), strFile);
  // The outermost layer of the map becomes the surface itself, giving its name and colour; the
  // layers inside it become the root layers.
  EXPECT_EQ(std::string(tst_pts->ts_strSurfaceName.Text()), "Hills");
  // The channels are signed words: 10 stays 0x0A, 300 is cut to 0xFF, and 0xFFFB means -5 and
  // becomes 0. Read as unsigned, the last would have become 0xFF.
  EXPECT_EQ(tst_pts->ts_colColor, 0xFF0AFF00u) << "each channel clamped to 0..255";
  // The imported layers replace the earlier "One" rather than joining it.
  ASSERT_EQ(tst_pts->ts_atlRootTerrainLayers.Count(), 2);
  const CTerrainLayer &tlGrass = tst_pts->ts_atlRootTerrainLayers[0];
  EXPECT_EQ(std::string(tlGrass.tl_strName.Text()), "Grass");
  EXPECT_EQ(tlGrass.tl_colColor, 0xFF00C800u);
  EXPECT_EQ(tlGrass.tl_fCoverage, 0.75f);
  EXPECT_FLOAT_EQ(tlGrass.tl_fNoise, 0.2f);
  // The ALTE pair holds a switch for the minimum and one for the maximum, here 1 and 0. The limits
  // are taken over even where the switch is off, as the maximum of 1.0 below shows.
  EXPECT_TRUE(tlGrass.tl_tlcMinHeight.tlc_bApply);
  EXPECT_FALSE(tlGrass.tl_tlcMaxHeight.tlc_bApply);
  EXPECT_EQ(tlGrass.tl_tlcMinHeight.tlc_fValue, 0.25f);
  EXPECT_EQ(tlGrass.tl_tlcMaxHeight.tlc_fValue, 1.0f);
  EXPECT_FALSE(tlGrass.tl_tlcMinSlope.tlc_bApply);
  EXPECT_TRUE(tlGrass.tl_tlcMaxSlope.tlc_bApply);
  EXPECT_EQ(tlGrass.tl_tlcMinSlope.tlc_fValue, 0.0f);
  // A slope of 1 in the file is a rise equal to the run, which is 45 degrees; layers keep slopes
  // as a share of 80 degrees, so 45 / 80 = 0.5625.
  EXPECT_NEAR(tlGrass.tl_tlcMaxSlope.tlc_fValue, 0.5625f, 1e-6f) << "45 degrees of 80";
  EXPECT_EQ(std::string(tst_pts->ts_atlRootTerrainLayers[1].tl_strName.Text()), "Rock");
  // The file's outer layer carries a coverage of 0.75 and a variance, but neither may reach the
  // main layer.
  EXPECT_EQ(tlMain.tl_fCoverage, 1.0f);
  EXPECT_EQ(tlMain.tl_fNoise, 0.0f);
  EXPECT_EQ(tlMain.tl_aChildren.Count(), 2);

  // Other edits, or the name in another case, import nothing again.
  tst_pts->ts_atlRootTerrainLayers.Clear();
  Edited();
  EXPECT_EQ(tlMain.tl_aChildren.Count(), 0);
  std::string strUpper = strFile;
  // "Hills.srf" has nine characters, so only the file name changes case and the directory stays as
  // it was.
  strUpper.replace(strUpper.size() - 9, 9, "HILLS.SRF");
  tst_pts->ps_strImportSrf = strUpper.c_str();
  Edited();
  EXPECT_EQ(tst_pts->ts_atlRootTerrainLayers.Count(), 0);
  EXPECT_EQ(tlMain.tl_aChildren.Count(), 0);
}

TEST_F(TerrainSurfaceTest, ForeignFilesWarnAndAreRemembered) {
  struct Case {
    const char *strName;
    std::string strBytes;
    const char *strWarning;
  };
  // The first map holds a sound layer, so nothing but its type can get it refused. The last ends
  // after five bytes, before the eight-byte program name is complete, and must count as foreign
  // rather than be read past its end.
  const Case acase[] = {
      {"Type.srf", Header("SURFMAP1") + Layer("X", 1, 2, 3), "Can't import surfaces that are not of SURFMAP2 type."},
      {"Kind.srf", std::string("TERRAGEM") + "SURFMAP2", "Can import only terragen surface type."},
      {"Short.srf", "TERRA", "Can import only terragen surface type."},
  };
  for (const Case &c : acase) {
    SCOPED_TRACE(c.strName);
    tst_pts->ts_strSurfaceName = "Kept";
    tst_pts->ts_atlRootTerrainLayers.Clear();
    tst_pts->ts_atlRootTerrainLayers.Push().tl_strName = "Mine";
    tst_pts->ps_strImportSrf = Write(c.strName, c.strBytes).c_str();
    // Created after the set-up and just before the edit, so that the counts cover this case alone.
    CConsoleCapture cc;
    Edited();
    EXPECT_EQ(cc.Count(CMT_WARNING, c.strWarning), 1u) << cc.Text();
    // After a refused import the two sides differ: the main layer has no children, while the
    // editable list keeps its one layer.
    EXPECT_EQ(tst_pts->ts_tlMainTerrainLayer.tl_aChildren.Count(), 0);
    EXPECT_EQ(tst_pts->ts_atlRootTerrainLayers.Count(), 1) << "the editable members stay";
    EXPECT_EQ(std::string(tst_pts->ts_strSurfaceName.Text()), "Kept");
    // The path is remembered although the import failed. Without that, each later edit would read
    // the file and warn again.
    EXPECT_TRUE(tst_pts->ps_strLastImportSrf == tst_pts->ps_strImportSrf);
    cc.Clear();
    Edited();
    EXPECT_EQ(cc.Count(CMT_WARNING, ""), 0u) << "not retried";
  }
}

TEST_F(TerrainSurfaceTest, DamagedMapsAreRefused) {
  std::string strDeep = Chunk("SRFL", "");
  // Wraps the empty layer 10000 times, giving 10001 nested layers. The sizes are all correct, so
  // only a limit on depth can refuse this map; a reader that calls itself for each level could
  // otherwise run out of stack.
  for (INDEX i = 0; i < 10000; i++) strDeep = Chunk("SRFL", strDeep);
  const std::string strGood = Layer("Hills", 1, 2, 3, Layer("Grass", 0, 200, 0));
  struct Case {
    const char *strName;
    std::string strBytes;
  };
  // Each map promises more than it holds. With 0xFFFFFFF0 the end of the chunk wraps: the body
  // starts at 24, and 24 + 0xFFFFFFF0 is 8 in 32 bits, which would look in range. In
  // ChildPastParent the bytes are in the file, but the parent has 16 and the child's head takes 8
  // of them, leaving 8 for a body said to be 20; only a check against the parent's end finds that.
  const Case acase[] = {
      {"Truncated.srf", Header() + strGood.substr(0, strGood.size() - 5)},
      {"CutInHeader.srf", Header() + "SRF"},
      {"OversizedLayer.srf", Header() + "SRFL" + U32(0x7FFFFFF0u) + Chunk("NAME", "ab")},
      {"HugeSize.srf", Header() + "SRFL" + U32(0xFFFFFFF0u)},
      {"OversizedName.srf", Header() + Chunk("SRFL", std::string("NAME") + U32(64) + "abc")},
      {"ChildPastParent.srf", Header() + "SRFL" + U32(16) + Chunk("SRFL", Chunk("NAME", "abcdefghijkl"))},
      {"WordsPastMaterial.srf", Header() + Chunk("SRFL", Chunk("TERM", std::string("DIFC") + U32(6) + "ab"))},
      {"ValuesPastDensity.srf", Header() + Chunk("SRFL", Chunk("DENS", std::string("ALTL") + U32(8) + F32(1)))},
      {"OversizedSkip.srf", Header() + "JUNK" + U32(1000) + "abc"},
      {"TooDeep.srf", Header() + strDeep},
  };
  for (const Case &c : acase) {
    SCOPED_TRACE(c.strName);
    tst_pts->ts_atlRootTerrainLayers.Clear();
    tst_pts->ts_atlRootTerrainLayers.Push().tl_strName = "Mine";
    tst_pts->ps_strImportSrf = Write(c.strName, c.strBytes).c_str();
    CConsoleCapture cc;
    Edited();
    // The capture covers one edit, so exactly one warning means that reading stopped at the damage
    // instead of going on and complaining again.
    EXPECT_EQ(cc.Count(CMT_WARNING, "surface map is damaged"), 1u) << cc.Text();
    EXPECT_EQ(tst_pts->ts_atlRootTerrainLayers.Count(), 1) << "the editable members stay";
  }
  // The same bytes whole are read.
  tst_pts->ps_strImportSrf = Write("Good.srf", Header() + strGood).c_str();
  Edited();
  ASSERT_EQ(tst_pts->ts_atlRootTerrainLayers.Count(), 1);
  EXPECT_EQ(std::string(tst_pts->ts_atlRootTerrainLayers[0].tl_strName.Text()), "Grass");
}

namespace {
// Surface maps whose numbers the layers cannot use.
class TerrainSurfaceValues : public TerrainSurfaceTest {
protected:
  // A map of one child layer holding the density values given.
  static std::string DensityMap(const std::string &strValues) {
    // The outer layer turns into the surface and the inner one into its single root layer, which
    // receives the density values. Neither has a name or a material, so the reader has to accept
    // layers without them.
    return Header() + Chunk("SRFL", Chunk("SRFL", Chunk("DENS", strValues)));
  }
};
}  // namespace

TEST_F(TerrainSurfaceValues, NonNumbersAndValuesOutOfRangeAreRefusedOnRead) {
  const FLOAT fNaN = std::numeric_limits<FLOAT>::quiet_NaN();
  const FLOAT fInf = std::numeric_limits<FLOAT>::infinity();
  struct Case {
    const char *strName;
    std::string strValues;
    const char *strWarning;
  };
  // Where the value is NaN, infinite or huge, only the start of the warning is compared, so the
  // test does not depend on how such a number is printed. 3e38 is still finite in a float, whose
  // largest value is about 3.4e38, so a check for finite numbers would let it through; the range
  // from 0 to 1 refuses it.
  const Case acase[] = {
      {"NegativeVariance.srf", Chunk("VARI", F32(-1.0f)), "VARI is -1 (a number of 0 or more)"},
      {"NaNCoverage.srf", Chunk("COVR", F32(fNaN)), "COVR is "},
      // Together these made infinity minus infinity in the coverage.
      {"HugeCoverage.srf", Chunk("VARI", F32(1e38f)) + Chunk("COVR", F32(3e38f)), "COVR is "},
      {"CoverageAboveOne.srf", Chunk("COVR", F32(1.5f)), "COVR is 1.5 (a number from 0 to 1)"},
      {"InfiniteHeight.srf", Chunk("ALTL", F32(0.0f) + F32(fInf)), "ALTL is "},
  };
  for (const Case &c : acase) {
    SCOPED_TRACE(c.strName);
    tst_pts->ts_atlRootTerrainLayers.Clear();
    tst_pts->ts_atlRootTerrainLayers.Push().tl_strName = "Mine";
    tst_pts->ps_strImportSrf = Write(c.strName, DensityMap(c.strValues)).c_str();
    CConsoleCapture cc;
    Edited();
    // The general text and the chunk's own text are each expected once, so a single warning names
    // the chunk at fault.
    EXPECT_EQ(cc.Count(CMT_WARNING, "The surface map holds an invalid value: "), 1u) << cc.Text();
    EXPECT_EQ(cc.Count(CMT_WARNING, c.strWarning), 1u) << cc.Text();
    EXPECT_EQ(tst_pts->ts_atlRootTerrainLayers.Count(), 1) << "the editable members stay";
    // Whatever the surface holds now, it paints a colour.
    COLOR col = 0xFF808080;
    tst_pts->ts_tlMainTerrainLayer.Evaluate(0.5f, 0.5f, 0.25f, 0.75f, col);
    EXPECT_EQ(col >> 24, 0xFFu);
  }
  // A large variance over a coverage of the ground stays usable.
  tst_pts->ps_strImportSrf =
      Write("Rough.srf", DensityMap(Chunk("VARI", F32(1e30f)) + Chunk("COVR", F32(1.0f)))).c_str();
  CConsoleCapture cc;
  Edited();
  // A variance has a lower bound but no upper one, so 1e30 passes, and a coverage of exactly 1 is
  // still within its range.
  EXPECT_EQ(cc.Count(CMT_WARNING, ""), 0u) << cc.Text();
  ASSERT_EQ(tst_pts->ts_atlRootTerrainLayers.Count(), 1);
  CTerrainLayer &tl = tst_pts->ts_atlRootTerrainLayers[0];
  EXPECT_EQ(tl.tl_fCoverage, 1.0f);
  COLOR col = 0xFF000000;
  tl.tl_colColor = 0xFFFFFFFF;
  tl.Evaluate(0.5f, 0.5f, 0.25f, 0.75f, col);
  EXPECT_EQ(col >> 24, 0xFFu);
}
