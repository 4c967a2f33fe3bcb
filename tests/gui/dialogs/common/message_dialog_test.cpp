/*
 * Runs the message box through guiMessageText and checks what it returns and how it laid itself
 * out. Input is queued before the call, because the call gives its result only once the box has
 * closed. The fixture's dr_ds then holds what was seen of the dialog: its caption, client size and
 * controls. The tests are tables of cases, one row for one run of the box.
 */
#include <cstdlib>
#include <string>

#include "gui/dialogs/common/message_text.h"
#include "platform/textures/tga_file_type.h"
#include "tests/gui/dialogs/dialog_run_fixture.h"

namespace {
class MessageDialog : public DialogRun {};

// The fixture's font is 5 pixels a character and 9 high.
constexpr PIX GLYPH_WIDTH = 5;

std::string Chars(INDEX ct) { return std::string(size_t(ct), 'x'); }
}  // namespace

// Escape and closing from outside give MTR_CANCEL even for a kind such as MTK_OK, whose one button
// is OK; Enter gives the default, and a button its own result. An unsuitable default falls back to
// MTR_OK, or to MTR_BUTTON1 for the custom kinds: MTR_NO on MTK_OKCANCEL returns MTR_OK.
// MTR_CANCEL is kept on MTK_YESNO but becomes MTR_OK on MTK_OK.
TEST_F(MessageDialog, KeysButtonsAndClosingGiveTheResultOfTheKind) {
  struct Case {
    SLONG slKind;
    SLONG slDefault;
    SLONG slKey;  // 0: the button is pressed instead
    const char *strButton;
    SLONG slExpected;
  };
  // clang-format off
  const Case acase[] = {
    {MTK_OK,          MTR_OK,      SC_ESCAPE, "",       MTR_CANCEL},
    {MTK_YESNO,       MTR_OK,      SC_ESCAPE, "",       MTR_CANCEL},
    {MTK_CUSTOM2,     MTR_BUTTON1, SC_ESCAPE, "",       MTR_CANCEL},
    {MTK_YESNO,       MTR_OK,      0,  CLOSE_FROM_OUTSIDE,  MTR_CANCEL},
    {MTK_CUSTOM1,     MTR_BUTTON1, 0,  CLOSE_FROM_OUTSIDE,  MTR_CANCEL},
    {MTK_OK,          MTR_CANCEL,  SC_ENTER,  "",       MTR_OK},
    {MTK_OKCANCEL,    MTR_NO,      SC_ENTER,  "",       MTR_OK},       // normalised
    {MTK_OKCANCEL,    MTR_CANCEL,  SC_ENTER,  "",       MTR_CANCEL},
    {MTK_YESNO,       MTR_CANCEL,  SC_ENTER,  "",       MTR_CANCEL},   // kept as given
    {MTK_YESNOCANCEL, MTR_BUTTON2, SC_ENTER,  "",       MTR_OK},
    {MTK_YESNOCANCEL, MTR_NO,      SC_ENTER,  "",       MTR_NO},
    {MTK_CUSTOM2,     MTR_OK,      SC_ENTER,  "",       MTR_BUTTON1},
    {MTK_CUSTOM3,     MTR_BUTTON3, SC_ENTER,  "",       MTR_BUTTON3},
    {MTK_OK,          MTR_OK,      0,         "OK",     MTR_OK},
    {MTK_OKCANCEL,    MTR_OK,      0,         "Cancel", MTR_CANCEL},
    {MTK_YESNO,       MTR_OK,      0,         "&No",    MTR_NO},
    {MTK_YESNOCANCEL, MTR_OK,      0,         "Cancel", MTR_CANCEL},
    {MTK_CUSTOM2,     MTR_BUTTON1, 0,         "One",    MTR_BUTTON1},
    {MTK_CUSTOM2,     MTR_BUTTON1, 0,         "Two",    MTR_BUTTON2},
  };
  // clang-format on
  for (const Case &c : acase) {
    SCOPED_TRACE(testing::Message() << "kind " << c.slKind << " default " << c.slDefault << " key " << c.slKey
                                    << " button " << c.strButton);
    if (c.slKey != 0) QueueKey(c.slKey);
    PressButtonWhenShown(c.strButton);
    // ds_ctDialogs keeps counting across the cases, so the check is on the difference: one call
    // opens exactly one dialog.
    const INDEX ctBefore = dr_ds.ds_ctDialogs;
    EXPECT_EQ(guiMessageText("Title", "Message", c.slKind, c.slDefault, IDENT(), "One", "Two", "Three"), c.slExpected);
    EXPECT_EQ(dr_ds.ds_ctDialogs, ctBefore + 1);
    EXPECT_EQ(dr_ds.ds_strCaption, "Title");
  }
}

// The client width is the largest of the least width, the title, the button row and the text with
// its margins. In the first case the text needs just 2 * 5 + 16 + 64 = 90 pixels and the title 20,
// so 192 wins. One-character titles in the last three cases keep the title from deciding.
TEST_F(MessageDialog, TheBoxFollowsTheTextsTheIconAndTheButtons) {
  texRegisterTGALoader();
  RegisterIcon("Icon.TestSquare", 32, 32, 0xFF00FF00u);
  struct Case {
    INDEX ctTitleChars;
    INDEX ctMessageChars;
    SLONG slKind;
    const char *strIcon;
    PIX pixClientWidth;
  };
  // The text box is 16 pixels wider than its characters: 40 * 5 + 16 = 216. With 32 on both sides
  // the client is 280 wide; an icon of 32 and its gap of 32 make it 344.
  const PIX pixMessage = 40 * GLYPH_WIDTH + 16;
  // clang-format off
  const Case acase[] = {
    {4,  2,  MTK_OK,          "",                192},                          // the least width
    {50, 2,  MTK_OK,          "",                50 * GLYPH_WIDTH},              // as wide as the title
    {1,  2,  MTK_YESNOCANCEL, "",                3 * 80 + 2 * 16 + 64},         // the button row
    {1,  40, MTK_OK,          "",                32 + pixMessage + 32},
    {1,  40, MTK_OK,          "Icon.TestSquare", 32 + 32 + 32 + pixMessage + 32},
  };
  // clang-format on
  for (const Case &c : acase) {
    SCOPED_TRACE(testing::Message() << c.ctTitleChars << " and " << c.ctMessageChars << " characters " << c.strIcon);
    QueueKey(SC_ESCAPE);
    guiMessageText(Chars(c.ctTitleChars).c_str(), Chars(c.ctMessageChars).c_str(), c.slKind, MTR_OK, Id(c.strIcon),
                   nullptr, nullptr, nullptr);
    EXPECT_EQ(dr_ds.ds_vClient.x, c.pixClientWidth);
    const std::vector<SeenControl> ascText = dr_ds.OfClass("CEditControl");
    // Fatal on a mismatch, because the lines below index the first element.
    ASSERT_EQ(ascText.size(), 1u);
    // Without an icon the text starts at 32, with a 32-pixel one at 96.
    EXPECT_EQ(ascText[0].sc_box.x0, c.strIcon[0] != 0 ? 96 : 32);
    EXPECT_EQ(ascText[0].sc_strText, Chars(c.ctMessageChars));
    // Short captions: every button is 80 wide.
    for (const SeenControl &sc : dr_ds.OfClass("CButtonControl")) EXPECT_EQ(sc.sc_box.x1 - sc.sc_box.x0, 80);
    EXPECT_EQ(dr_ds.OfClass("CImageControl").size(), c.strIcon[0] != 0 ? 1u : 0u);
  }
}

// The client is 69 high: 17 for the one-line text, 20 of gap, 22 of button and 10 below. Kind 0
// keeps that height although it shows no buttons, and Escape still gives MTR_CANCEL there.
TEST_F(MessageDialog, ButtonsCarryTheCaptionsOfTheKindCentredBelowTheText) {
  struct Case {
    SLONG slKind;
    std::vector<std::string> astrCaptions;
  };
  const Case acase[] = {
      {MTK_OK, {"OK"}},
      {MTK_OKCANCEL, {"OK", "Cancel"}},
      {MTK_YESNOCANCEL, {"&Yes", "&No", "Cancel"}},
      {MTK_CUSTOM3, {"One", "", "Three"}},  // a null caption leaves its button empty
      {0, {}},                              // no such kind: no buttons
  };
  for (const Case &c : acase) {
    SCOPED_TRACE(testing::Message() << "kind " << c.slKind);
    QueueKey(SC_ESCAPE);
    EXPECT_EQ(guiMessageText("T", "Message", c.slKind, MTR_OK, IDENT(), "One", nullptr, "Three"), MTR_CANCEL);
    const std::vector<SeenControl> ascButtons = dr_ds.OfClass("CButtonControl");
    std::vector<std::string> astr;
    for (const SeenControl &sc : ascButtons) astr.push_back(sc.sc_strText);
    EXPECT_EQ(astr, c.astrCaptions);
    // The text is 9 + 8 high; the buttons 20 below it and 22 high.
    EXPECT_EQ(dr_ds.ds_vClient.y, 17 + 52);
    // For kind 0 the vector is empty, and calling front() or back() on it would be undefined.
    if (ascButtons.empty()) continue;
    EXPECT_EQ(ascButtons[0].sc_box.y0, 17 + 20);
    EXPECT_EQ(ascButtons[0].sc_box.y1, 17 + 42);
    const PIX pixLeft = ascButtons.front().sc_box.x0;
    const PIX pixRight = dr_ds.ds_vClient.x - ascButtons.back().sc_box.x1;
    // The row is centred when the space left of the first button equals that right of the last.
    // One pixel of difference is allowed, since an odd remainder cannot be halved evenly. A single
    // 80-pixel button in a client 192 wide leaves 56 on both sides.
    EXPECT_LE(std::abs(pixLeft - pixRight), 1);
  }
}
