#include "core/system/shell_execute.h"

#include <gtest/gtest.h>

namespace {
CString ToNative(const CHAR *strVirtual) { return CString("/root/") + strVirtual; }

std::string Items(const char *strText) {
  CStaticStackArray<SysShellItem> assi;
  sysGetShellItems(strText, assi);
  std::string str;
  for (INDEX i = 0; i < assi.Count(); i++) {
    str += (assi[i].ssi_bAddress ? "A:" : "P:") + std::string(assi[i].ssi_strTarget.Text()) + ";";
  }
  return str;
}
}  // namespace

TEST(OsUtilsShellExecute, Items) {
  sys_pfVirtualToNativePath = ToNative;
  struct Case {
    const char *strText, *strItems;
  } const acases[] = {
      {"\"Help/Readme.txt\" \"http://example.org/x\"", "P:/root/Help/Readme.txt;A:http://example.org/x;"},
      {"\"ftp://host/f\"", "A:ftp://host/f;"},
      {"\"mailto:someone\" \"https://a\" \"file:///tmp\"", "P:/root/mailto:someone;A:https://a;A:file:///tmp;"},
      {"outside \"Docs/a b.pdf\" ignored", "P:/root/Docs/a b.pdf;"},
      {"Docs/Manual.pdf", ""},                               // unquoted: nothing
      {"\"Docs/One.txt\" \"Docs/Two.txt", "P:/root/Docs/One.txt;"},  // unpaired quote ends the walk
      {"\"3com://x\"", "P:/root/3com://x;"},                 // a scheme begins with a letter
      {"", ""},
  };
  for (const Case &c : acases) EXPECT_EQ(Items(c.strText), c.strItems) << c.strText;
  EXPECT_EQ(Items(nullptr), "");
}

TEST(OsUtilsShellExecute, PathsNeedTheFileSystem) {
  sys_pfVirtualToNativePath = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(Items("\"Docs/a.txt\" \"http://x\""), "A:http://x;");
  testing::internal::GetCapturedStderr();
}
