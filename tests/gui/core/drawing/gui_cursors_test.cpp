/*
 * Registers cursors cut from a sheet of 32 x 32 cells and checks the pixels, the hot spot and the
 * refusal of bad definitions. The fixture writes a sheet whose pixels encode their own position,
 * so a cut cell shows where it came from. A refused definition prints one warning and leaves no
 * cursor to find.
 */
#include "gui/core/drawing/gui_cursors.h"

#include <string>
#include <vector>

#include "core/files/virtual_paths.h"
#include "platform/window/cursor.h"
#include "tests/core/meta/meta_test_support.h"
#include "tests/gui/core/gui_core_test_support.h"
#include "tests/support/temp_tree.h"
#include "tests/support/tga_writer.h"

namespace {
class GuiRegistryCursors : public GuiCoreTest {
protected:
  void SetUp(void) override {
    GuiCoreTest::SetUp();
    filInitPaths();
    // Thirteen cells in a row; each pixel tells its column and row.
    std::vector<uint32_t> aulPixels;
    // The column starts at bit 8 and the row fills the low byte. Columns reach 415 and need nine
    // bits, so they run into the third byte: column 384 in row 0 gives 0xFF018000.
    for (int y = 0; y < 32; y++) {
      for (int x = 0; x < 416; x++) aulPixels.push_back(0xFF000000u | uint32_t(x << 8) | uint32_t(y));
    }
    gc_tt.WriteFile("Cursors.tga", tgaEncode(aulPixels, 416, 32, 32, TGA_BOTTOM_LEFT, false));
  }
  std::string Sheet(void) const { return "$" + gc_tt.Path("Cursors.tga"); }

  CTempTree gc_tt;
};
}  // namespace

TEST_F(GuiRegistryCursors, CellsAreCutFromTheSheet) {
  // 384 is 12 * 32, the last column at which a whole cell fits into 416.
  guiRegisterCursor("Cursor.LastCell", Sheet().c_str(), {3, 4}, {384, 0});
  const GuiCursorRecord *pgcr = guiFindCursor(IDENT::FromText("Cursor.LastCell"));
  ASSERT_NE(pgcr, nullptr);
  const WndCursor &wc = **pgcr->gcr_ppwcCursor;
  EXPECT_EQ(wc.wc_vHotSpot, (Vector2l{3, 4}));
  EXPECT_EQ(wc.wc_aulPixels[0], 0xFF000000u | (384u << 8));
  EXPECT_EQ(wc.wc_aulPixels[31 * 32 + 31], 0xFF000000u | (415u << 8) | 31u);
  // The cache answers the same image, whatever the letter case.
  std::string strUpper = Sheet();
  strUpper.replace(strUpper.size() - 3, 3, "TGA");
  EXPECT_EQ(guiLoadCursorImage(Sheet().c_str()), guiLoadCursorImage(strUpper.c_str()));
}

TEST_F(GuiRegistryCursors, FaultyDefinitionsAreSkippedWithTheirWarning) {
  struct Case {
    const char *c_strName;
    Vector2l c_vHotSpot;
    Vector2l c_vCell;
    const char *c_strWarning;
  };
  // A hot spot must lie within 0 to 31 on both axes. The cell must fit the sheet: column 385 would
  // end at 417, and row 1 would need 33 rows. Both kinds of fault share one wording.
  const Case ac[] = {
      {"Cursor.HotX", {32, 0}, {0, 0}, "Cursor 'Cursor.HotX' has invalid offset X\n"},
      {"Cursor.HotY", {0, 32}, {0, 0}, "Cursor 'Cursor.HotY' has invalid offset Y\n"},
      {"Cursor.CellX", {0, 0}, {385, 0}, "Cursor 'Cursor.CellX' has invalid offset X\n"},
      {"Cursor.CellY", {0, 0}, {0, 1}, "Cursor 'Cursor.CellY' has invalid offset Y\n"},
      {"Cursor.CellLeft", {0, 0}, {-1, 0}, "Cursor 'Cursor.CellLeft' has invalid offset X\n"},
  };
  for (const Case &c : ac) {
    // A capture for each case keeps the warnings of earlier cases out of the count.
    CConsoleCapture cc;
    guiRegisterCursor(c.c_strName, Sheet().c_str(), c.c_vHotSpot, c.c_vCell);
    EXPECT_EQ(CountOccurrences(cc.Text(), c.c_strWarning), 1u) << c.c_strName;
    EXPECT_EQ(guiFindCursor(IDENT::FromText(c.c_strName)), nullptr) << c.c_strName;
  }
  const std::string strMissing = "$" + gc_tt.Path("Missing.tga");
  const std::string strWarning = "Cursor 'Cursor.NoSheet' has invalid image '" + strMissing + "'\n";
  CConsoleCapture cc;
  guiRegisterCursor("Cursor.NoSheet", strMissing.c_str(), {0, 0}, {0, 0});
  EXPECT_EQ(CountOccurrences(cc.Text(), strWarning), 1u);
  EXPECT_EQ(guiFindCursor(IDENT::FromText("Cursor.NoSheet")), nullptr);
}
