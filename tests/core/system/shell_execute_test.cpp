/*
 * Checks how a text of quoted items is split into addresses and file paths, and that opening a
 * document hands its native path to the desktop's opener. The second test puts a script in place
 * of xdg-open and reads its argument back through a named pipe.
 */
#include "core/system/shell_execute.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/core/files/files_test_util.h"

namespace {
// Flattens the items into one string, "A:" before an address and "P:" before a path, so order,
// kind and number are compared at once.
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
  CRootedTree tt;
  const std::string strRoot = tt.Root();
  // An address needs a scheme followed by "://"; mailto:someone lacks the slashes, so it is taken
  // as a path under the root.
  struct Case {
    const char *strText;
    std::string strItems;
  } const acases[] = {
      {"\"Help/Readme.txt\" \"http://example.org/x\"", "P:" + strRoot + "Help/Readme.txt;A:http://example.org/x;"},
      {"\"ftp://host/f\"", "A:ftp://host/f;"},
      {"\"mailto:someone\" \"https://a\" \"file:///tmp\"",
       "P:" + strRoot + "mailto:someone;A:https://a;A:file:///tmp;"},
      {"outside \"Docs/a b.pdf\" ignored", "P:" + strRoot + "Docs/a b.pdf;"},
      {"Docs/Manual.pdf", ""},                                                // unquoted: nothing
      {"\"Docs/One.txt\" \"Docs/Two.txt", "P:" + strRoot + "Docs/One.txt;"},  // unpaired quote ends the walk
      {"\"3com://x\"", "P:" + strRoot + "3com://x;"},                         // a scheme begins with a letter
      {"", ""},
  };
  for (const Case &c : acases) EXPECT_EQ(Items(c.strText), c.strItems) << c.strText;
  EXPECT_EQ(Items(nullptr), "");
}

// A document given by its virtual path reaches the opener as its native path.
TEST(OsUtilsShellExecute, OpenerGetsTheNativePath) {
  CRootedTree tt;
  tt.WriteFile("Help/Readme.txt", "read me");
  const std::string strFifo = tt.Path("opened");
  ASSERT_EQ(mkfifo(strFifo.c_str(), 0600), 0);
  tt.WriteFile("fakebin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + strFifo + "'\n");
  ASSERT_EQ(chmod(tt.Path("fakebin/xdg-open").c_str(), 0755), 0);
  const char *strPath = std::getenv("PATH");
  const std::string strOldPath = strPath != nullptr ? strPath : "";
  // The script's directory comes first in PATH and so hides an installed xdg-open.
  setenv("PATH", (tt.Path("fakebin") + ":" + strOldPath).c_str(), 1);
  // This call must return without waiting for the opener: the script blocks on the pipe until the
  // stream below opens it for reading, so waiting here would hang.
  sysShellExecute("\"Help/Readme.txt\"");
  setenv("PATH", strOldPath.c_str(), 1);
  // Opening the pipe waits for the opener to write into it.
  std::ifstream ifs(strFifo);
  const std::string strOpened((std::istreambuf_iterator<char>(ifs)), std::istreambuf_iterator<char>());
  EXPECT_EQ(strOpened, tt.Path("Help/Readme.txt"));
}
