// Messages broken into lines that fit the installer's message boxes, in the
// fixed-width font of the installer's skin, so that a width is a number of
// characters.

#include <algorithm>
#include <string>

#include "gui/core/drawing/text_measure.h"
#include "installer/dialogs/installer_message.h"
#include "tests/installer/installer_fixture.h"

namespace {
class MessageFitting : public InstallerFixture {
protected:
  void SetUp(void) override {
    InstallerFixture::SetUp();
    StartWindow();
  }
  // The text fitted into a box ctColumns characters wide and ctRows lines
  // high.
  std::string Fit(const std::string &strText, INDEX ctColumns, INDEX ctRows) {
    const PIX pixWidth = guiGetTextWidth(std::string(size_t(ctColumns), 'x').c_str(), mf_idFont);
    const PIX pixHeight = guiGetTextHeight("Ay", mf_idFont) * ctRows;
    return insFitMessageText(strText.c_str(), mf_idFont, pixWidth, pixHeight).Text();
  }
  const IDENT mf_idFont = IDENT::FromText("Font.Default_Fixed");
};
}  // namespace

TEST_F(MessageFitting, WordsWrapAndLongWordsAreCut) {
  ASSERT_GT(guiGetTextWidth("x", mf_idFont), 0);
  ASSERT_EQ(guiGetTextWidth("iW ", mf_idFont), guiGetTextWidth("xxx", mf_idFont));
  const struct {
    const char *strText;
    const char *strFitted;
  } acase[] = {
      {"the quick brown fox", "the quick\nbrown fox"},
      {"  spaces   between  ", "spaces\nbetween"},
      {"exactly 10", "exactly 10"},
      {"abcdefghijklmnopqrstuvwxy z", "abcdefghij\nklmnopqrst\nuvwxy z"},
      {"one\n\ntwo three four", "one\n\ntwo three\nfour"},
      {"a\nb\nc\nd\ne\nf", "a\nb\nc\nd\n..."},
      // Cut between characters, never inside one.
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\n\xC3\xA9\xC3\xA9"},
  };
  for (const auto &c : acase) EXPECT_EQ(Fit(c.strText, 10, 5), c.strFitted) << c.strText;
}

// A path of a hundred thousand characters without a space is cut a line at
// a time, each line measured once: measuring every head of the word again
// for each cut would not end within the test's time limit.
TEST_F(MessageFitting, AVeryLongWordIsCutInOnePass) {
  const std::string strPath(100000, 'p');
  EXPECT_EQ(Fit("Cannot open " + strPath + " now", 10, 3), "Cannot\nopen\n...");
  EXPECT_EQ(Fit(strPath, 10, 3), "pppppppppp\npppppppppp\n...");
  const std::string strAll = Fit(strPath + "q", 10, 10001);
  EXPECT_EQ(std::count(strAll.begin(), strAll.end(), '\n'), 10000);
  EXPECT_EQ(strAll.substr(strAll.size() - 12), "pppppppppp\nq");
}
