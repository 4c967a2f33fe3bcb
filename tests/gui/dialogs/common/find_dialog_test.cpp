/*
 * Runs the find dialog on queued keys and text or a button press, and checks the answer, the two
 * texts passed in by reference and the layout. Input has to be queued before guiShowFindDialog(),
 * because that call returns its answer only once the dialog has closed. What the dialog looked
 * like is read afterwards from dr_ds.
 */
#include <string>

#include "gui/dialogs/common/find_dialog.h"
#include "tests/gui/dialogs/dialog_run_fixture.h"

namespace {
class FindDialog : public DialogRun {};
}  // namespace

TEST_F(FindDialog, FindOrEnterReturnsBothTextsAndEscapeLeavesThem) {
  struct Case {
    const char *strTyped;  // into the file mask, which has the focus
    SLONG slKey;           // 0: the button is pressed instead
    const char *strButton;
    BOOL bExpected;
    const char *strMask;
    const char *strText;
  };
  // clang-format off
  const Case acase[] = {
    {nullptr, SC_ENTER,  "",       TRUE,  "*.tex", "wood"},
    {nullptr, 0,         "Find",   TRUE,  "*.tex", "wood"},
    {"*.tga", SC_ENTER,  "",       TRUE,  "*.tga", "wood"},
    {"*.tga", SC_ESCAPE, "",       FALSE, "*.tex", "wood"},
    {"*.tga", 0,         "Cancel", FALSE, "*.tex", "wood"},
    {"*.tga", 0,  CLOSE_FROM_OUTSIDE, FALSE, "*.tex", "wood"},
  };
  // clang-format on
  for (const Case &c : acase) {
    SCOPED_TRACE(testing::Message() << (c.strTyped != nullptr ? c.strTyped : "-") << " key " << c.slKey << " "
                                    << c.strButton);
    // Made anew for each row, since an accepted row writes into them. After typing "*.tga", Escape
    // must leave strMask at "*.tex", while Enter gives "*.tga": the typed text replaces the old
    // mask and is not added to it.
    CString strMask = "*.tex", strText = "wood";
    if (c.strTyped != nullptr) QueueText(c.strTyped);
    if (c.slKey != 0) QueueKey(c.slKey);
    PressButtonWhenShown(c.strButton);
    EXPECT_EQ(guiShowFindDialog(strMask, strText), c.bExpected);
    EXPECT_STREQ(strMask.Text(), c.strMask);
    EXPECT_STREQ(strText.Text(), c.strText);
    EXPECT_EQ(dr_ds.ds_strCaption, "Find");
  }
}

TEST_F(FindDialog, EmptyTextsAreReturnedAsTheyAre) {
  CString strMask, strText;
  QueueKey(SC_ENTER);
  EXPECT_TRUE(guiShowFindDialog(strMask, strText));
  EXPECT_STREQ(strMask.Text(), "");
  EXPECT_STREQ(strText.Text(), "");
}

TEST_F(FindDialog, TheBoxesFollowTheLabelAndTheButtonsTheBottomEdge) {
  CString strMask = "*.tex", strText = "wood";
  QueueKey(SC_ESCAPE);
  guiShowFindDialog(strMask, strText);
  // "Search for files" is 16 characters of 5 pixels, 9 high.
  const PIX w = 16 * 5, h = 9;
  const std::vector<SeenControl> ascEdit = dr_ds.OfClass("CEditControl");
  ASSERT_EQ(ascEdit.size(), 2u);
  // With w = 80 and h = 9 the first box spans x 110 to 260 and y 15 to 35; the second has the same
  // x range and y 54 to 74.
  EXPECT_EQ(ascEdit[0].sc_box, Box2l(w + 30, 15, w + 180, 35));
  EXPECT_EQ(ascEdit[0].sc_strText, "*.tex");
  EXPECT_EQ(ascEdit[1].sc_box, Box2l(w + 30, h + 45, w + 180, h + 65));
  EXPECT_EQ(ascEdit[1].sc_strText, "wood");
  const std::vector<SeenControl> ascButtons = dr_ds.OfClass("CButtonControl");
  ASSERT_EQ(ascButtons.size(), 2u);
  for (const SeenControl &sc : ascButtons) {
    EXPECT_EQ(sc.sc_box.x1 - sc.sc_box.x0, 90);
    // Measured from the client's bottom edge: 25 high with 20 left below.
    EXPECT_EQ(sc.sc_box.y0, dr_ds.ds_vClient.y - 45);
    EXPECT_EQ(sc.sc_box.y1, dr_ds.ds_vClient.y - 20);
  }
  EXPECT_EQ(ascButtons[1].sc_box.x0 - ascButtons[0].sc_box.x1, 40);
}
