/*
 * Checks how the clipboard cache and the system clipboard follow each other: text passes both
 * ways, while content of another type stays in the cache and leaves the system without text. The
 * fixture empties the cache around each test. Equal object pointers show that the cache kept its
 * object, and the live tallies of the types show that replaced objects were deleted.
 */
#include "core/clipboard/clipboard.h"
#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "os/os_clipboard.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
class ClipboardCache : public testing::Test {
protected:
  void SetUp() override {
    // Lets SDL run without a display; the 1 overrides a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    mdRegisterBuiltInTypes();
    sysReplaceClipboardCache(nullptr, nullptr);
  }
  void TearDown() override { sysReplaceClipboardCache(nullptr, nullptr); }
  // Content of a type other than CString, made by its type.
  static CDataType *OtherType(void) { return mdGetType<SLONG>(); }
  static void *NewOther(SLONG sl) {
    // Created through its type, so that the type's tally counts it and the cache can delete it the
    // same way.
    SLONG *psl = static_cast<SLONG *>(mdCreateObject(OtherType()).mp_pvObject);
    *psl = sl;
    return psl;
  }
  // Compared with a count taken earlier in the test, not with zero, since other objects of the
  // type may be alive.
  static SLONG Live(CDataType *pdt) { return pdt->dt_mcMemory.dtm_ctLive; }
  static std::string Text(const ClpContent &cc) {
    // The type is checked before the cast, so foreign or absent content gives a marker instead of
    // being read as a string.
    if (cc.cc_pdt != strGetStringDataType() || cc.cc_pvObject == nullptr) return "<not text>";
    return static_cast<const CString *>(cc.cc_pvObject)->Text();
  }
  static std::u16string System(void) {
    std::u16string wstr;
    if (!osGetClipboardText(wstr)) return u"<empty>";
    return wstr;
  }
};
}  // namespace

TEST_F(ClipboardCache, TextRoundTrip) {
  sysSetClipboardText(strGetStringDataType(), sysNewClipboardString("two\nlines \u00e4"));
  EXPECT_EQ(System(), u"two\nlines \u00e4");
  const ClpContent cc = sysGetClipboardCache();
  EXPECT_EQ(Text(cc), "two\nlines \u00e4");
  // Nothing changed: the very same object.
  EXPECT_EQ(sysGetClipboardCache().cc_pvObject, cc.cc_pvObject);
}

TEST_F(ClipboardCache, TextFromAnotherProgram) {
  sysSetClipboardText(strGetStringDataType(), sysNewClipboardString("ours"));
  // Written straight to the system, past the cache, as another program would do it. The CR LF pair
  // must arrive as a single LF.
  ASSERT_TRUE(osSetClipboardText(u"theirs\r\nsecond line \U0001F600"));
  const ClpContent cc = sysGetClipboardCache();
  // Surrogate pairs become two three-byte sequences, as our UTF-16 conversion writes them.
  EXPECT_EQ(Text(cc), "theirs\nsecond line \xED\xA0\xBD\xED\xB8\x80");
  EXPECT_EQ(sysGetClipboardCache().cc_pvObject, cc.cc_pvObject);
  EXPECT_EQ(Text(sysReadClipboardCache()), Text(cc));
}

TEST_F(ClipboardCache, OtherContentStaysInside) {
  sysSetClipboardText(strGetStringDataType(), sysNewClipboardString("text"));
  // Taken before NewOther, so it is the level the tally must fall back to once the cache has
  // deleted the object.
  const SLONG ctOthers = Live(OtherType());
  void *pvOther = NewOther(42);
  sysSetClipboardText(OtherType(), pvOther);
  // The earlier "text" must not linger in the system once the cache holds something that is not
  // text.
  EXPECT_EQ(System(), u"<empty>");
  ClpContent cc = sysGetClipboardCache();
  EXPECT_EQ(cc.cc_pdt, OtherType());
  EXPECT_EQ(cc.cc_pvObject, pvOther);

  // Until another program puts text there; the object is deleted then.
  ASSERT_TRUE(osSetClipboardText(u"new"));
  EXPECT_EQ(Text(sysGetClipboardCache()), "new");
  EXPECT_EQ(Live(OtherType()), ctOthers);
}

// Replaced content is deleted through its type, strings too: the types'
// tallies end where they started.
TEST_F(ClipboardCache, ReplacingDeletesThePreviousThroughItsType) {
  CDataType *pdtString = strGetStringDataType();
  const SLONG ctStrings = Live(pdtString);
  const SLONG ctOthers = Live(OtherType());
  sysReplaceClipboardCache(OtherType(), NewOther(1));
  sysReplaceClipboardCache(OtherType(), NewOther(2));
  // Two were created and the first was deleted by the second call, which leaves one more than at
  // the start.
  EXPECT_EQ(Live(OtherType()), ctOthers + 1);
  EXPECT_EQ(*static_cast<SLONG *>(sysReadClipboardCache().cc_pvObject), 2);
  sysReplaceClipboardCache(pdtString, sysNewClipboardString("s"));
  EXPECT_EQ(Live(OtherType()), ctOthers);
  const SLONG ctWithOne = Live(pdtString);
  // What one string adds to the tally is measured, not assumed; replacing "s" with "t" must then
  // leave that level unchanged.
  EXPECT_GT(ctWithOne, ctStrings);
  sysReplaceClipboardCache(pdtString, sysNewClipboardString("t"));
  EXPECT_EQ(Live(pdtString), ctWithOne);
  sysReplaceClipboardCache(nullptr, nullptr);
  EXPECT_EQ(sysReadClipboardCache().cc_pvObject, nullptr);
  EXPECT_EQ(Live(pdtString), ctStrings);
}
