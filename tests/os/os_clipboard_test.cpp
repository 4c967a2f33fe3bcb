#include "os/os_clipboard.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
void RoundTrip(void) {
  const std::u16string wstrTexts[] = {
      u"plain", u"two\nlines",
      u"\u00e4\u20ac \U0001F600",  // two- and three-byte sequences and a surrogate pair
  };
  for (const std::u16string &wstr : wstrTexts) {
    ASSERT_TRUE(osSetClipboardText(wstr));
    std::u16string wstrBack;
    ASSERT_TRUE(osGetClipboardText(wstrBack));
    EXPECT_EQ(wstrBack, wstr);
  }
  // A lone surrogate cannot be stored as it is.
  ASSERT_TRUE(osSetClipboardText(std::u16string(1, char16_t(0xD800)) + u"x"));
  std::u16string wstrBack;
  ASSERT_TRUE(osGetClipboardText(wstrBack));
  EXPECT_EQ(wstrBack, u"\uFFFDx");
  // An empty text empties the clipboard.
  ASSERT_TRUE(osSetClipboardText(u""));
  EXPECT_FALSE(osGetClipboardText(wstrBack));
}
}  // namespace

TEST(ClipboardSystem, RoundTripUnderDummyDriver) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  RoundTrip();
}

TEST(ClipboardSystem, RoundTripWithoutVideo) {
  // No driver starts: the in-process clipboard answers.
  setenv("SDL_VIDEODRIVER", "quorvel-none", 1);
  RoundTrip();
}

TEST(ClipboardSystem, SequenceFollowsChanges) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_TRUE(osSetClipboardText(u"a"));
  const ULONG ulFirst = osGetClipboardSequence();
  EXPECT_EQ(osGetClipboardSequence(), ulFirst);
  ASSERT_TRUE(osSetClipboardText(u"b"));
  const ULONG ulSecond = osGetClipboardSequence();
  EXPECT_NE(ulSecond, ulFirst);
  ASSERT_TRUE(osSetClipboardText(u""));
  EXPECT_NE(osGetClipboardSequence(), ulSecond);
}
