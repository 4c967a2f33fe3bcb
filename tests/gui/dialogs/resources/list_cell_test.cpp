/*
 * Checks the cells of the resource list: the size they report in each view mode, how rows sort by
 * them, where they paint text and pictures, and what they do when a picture or resource is gone.
 * Several tests build a real list with NewList(), fill it with cells through AddRow() and read the
 * result back from the cells or the canvas. The painting tests open a canvas of known size first
 * and compare single pixels and drawn boxes with it.
 */
#include <string>
#include <vector>

#include "core/resources/stock_free.h"
#include "engine/render/texture_obtain.h"
#include "core/meta/types/data_type.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/lists/list_control.h"
#include "gui/dialogs/resources/resource_browser_preferences.h"
#include "gui/dialogs/resources/resource_list_items.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "tests/gui/dialogs/resources/thumbnail_fixture.h"
#include "tests/support/console_capture.h"

namespace {
class ListCell : public ThumbnailFixture {
protected:
  void SetUp(void) override {
    ThumbnailFixture::SetUp();
    lc_prbp = guiGetResourceBrowserPreferences();
    ASSERT_NE(lc_prbp, nullptr);
    lc_issSaved = lc_prbp->rbp_issIconsSortingStyle;
  }
  void TearDown(void) override {
    // The preference is shared, so it is put back after each test; the pointer is null when
    // SetUp() stopped at its ASSERT or before.
    if (lc_prbp != nullptr) lc_prbp->rbp_issIconsSortingStyle = lc_issSaved;
    ThumbnailFixture::TearDown();
  }
  CListControl *NewList(INDEX iMode, INDEX ctColumns) {
    CListControl *plc = guiAsListControl(guiCreateControl(af_pgnRoot, Id("Control.List"), {0, 0, 300, 200}, IDENT()));
    EXPECT_NE(plc, nullptr);
    for (INDEX i = 0; i < ctColumns; i++) {
      plc->AddColumn(("Column" + std::to_string(i)).c_str(), 60.0f, TRUE, TRUE, TRUE, i, TRUE, FALSE);
    }
    plc->SetViewMode(iMode);
    return plc;
  }
  // A row of the cells, added to the list.
  static CListControlItem *AddRow(CListControl *plc, std::initializer_list<CListControlSubItem *> aplcsi) {
    CListControlItem *plci = new (mdGetType<CListControlItem>()) CListControlItem;
    INDEX iColumn = 0;
    for (CListControlSubItem *plcsi : aplcsi) plci->AddSubItem(iColumn++, plcsi);
    // The tests leave rows to the list from here on and delete only the cells that they never put
    // into a row.
    plc->AddItem(plci, FALSE, FALSE);
    return plci;
  }
  template <class T> static T *NewPreview(void) { return new (mdGetType<T>()) T; }
  static CStringSubItem *Text(const char *str, INDEX iAlignment = 0) {
    CStringSubItem *pssi = new (mdGetType<CStringSubItem>()) CStringSubItem;
    pssi->ssi_strText = str;
    pssi->ssi_iAlignment = iAlignment;
    return pssi;
  }
  static CNumberSubItem *Number(SLONG sl) {
    CNumberSubItem *pnsi = new (mdGetType<CNumberSubItem>()) CNumberSubItem;
    pnsi->SetValue(sl);
    return pnsi;
  }
  // The texts of the column, in display order.
  static std::string Column(CListControl *plc, INDEX iColumn) {
    std::string str;
    for (INDEX i = 0; i < plc->lc_aplciItems.Count(); i++) {
      if (!str.empty()) str += " ";
      // The cast holds only for cells derived from CStringSubItem, which numbers and dates are.
      str += static_cast<CStringSubItem *>(plc->lc_aplciItems[i]->lci_aplcsiSubItems[iColumn])->ssi_strText.Text();
    }
    return str;
  }
  // A thumbnail of a one-colour image of the size.
  CThumbnail *MakeThumbnail(const std::string &strFile, int iWidth, int iHeight, uint32_t ulColor, int iBits = 24) {
    // The limit is set to the longer side, 128 for a 128 x 64 image, so that the thumbnail keeps
    // the image's own size.
    tf_ptbnp->tbnp_pixThumbSize = std::max(iWidth, iHeight);
    WriteImage(strFile, iWidth, iHeight, ulColor, iBits);
    CThumbnail *ptbn = guiGetThumbnail(strFile.c_str());
    EXPECT_NE(ptbn, nullptr);
    return ptbn;
  }

  CResourceBrowserPreferences *lc_prbp = nullptr;
  IconSortingStyle lc_issSaved = ISS_NONE;
};
}  // namespace

TEST_F(ListCell, PreviewsAreSixteenSquareInTheRowLayoutAndTheirOwnSizeInThumbnails) {
  CThumbnail *ptbn = MakeThumbnail("Images/Wide.tga", 128, 64, TF_GREEN);
  WriteImage("Images/Folder.tga", 32, 32, TF_BLUE);
  CTexturePreviewSubItem *ptpsi = NewPreview<CTexturePreviewSubItem>();
  ptpsi->SetTexture(ptbn);
  ptpsi->fpsi_bHasPreview = TRUE;
  CDirectoryPreviewSubItem *pdpsi = NewPreview<CDirectoryPreviewSubItem>();
  ASSERT_TRUE(pdpsi->SetTextureFromFile("Images/Folder.tga"));
  CParentPreviewSubItem *pppsi = NewPreview<CParentPreviewSubItem>();
  CListControl *plc = NewList(0, 1);
  AddRow(plc, {ptpsi});
  AddRow(plc, {pdpsi});
  AddRow(plc, {pppsi});
  struct Case {
    INDEX iMode;
    CFilePreviewSubItem *pfpsi;
    Vector2l vSize;
  };
  // clang-format off
  const Case acase[] = {
    {0, ptpsi, {16, 16}},
    {0, pdpsi, {16, 16}},
    {0, pppsi, {16, 16}},
    {1, ptpsi, {128, 64}},
    {1, pdpsi, {32, 32}},
    {1, pppsi, {0, 0}},    // without a picture
    {2, ptpsi, {128, 64}},
    {2, pdpsi, {60, 60}},
  };
  // clang-format on
  for (const Case &c : acase) {
    SCOPED_TRACE(testing::Message() << "mode " << c.iMode << " " << c.pfpsi->mdGetDataType()->GetName().GetText());
    // A cell takes its size from the mode of the list that holds it, so the mode is set before the
    // cell is measured.
    plc->SetViewMode(c.iMode);
    EXPECT_EQ(Vector2l(c.pfpsi->GetWidth(), c.pfpsi->GetHeight()), c.vSize);
  }
  EXPECT_TRUE(ptpsi->Query());
  EXPECT_FALSE(pdpsi->Query());
}

TEST_F(ListCell, ABrowserShowingThumbnailsKeepsWhatIsNoThumbnailARow) {
  struct Case {
    BOOL bThumbnailView;
    INDEX iMode;
    BOOL bReal;
    Vector2l vSize;
  };
  // The function needs no control or picture, only a size. With the thumbnail flag a cell that
  // isn't a real thumbnail becomes 60 x 16 in modes 1 and 2, while mode 0 gives 16 x 16 with or
  // without the flag.
  const Vector2l vPicture(128, 64);
  // clang-format off
  const Case acase[] = {
    {TRUE,  1, FALSE, {60, 16}},   // a directory in a thumbnail view
    {TRUE,  2, FALSE, {60, 16}},
    {TRUE,  0, FALSE, {16, 16}},
    {TRUE,  1, TRUE,  {128, 64}},  // a real thumbnail keeps its size
    {FALSE, 0, TRUE,  {16, 16}},
    {FALSE, 2, FALSE, {60, 60}},
    {FALSE, 1, FALSE, {128, 64}},
  };
  // clang-format on
  for (const Case &c : acase) {
    SCOPED_TRACE(testing::Message() << c.bThumbnailView << " mode " << c.iMode << " real " << c.bReal);
    EXPECT_EQ(guiGetPreviewCellSize(c.bThumbnailView, c.iMode, c.bReal, vPicture), c.vSize);
  }
}

TEST_F(ListCell, TextsSortRowsWithPreviewsApartAsThePreferencesAsk) {
  struct Case {
    IconSortingStyle iss;
    BOOL bAscending;
    const char *strOrder;
  };
  // clang-format off
  const Case acase[] = {
    {ISS_ICONS_BIGGER,  TRUE,  "b d a c"},  // "Icons in front"
    {ISS_ICONS_BIGGER,  FALSE, "c a d b"},
    {ISS_ICONS_SMALLER, TRUE,  "a c b d"},
    {ISS_ICONS_SMALLER, FALSE, "d b c a"},
    {ISS_NONE,          TRUE,  "a b c d"},
  };
  // clang-format on
  CListControl *plc = NewList(0, 2);
  for (const char *str : {"a", "b", "c", "d"}) {
    CFilePreviewSubItem *pfpsi = NewPreview<CTexturePreviewSubItem>();
    // Rows b and d have a preview. Ascending with ISS_ICONS_BIGGER they come first, "b d a c";
    // descending turns the whole order round, groups included, to "c a d b".
    pfpsi->fpsi_bHasPreview = str[0] == 'b' || str[0] == 'd';
    AddRow(plc, {pfpsi, Text(str)});
  }
  for (const Case &c : acase) {
    SCOPED_TRACE(testing::Message() << "style " << c.iss << " ascending " << c.bAscending);
    lc_prbp->rbp_issIconsSortingStyle = c.iss;
    plc->lc_alccColumns[1].lcc_bAscending = c.bAscending;
    plc->Sort(FALSE);
    EXPECT_EQ(Column(plc, 1), c.strOrder);
  }
}

TEST_F(ListCell, NumbersAndDatesSortByValue) {
  CListControl *plc = NewList(0, 2);
  // The largest and the smallest value differ by 4294967294, more than a signed 32-bit number can
  // hold, so a comparison by 32-bit subtraction would misplace them.
  const SLONG aslSizes[] = {5, -1, 2147483647, 0, -2147483647};
  for (INDEX i = 0; i < 5; i++) {
    CDateSubItem *pdsi = new (mdGetType<CStringSubItem>()) CDateSubItem;
    pdsi->dsi_tmTime = Time(SQUAD(aslSizes[i]) << 20);
    // The date cell shows its row's number, which tells the rows apart and would sort as 0 1 2 3 4
    // if the text decided.
    pdsi->ssi_strText = strFromIndex(i);
    AddRow(plc, {pdsi, Number(aslSizes[i])});
  }
  plc->Sort(FALSE);
  EXPECT_EQ(Column(plc, 1), "-2147483647 -1 0 5 2147483647") << "a size of -1 (a missing file) first";
  plc->lc_alccColumns[1].lcc_bAscending = FALSE;
  plc->Sort(FALSE);
  EXPECT_EQ(Column(plc, 1), "2147483647 5 0 -1 -2147483647");
  plc->lc_alccColumns[1].lcc_iSortPriority = -1;
  plc->Sort(FALSE);
  // With column 1 lowered the dates decide: row 4 holds the smallest value, then come row 1 with
  // -1, row 3 with 0, row 0 with 5 and row 2 with the largest.
  EXPECT_EQ(Column(plc, 0), "4 1 3 0 2") << "dates";
  CNumberSubItem *pnsiLoose = Number(3);
  EXPECT_EQ(pnsiLoose->ssi_iAlignment, 2);
  memDeleteObject(pnsiLoose);
}

TEST_F(ListCell, ARightAlignedTextSitsFiveFromTheRightInRowsAndCentredInThumbnails) {
  OpenCanvas(100, 20);
  SetColor("ListControl.StringItemColor", 0xFFFFFFFF);
  CListControl *plc = NewList(0, 1);
  // Four characters of 5 pixels each make 20, so on the canvas of 100 the right-aligned text
  // starts at 100 - 20 - 5 = 75 and the centred one at 50 - 10 = 40.
  const PIX pixText = 4 * 5;
  struct Case {
    INDEX iMode;
    INDEX iAlignment;
    PIX pixLeft;  // where the text's advance starts
  };
  // clang-format off
  const Case acase[] = {
    {0, 0, 5},
    {0, 2, 100 - pixText - 5},
    {0, 1, 50 - pixText / 2},
    {1, 2, 50 - pixText / 2},
    {2, 0, 50 - pixText / 2},
  };
  // clang-format on
  PIX pixGlyphOffset = 0;
  for (const Case &c : acase) {
    SCOPED_TRACE(testing::Message() << "mode " << c.iMode << " alignment " << c.iAlignment);
    plc->SetViewMode(c.iMode);
    CStringSubItem *pssi = Text("wxyz", c.iAlignment);
    AddRow(plc, {pssi});
    ClearCanvas();
    pssi->Paint(cf_pdp);
    const Box2l box = DrawnBox();
    ASSERT_LT(box.x0, box.x1);
    // The first painted pixel may lie beside the start of the text. The first case, known to start
    // at 5, measures that offset for all the others, so it must stay first in the table.
    if (&c == &acase[0]) pixGlyphOffset = box.x0 - 5;
    EXPECT_EQ(box.x0 - pixGlyphOffset, c.pixLeft);
  }
}

TEST_F(ListCell, APictureIsShrunkToItsCellNeverEnlargedAndCentred) {
  // In a cell of 60 x 60 a 256 x 128 picture shrinks to 60 x 30 and starts at (60 - 30) / 2 = 15
  // from the top; one of 32 x 32 keeps its size and starts at (60 - 32) / 2 = 14.
  OpenCanvas(60, 60);
  struct Case {
    int iWidth, iHeight;
    int iBits;
    Box2l boxPicture;
  };
  // clang-format off
  const Case acase[] = {
    {256, 128, 24, {0, 15, 60, 45}},
    {32,  32,  24, {14, 14, 46, 46}},
    {32,  32,  32, {14, 14, 46, 46}},  // with alpha: checks around it
  };
  // clang-format on
  for (const Case &c : acase) {
    SCOPED_TRACE(testing::Message() << c.iWidth << " x " << c.iHeight << " " << c.iBits << " bits");
    const std::string strFile = "Pictures/" + std::to_string(c.iWidth) + "_" + std::to_string(c.iBits) + ".tga";
    CThumbnail *ptbn = MakeThumbnail(strFile, c.iWidth, c.iHeight, TF_GREEN, c.iBits);
    ASSERT_NE(ptbn, nullptr);
    CTexturePreviewSubItem *ptpsi = NewPreview<CTexturePreviewSubItem>();
    ptpsi->SetTexture(ptbn);
    ClearCanvas();
    EXPECT_TRUE(ptpsi->Paint(cf_pdp));
    const ULONG ulPicture = At((c.boxPicture.x0 + c.boxPicture.x1) / 2, (c.boxPicture.y0 + c.boxPicture.y1) / 2);
    EXPECT_EQ(ulPicture, TF_GREEN);
    EXPECT_EQ(CountColor(ulPicture, &c.boxPicture),
              (c.boxPicture.x1 - c.boxPicture.x0) * (c.boxPicture.y1 - c.boxPicture.y0));
    if (c.iBits == 24) {
      EXPECT_EQ(DrawnBox(), c.boxPicture);
    } else {
      // Four-pixel checks in the two colours fill the rest.
      ClearCanvas();
      // The grey is painted and read back first, so that the checks are compared with the colour
      // as the canvas returns it.
      gfxBeginDrawPort(cf_pdp, TRUE);
      gfuFillDrawPort(0xFFBFBFBF);
      gfxEndDrawPort();
      const ULONG ulGrey = At(0, 0);
      ClearCanvas();
      ptpsi->Paint(cf_pdp);
      EXPECT_EQ(At(0, 0), ulGrey);
      EXPECT_EQ(At(4, 0), 0xFFFFFFFFu);
      EXPECT_EQ(At(0, 4), 0xFFFFFFFFu);
      EXPECT_EQ(At(7, 7), ulGrey);
      // A check is grey when x / 4 + y / 4 is even: (4, 0) gives 1 and is white, (7, 7) gives 2,
      // and (59, 59) gives 28, so grey again.
      EXPECT_EQ(At(59, 59), (59 / 4 + 59 / 4) % 2 == 0 ? ulGrey : 0xFFFFFFFFu);
    }
    memDeleteObject(ptpsi);
  }
}

TEST_F(ListCell, APreviewThatCannotBeLoadedWarnsAndKeepsItsPicture) {
  WriteImage("Images/Folder.tga", 32, 32, TF_BLUE);
  CDirectoryPreviewSubItem *pdpsi = NewPreview<CDirectoryPreviewSubItem>();
  ASSERT_TRUE(pdpsi->SetTextureFromFile("Images/Folder.tga"));
  CTexture *ptex = pdpsi->GetTexture();
  CConsoleCapture cc;
  EXPECT_FALSE(pdpsi->SetTextureFromFile("Images/Missing.tga"));
  EXPECT_EQ(pdpsi->GetTexture(), ptex);
  EXPECT_EQ(cc.Lines().size(), 1u);
  // A null texture is ignored and, like the failed load, leaves the picture in place.
  pdpsi->SetTexture(nullptr);
  EXPECT_EQ(pdpsi->GetTexture(), ptex);
  memDeleteObject(pdpsi);
}

TEST_F(ListCell, ARowOfAFreedResourceGivesNoTipOrDescription) {
  WriteImage("Images/Shown.tga", 32, 32, TF_BLUE);
  CListControl *plc = NewList(0, 1);
  CResourceListItem *prli = new (mdGetType<CResourceListItem>()) CResourceListItem;
  plc->AddItem(prli, FALSE, FALSE);
  {
    // The handle in the row doesn't keep the texture alive; only ptex does, until the end of this
    // block.
    Ptr<CTexture> ptex = texObtainTexture("Images/Shown.tga", "");
    prli->rli_hResource = ptex.Get();
    EXPECT_TRUE(prli->HasInfoTip());
    CString strFile, strExtra;
    prli->GetDescription(strFile, strExtra);
    EXPECT_STREQ(strFile.Text(), "Images/Shown.tga");
  }
  // Dropping ptex leaves the texture unused but possibly still in stock; this call frees it and so
  // makes the row's handle stale.
  resFreeUnusedStock();
  EXPECT_FALSE(prli->HasInfoTip());
  EXPECT_FALSE(prli->CreateInfoTip());
  // Filled in advance to show that the call leaves both texts alone instead of clearing them.
  CString strFile = "kept", strExtra = "kept";
  prli->GetDescription(strFile, strExtra);
  EXPECT_STREQ(strFile.Text(), "kept");
  EXPECT_STREQ(strExtra.Text(), "kept");
}
