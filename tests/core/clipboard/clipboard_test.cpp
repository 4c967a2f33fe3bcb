#include "core/clipboard/clipboard.h"
#include "core/memory/memory.h"
#include "os/os_clipboard.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// Stands for a registered type other than CString.
char achOtherType;
CDataType *const pdtOther = reinterpret_cast<CDataType *>(&achOtherType);
int ctOthersDeleted = 0;

class ClipboardCache : public testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    sysReplaceClipboardCache(nullptr, nullptr);
    ctOthersDeleted = 0;
    sys_pfDeleteObjectByType = [](CDataType *pdt, void *pv) {
      ASSERT_EQ(pdt, pdtOther);
      delete static_cast<int *>(pv);
      ctOthersDeleted++;
    };
  }
  static std::string Text(const ClpContent &cc) {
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
  ASSERT_TRUE(osSetClipboardText(u"theirs\r\nsecond line \U0001F600"));
  const ClpContent cc = sysGetClipboardCache();
  // Surrogate pairs become two three-byte sequences, as our UTF-16 conversion writes them.
  EXPECT_EQ(Text(cc), "theirs\nsecond line \xED\xA0\xBD\xED\xB8\x80");
  EXPECT_EQ(sysGetClipboardCache().cc_pvObject, cc.cc_pvObject);
  EXPECT_EQ(Text(sysReadClipboardCache()), Text(cc));
}

TEST_F(ClipboardCache, OtherContentStaysInside) {
  sysSetClipboardText(strGetStringDataType(), sysNewClipboardString("text"));
  int *pi = new int(42);
  sysSetClipboardText(pdtOther, pi);
  EXPECT_EQ(System(), u"<empty>");
  ClpContent cc = sysGetClipboardCache();
  EXPECT_EQ(cc.cc_pdt, pdtOther);
  EXPECT_EQ(cc.cc_pvObject, pi);

  // Until another program puts text there; the object is deleted then.
  ASSERT_TRUE(osSetClipboardText(u"new"));
  EXPECT_EQ(Text(sysGetClipboardCache()), "new");
  EXPECT_EQ(ctOthersDeleted, 1);
}

TEST_F(ClipboardCache, ReplacingDeletesThePrevious) {
  sysReplaceClipboardCache(pdtOther, new int(1));
  sysReplaceClipboardCache(pdtOther, new int(2));
  EXPECT_EQ(ctOthersDeleted, 1);
  EXPECT_EQ(*static_cast<int *>(sysReadClipboardCache().cc_pvObject), 2);
  sysReplaceClipboardCache(strGetStringDataType(), sysNewClipboardString("s"));
  EXPECT_EQ(ctOthersDeleted, 2);
  // The string is deleted by the clipboard itself (the sanitizer checks it is freed).
  sysReplaceClipboardCache(nullptr, nullptr);
  EXPECT_EQ(sysReadClipboardCache().cc_pvObject, nullptr);
}

TEST_F(ClipboardCache, WithoutDeleterTheObjectStays) {
  sys_pfDeleteObjectByType = nullptr;
  static int iKept = 3;
  sysReplaceClipboardCache(pdtOther, &iKept);
  testing::internal::CaptureStderr();
  sysReplaceClipboardCache(nullptr, nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(iKept, 3);
}
