/*
 * Reads environment variables and derives the user's home, configuration and data folders from
 * them, with fallbacks that keep every folder absolute.
 */
#include "os/os_environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

const char *osGetEnv(const char *strName) { return std::getenv(strName); }

std::string osGetHomeFolder(void) {
  const char *strHome = std::getenv("HOME");
  if (strHome != nullptr && strHome[0] == '/') return strHome;
  passwd pw;
  passwd *ppw = nullptr;
  // Holds the strings that pw points to, so the folder is copied into the result before the buffer
  // goes.
  std::vector<char> aBuffer(16384);
  if (getpwuid_r(getuid(), &pw, aBuffer.data(), aBuffer.size(), &ppw) == 0 && ppw != nullptr &&
      ppw->pw_dir != nullptr && ppw->pw_dir[0] == '/') {
    return ppw->pw_dir;
  }
  return "/";
}

static std::string XDGFolder(const char *strVariable, const char *strUnderHome) {
  const char *str = std::getenv(strVariable);
  // Relative values are invalid and are ignored.
  if (str != nullptr && str[0] == '/') return str;
  std::string strHome = osGetHomeFolder();
  // The home folder is never empty, so back() is valid. A home of "/" gives "/.config", not
  // "//.config".
  if (strHome.back() != '/') strHome += '/';
  return strHome + strUnderHome;
}

std::string osGetConfigFolder(void) { return XDGFolder("XDG_CONFIG_HOME", ".config"); }

std::string osGetDataFolder(void) { return XDGFolder("XDG_DATA_HOME", ".local/share"); }
