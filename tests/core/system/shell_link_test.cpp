/*
 * Checks the two kinds of shortcut built from one description: binary shell links and text desktop
 * entries. Links are decoded by a small reader written here, which follows the flags and offsets
 * in the bytes, so the tests do not depend on the exact layout. Desktop entries are compared as
 * whole texts because their escaping is the point.
 */
#include "core/system/shell_link.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// What a reader of shell-link files finds in one.
struct ReadLink {
  ULONG rl_ulFlags = 0;
  INDEX rl_iIcon = 0;
  std::string rl_strLocalPath, rl_strDescription, rl_strArguments, rl_strIconFile;
  // Set only when decoding ends exactly at the end of the data, so that missing or surplus bytes
  // are noticed.
  bool rl_bWhole = false;
};

// Numbers are stored low byte first: 34 12 reads as 0x1234. The cast to UBYTE keeps bytes from
// 0x80 up from being sign-extended into the higher bits.
ULONG Get16(const std::string &str, size_t i) { return UBYTE(str[i]) | ULONG(UBYTE(str[i + 1])) << 8; }
ULONG Get32(const std::string &str, size_t i) { return Get16(str, i) | Get16(str, i + 2) << 16; }

ReadLink ReadShellLink(const std::string &str) {
  ReadLink rl;
  static const char achClsid[] = "\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46";
  // The class id contains zero bytes, so its length of 16 is given; without it the string would
  // stop at the first zero.
  if (str.size() < 76 || Get32(str, 0) != 76 || str.compare(4, 16, std::string(achClsid, 16)) != 0) return rl;
  rl.rl_ulFlags = Get32(str, 20);
  rl.rl_iIcon = INDEX(Get32(str, 56));
  size_t i = 76;
  if (rl.rl_ulFlags & 0x02) {
    const size_t iInfo = i;
    // The block's size counts from its own start, so adding it leads to the strings. The path's
    // offset at 16 is also relative to that start.
    const ULONG ulSize = Get32(str, iInfo);
    if ((Get32(str, iInfo + 8) & 1) == 0) return rl;
    rl.rl_strLocalPath = std::string(str.c_str() + iInfo + Get32(str, iInfo + 16));
    i += ulSize;
  }
  // The counted UTF-16 strings of the flags, in their fixed order; these
  // tests keep to ASCII.
  auto ReadString = [&](ULONG ulFlag, std::string &strOut) {
    // A string whose flag is clear takes up no bytes, not even a count. The count is in
    // characters: "+map first" has 10 and so moves i by 2 + 20 bytes.
    if (!(rl.rl_ulFlags & ulFlag)) return;
    const ULONG ct = Get16(str, i);
    i += 2;
    for (ULONG c = 0; c < ct; c++, i += 2) strOut += char(Get16(str, i));
  };
  ReadString(0x04, rl.rl_strDescription);
  ReadString(0x20, rl.rl_strArguments);
  ReadString(0x40, rl.rl_strIconFile);
  // Four zero bytes close the file.
  rl.rl_bWhole = i + 4 == str.size() && Get32(str, i) == 0;
  return rl;
}
}  // namespace

TEST(ShortcutActionLinks, ShellLinkReadsBack) {
  SysShellLink sl;
  sl.sl_strTarget = "/opt/Game/Bin/Game.exe";
  sl.sl_strArguments = "+map first";
  sl.sl_strDescription = "Play the game";
  sl.sl_strIconFile = "/opt/Game/Game.ico";
  sl.sl_iIcon = 2;
  ReadLink rl = ReadShellLink(sysBuildShellLink(sl));
  EXPECT_TRUE(rl.rl_bWhole);
  EXPECT_EQ(rl.rl_ulFlags, 0x02u | 0x04u | 0x20u | 0x40u | 0x80u);
  EXPECT_EQ(rl.rl_strLocalPath, "/opt/Game/Bin/Game.exe");
  EXPECT_EQ(rl.rl_strDescription, "Play the game");
  EXPECT_EQ(rl.rl_strArguments, "+map first");
  EXPECT_EQ(rl.rl_strIconFile, "/opt/Game/Game.ico");
  EXPECT_EQ(rl.rl_iIcon, 2);

  // Empty options, description and icon: no arguments, description or icon.
  SysShellLink slBare;
  slBare.sl_strTarget = "/opt/Game/ReadMe.html";
  slBare.sl_iIcon = 5;
  rl = ReadShellLink(sysBuildShellLink(slBare));
  EXPECT_TRUE(rl.rl_bWhole);
  EXPECT_EQ(rl.rl_ulFlags, 0x02u | 0x80u);
  EXPECT_EQ(rl.rl_strLocalPath, "/opt/Game/ReadMe.html");
  // The icon index 5 is dropped because no icon file goes with it.
  EXPECT_EQ(rl.rl_iIcon, 0);
}

TEST(ShortcutActionLinks, DesktopEntries) {
  SysShellLink sl;
  sl.sl_strTarget = "/opt/My Game/Bin/Game$1\"x\".exe";
  sl.sl_strArguments = "--level 100%";
  sl.sl_strDescription = "Two\nlines";
  sl.sl_strIconFile = "/opt/My Game/Game.png";
  sl.sl_strName = "My Game";
  // Escaping happens twice in Exec: inside the quotes $ becomes \$, then the backslash is doubled
  // for the file, giving \\$. A percent sign in the arguments is doubled, since a single one would
  // start a field code.
  EXPECT_EQ(sysBuildDesktopEntry(sl, TRUE),
            "[Desktop Entry]\nVersion=1.0\nType=Application\nName=My Game\nComment=Two\\nlines\n"
            "Exec=\"/opt/My Game/Bin/Game\\\\$1\\\\\"x\\\\\".exe\" --level 100%%\nIcon=/opt/My Game/Game.png\n");
  sl.sl_strTarget = "/opt/My Game/ReadMe #1.html";
  sl.sl_strDescription = "";
  sl.sl_strIconFile = "";
  // A link entry carries a URL, so the space becomes %20 and # becomes %23, which would otherwise
  // start a fragment. The arguments still set in sl are not used.
  EXPECT_EQ(sysBuildDesktopEntry(sl, FALSE),
            "[Desktop Entry]\nVersion=1.0\nType=Link\nName=My Game\nURL=file:///opt/My%20Game/ReadMe%20%231.html\n");
}
