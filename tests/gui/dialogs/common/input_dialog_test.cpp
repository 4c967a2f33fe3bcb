/*
 * Runs the text and number prompts on queued input and checks both the answer and the caller's
 * value, which may change only when the prompt is accepted. Keys and text are queued, or a button
 * press arranged, before the prompt opens, since the call returns only after it has closed. Sizes
 * and captions are then read from dr_ds, which still describes the closed dialog.
 */
#include <string>

#include "gui/dialogs/common/input_dialogs.h"
#include "tests/gui/dialogs/dialog_run_fixture.h"

namespace {
class InputDialog : public DialogRun {};

// The fixture's font is 5 pixels a character and 9 high; the sample line
// "This message should be visible" is 30 characters.
constexpr PIX SAMPLE_WIDTH = 30 * 5;
constexpr PIX LINE_HEIGHT = 9;
}  // namespace

TEST_F(InputDialog, TextIsReturnedOnlyWhenAccepted) {
  struct Case {
    const char *strTyped;  // null: nothing typed
    SLONG slKey;           // 0: the button is pressed instead
    const char *strButton;
    BOOL bExpected;
    const char *strExpected;
  };
  // clang-format off
  const Case acase[] = {
    {nullptr, SC_ENTER,  "",       TRUE,  "old"},
    {"new",   SC_ENTER,  "",       TRUE,  "new"},
    {"new",   0,         "Ok",     TRUE,  "new"},
    {"new",   SC_ESCAPE, "",       FALSE, "old"},
    {"new",   0,         "Cancel", FALSE, "old"},
    {"new",   0,  CLOSE_FROM_OUTSIDE, FALSE, "old"},
  };
  // clang-format on
  for (const Case &c : acase) {
    SCOPED_TRACE(testing::Message() << (c.strTyped != nullptr ? c.strTyped : "-") << " key " << c.slKey << " "
                                    << c.strButton);
    // Reset for each row: a refused row must leave "old", and an accepted one yields the typed
    // text alone, "new" and not "oldnew".
    CString strValue = "old";
    if (c.strTyped != nullptr) QueueText(c.strTyped);
    if (c.slKey != 0) QueueKey(c.slKey);
    PressButtonWhenShown(c.strButton);
    EXPECT_EQ(guiInputText("Title", "Prompt:", strValue, FALSE, 1), c.bExpected);
    EXPECT_STREQ(strValue.Text(), c.strExpected);
    EXPECT_EQ(dr_ds.ds_strCaption, "Title");
  }
}

TEST_F(InputDialog, TheEditBoxIsSampleLinesHigh) {
  struct Case {
    BOOL bMultiLine;
    INDEX ctLines;
    const char *strClass;
    PIX pixWidth;
    PIX pixHeight;
  };
  // clang-format off
  const Case acase[] = {
    {FALSE, 5, "CEditControl", SAMPLE_WIDTH,     LINE_HEIGHT + 8},      // the count is ignored
    {TRUE,  5, "CEditControl", 3 * SAMPLE_WIDTH, 5 * LINE_HEIGHT + 8},
  };
  // clang-format on
  for (const Case &c : acase) {
    SCOPED_TRACE(testing::Message() << "multi-line " << c.bMultiLine);
    CString strValue;
    // Escape just closes the prompt; the sizes below were recorded while it was shown.
    QueueKey(SC_ESCAPE);
    guiInputText("Title", "Prompt:", strValue, c.bMultiLine, c.ctLines);
    const std::vector<SeenControl> ascEdit = dr_ds.OfClass(c.strClass);
    ASSERT_EQ(ascEdit.size(), 1u);
    // A single line gives 30 * 5 = 150 wide and 9 + 8 = 17 high; five lines give 3 * 150 = 450
    // wide and 5 * 9 + 8 = 53 high.
    EXPECT_EQ(ascEdit[0].sc_box.x1 - ascEdit[0].sc_box.x0, c.pixWidth);
    EXPECT_EQ(ascEdit[0].sc_box.y1 - ascEdit[0].sc_box.y0, c.pixHeight);
    // The prompt sits left of the box; the buttons below it.
    const std::vector<SeenControl> ascLabel = dr_ds.OfClass("CLabelControl");
    ASSERT_EQ(ascLabel.size(), 1u);
    EXPECT_EQ(ascLabel[0].sc_box.x1, ascEdit[0].sc_box.x0);
    EXPECT_EQ(ascLabel[0].sc_strText, "Prompt:");
    const std::vector<SeenControl> ascButtons = dr_ds.OfClass("CButtonControl");
    ASSERT_EQ(ascButtons.size(), 2u);
    // The buttons start 10 pixels under the edit box, so they move down as it grows with the line
    // count.
    EXPECT_EQ(ascButtons[0].sc_box.y0, ascEdit[0].sc_box.y1 + 10);
  }
}

TEST_F(InputDialog, ANumberIsReturnedOnlyWhenAcceptedAndFinite) {
  struct Case {
    const char *strTyped;
    SLONG slKey;
    BOOL bExpected;
    FLOAT fExpected;
  };
  // clang-format off
  const Case acase[] = {
    {nullptr, SC_ENTER,  TRUE,  7.0f},
    {"2.5",   SC_ENTER,  TRUE,  2.5f},
    {"2.5",   SC_ESCAPE, FALSE, 7.0f},
    {"abc",   SC_ENTER,  FALSE, 7.0f},  // no number
    {"1e999", SC_ENTER,  FALSE, 7.0f},  // no finite one
  };
  // clang-format on
  for (const Case &c : acase) {
    SCOPED_TRACE(testing::Message() << (c.strTyped != nullptr ? c.strTyped : "-") << " key " << c.slKey);
    // Refused input must not touch this value: "abc" holds no number and "1e999" lies beyond the
    // range of float and double, so both are answered FALSE although Enter was pressed.
    FLOAT fValue = 7.0f;
    if (c.strTyped != nullptr) QueueText(c.strTyped);
    QueueKey(c.slKey);
    EXPECT_EQ(guiInputNumber("Go to line", "Line:", fValue), c.bExpected);
    // Exact comparison works here, since 7.0 and 2.5 have exact binary forms.
    EXPECT_EQ(fValue, c.fExpected);
  }
}

TEST_F(InputDialog, TheNumberBoxShowsTheNumberAndCancelLeavesIt) {
  FLOAT fValue = 12.5f;
  PressButtonWhenShown("Cancel");
  EXPECT_FALSE(guiInputNumber("Title", "Number:", fValue));
  EXPECT_EQ(fValue, 12.5f);
  const std::vector<SeenControl> ascEdit = dr_ds.OfClass("CEditControl");
  ASSERT_EQ(ascEdit.size(), 1u);
  // The number is shown without trailing zeros or padding.
  EXPECT_EQ(ascEdit[0].sc_strText, "12.5");
  // "123456789.12345" one and a quarter times, and one line high.
  EXPECT_EQ(ascEdit[0].sc_box.x1 - ascEdit[0].sc_box.x0, PIX(15 * 5 * 1.25f));
  // 9 + 8 = 17, the same height as the single-line text prompt.
  EXPECT_EQ(ascEdit[0].sc_box.y1 - ascEdit[0].sc_box.y0, LINE_HEIGHT + 8);
}
