/*
 * Checks an in-memory registry document: text is parsed, values are found, set or deleted by key
 * and name, and the whole is formatted back to text. A document is made for one root key; sections
 * of other roots are carried along but not searched. Since Format returns the complete text, the
 * tests compare it whole, which also shows that comments, unknown kinds and malformed lines
 * survive a change.
 */
#include "core/system/registry_document.h"

#include <gtest/gtest.h>

namespace {
// In the registry text a backslash and a quote are each written with a backslash before them, and
// the C++ literal escapes them once more: Path holds C:\Games\"Q". The dword digits are
// hexadecimal, so 0000001A is 26, and @ stands for the value with the empty name.
const char *const strSample =
    "; kept as it is\n"
    "[HKEY_CURRENT_USER\\Software\\Game]\n"
    "\"Path\"=\"C:\\\\Games\\\\\\\"Q\\\"\"\n"
    "\"Count\"=dword:0000001A\n"
    "@=\"default\"\n"
    "\"Blob\"=hex:01,02\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\Elsewhere]\n"
    "\"X\"=\"y\"\n";
}

TEST(RegistryDocument, ReadsValuesIgnoringCase) {
  CRegistryDocument rd("HKEY_CURRENT_USER");
  rd.Parse(strSample);
  struct Case {
    const char *strKey, *strName;
    BOOL bFound, bDWORD;
    ULONG ul;
    const char *strText;
  } const acases[] = {
      {"Software\\Game", "Path", TRUE, FALSE, 0, "C:\\Games\\\"Q\""},
      {"SOFTWARE\\game", "path", TRUE, FALSE, 0, "C:\\Games\\\"Q\""},
      {"Software\\Game", "Count", TRUE, TRUE, 0x1A, ""},
      {"Software\\Game", "", TRUE, FALSE, 0, "default"},
      {"Software\\Game", "Blob", FALSE, FALSE, 0, ""},  // other kinds are only kept
      {"Software\\Game", "Missing", FALSE, FALSE, 0, ""},
      {"Software", "Path", FALSE, FALSE, 0, ""},
      {"Elsewhere", "X", FALSE, FALSE, 0, ""},       // a section of another root
      {"Software\\Game", "X", FALSE, FALSE, 0, ""},  // ... ends the section before it
  };
  for (const Case &c : acases) {
    RegStoredValue rsv;
    ASSERT_EQ(rd.Find(c.strKey, c.strName, rsv), c.bFound) << c.strKey << " " << c.strName;
    // For a value that is not found the contents of rsv are not part of the contract.
    if (!c.bFound) continue;
    EXPECT_EQ(rsv.rsv_bDWORD, c.bDWORD);
    EXPECT_EQ(rsv.rsv_ulDWORD, c.ul);
    EXPECT_EQ(rsv.rsv_strText, c.strText);
  }
}

TEST(RegistryDocument, ChangesKeepTheRest) {
  CRegistryDocument rd("HKEY_CURRENT_USER");
  rd.Parse(strSample);
  // The match ignores case, yet the spelling in the document stays: "Count" keeps its name and its
  // place while its dword turns into text.
  EXPECT_TRUE(rd.SetString("software\\GAME", "count", "now text"));
  // A new value goes behind the last one of its section, before the blank line that closes it.
  EXPECT_TRUE(rd.SetString("Software\\Game", "New", "a\"b"));
  // A key without a section gets a new one at the end, after a blank line, even though another
  // root's section comes before it.
  EXPECT_TRUE(rd.SetString("Software\\Other", "Z", ""));
  EXPECT_TRUE(rd.Delete("Software\\Game", ""));
  EXPECT_FALSE(rd.Delete("Software\\Game", "Missing"));
  EXPECT_FALSE(rd.Delete("Software\\Nothing", "Z"));
  EXPECT_EQ(rd.Format(),
            "; kept as it is\n"
            "[HKEY_CURRENT_USER\\Software\\Game]\n"
            "\"Path\"=\"C:\\\\Games\\\\\\\"Q\\\"\"\n"
            "\"Count\"=\"now text\"\n"
            "\"Blob\"=hex:01,02\n"
            "\"New\"=\"a\\\"b\"\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\Elsewhere]\n"
            "\"X\"=\"y\"\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Other]\n"
            "\"Z\"=\"\"\n");
  // What is written reads back the same.
  CRegistryDocument rdAgain("HKEY_CURRENT_USER");
  rdAgain.Parse(rd.Format());
  EXPECT_EQ(rdAgain.Format(), rd.Format());
}

// The last value of a key takes the key with it, unless a key lies below it
// or the section holds anything else.
TEST(RegistryDocument, AKeyGoesWithItsLastValue) {
  CRegistryDocument rd("HKEY_CURRENT_USER");
  rd.Parse(
      "[HKEY_CURRENT_USER\\Software\\Alone]\n"
      "\"A\"=\"1\"\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Parent]\n"
      "\"B\"=\"2\"\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Parent\\Child]\n"
      "\"C\"=\"3\"\n"
      "; a note\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Two]\n"
      "\"D\"=\"4\"\n"
      "\"E\"=\"5\"\n");
  // Alone disappears together with the blank line after it. Parent stays as a bare header because
  // Child lies below it, Child is held by its note, and Two still has E.
  EXPECT_TRUE(rd.Delete("software\\ALONE", "a"));
  EXPECT_TRUE(rd.Delete("Software\\Parent", "B"));
  EXPECT_TRUE(rd.Delete("Software\\Parent\\Child", "C"));
  EXPECT_TRUE(rd.Delete("Software\\Two", "D"));
  EXPECT_EQ(rd.Format(),
            "[HKEY_CURRENT_USER\\Software\\Parent]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Parent\\Child]\n"
            "; a note\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Two]\n"
            "\"E\"=\"5\"\n");
}

TEST(RegistryDocument, RefusesLineBreaks) {
  CRegistryDocument rd("HKEY_USERS");
  // The text holds one entry per line, so a line break in a key, name or value would split the
  // entry. The call is refused and the document stays empty.
  EXPECT_FALSE(rd.SetString("Key", "Name", "two\nlines"));
  EXPECT_FALSE(rd.SetString("Key", "Na\rme", "x"));
  EXPECT_FALSE(rd.SetString("K\ney", "Name", "x"));
  EXPECT_EQ(rd.Format(), "");
}

TEST(RegistryDocument, MalformedLinesAreKept) {
  // A has text after its closing quote, B has nine digits where a dword takes at most eight, and C
  // has a digit that is not hexadecimal. The header without its closing bracket opens no section,
  // so D still belongs to K.
  const char *const strText =
      "\xEF\xBB\xBF[HKEY_USERS\\K]\r\n"
      "\"Unterminated=\"x\"\r\n"
      "\"A\"=\"x\" trailing\n"
      "\"B\"=dword:123456789\n"
      "\"C\"=dword:12g4\n"
      "[HKEY_USERS\\K\n"
      "\"D\"=dword:ff\n";
  CRegistryDocument rd("HKEY_USERS");
  rd.Parse(strText);
  RegStoredValue rsv;
  for (const char *strName : {"Unterminated", "A", "B", "C"}) EXPECT_FALSE(rd.Find("K", strName, rsv)) << strName;
  ASSERT_TRUE(rd.Find("K", "D", rsv));
  EXPECT_EQ(rsv.rsv_ulDWORD, 0xFFu);
  // Malformed lines come back word for word, but the byte order mark is gone, line ends are plain
  // line feeds, and the readable ff is written with eight digits.
  EXPECT_EQ(rd.Format(),
            "[HKEY_USERS\\K]\n\"Unterminated=\"x\"\n\"A\"=\"x\" trailing\n\"B\"=dword:123456789\n"
            "\"C\"=dword:12g4\n[HKEY_USERS\\K\n\"D\"=dword:000000ff\n");
}
