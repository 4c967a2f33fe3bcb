#include "core/system/shell_link.h"

#include "core/strings/string.h"
#include "core/strings/wstring.h"

namespace {
// Link flags and constants of the shell-link format.
constexpr ULONG SLF_HAS_LINK_INFO = 0x02;
constexpr ULONG SLF_HAS_NAME = 0x04;
constexpr ULONG SLF_HAS_ARGUMENTS = 0x20;
constexpr ULONG SLF_HAS_ICON_LOCATION = 0x40;
constexpr ULONG SLF_IS_UNICODE = 0x80;
constexpr ULONG SL_HEADER_SIZE = 0x4C;
constexpr ULONG SL_LINK_INFO_HEADER_SIZE = 0x1C;
constexpr ULONG SL_VOLUME_ID_AND_LOCAL_BASE_PATH = 0x01;
constexpr ULONG SL_DRIVE_FIXED = 3;
constexpr ULONG SL_SHOW_NORMAL = 1;
// The shell link's class identifier {00021401-0000-0000-C000-000000000046}.
constexpr UBYTE SL_CLSID[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

void Put16(std::string &str, ULONG ul) {
  str += char(ul & 0xFF);
  str += char((ul >> 8) & 0xFF);
}
void Put32(std::string &str, ULONG ul) {
  Put16(str, ul & 0xFFFF);
  Put16(str, ul >> 16);
}
// A counted UTF-16 string of the string data.
void PutUnicode(std::string &str, const std::string &strText) {
  const CWString wstr = CWString::FromUTF8(strText.c_str());
  Put16(str, ULONG(wstr.Length()));
  for (INDEX i = 0; i < wstr.Length(); i++) Put16(str, wstr.Text()[i]);
}

// A value of a desktop entry: line breaks and backslashes escaped.
std::string EntryValue(const std::string &strText) {
  std::string str;
  for (const char ch : strText) {
    if (ch == '\n') {
      str += "\\n";
    } else if (ch == '\r') {
      str += "\\r";
    } else if (ch == '\\') {
      str += "\\\\";
    } else {
      str += ch;
    }
  }
  return str;
}

// The program as one quoted argument of an "Exec" line: inside quotes the
// characters the launcher interprets are escaped, and field codes are
// doubled so that "%" stays a character.
std::string ExecArgument(const std::string &strText) {
  std::string str = "\"";
  for (const char ch : strText) {
    if (ch == '"' || ch == '`' || ch == '$' || ch == '\\') str += '\\';
    if (ch == '%') str += '%';
    str += ch;
  }
  return str + "\"";
}

std::string FieldCodesDoubled(const std::string &strText) {
  std::string str;
  for (const char ch : strText) {
    str += ch;
    if (ch == '%') str += '%';
  }
  return str;
}

// A file URL: every byte outside the unreserved set and "/" percent-encoded.
std::string FileUrl(const std::string &strPath) {
  static const char achHex[] = "0123456789ABCDEF";
  std::string str = "file://";
  for (const char ch : strPath) {
    const UBYTE ub = UBYTE(ch);
    const BOOL bPlain = (ub >= 'a' && ub <= 'z') || (ub >= 'A' && ub <= 'Z') || (ub >= '0' && ub <= '9') || ub == '/' ||
                        ub == '-' || ub == '_' || ub == '.' || ub == '~';
    if (bPlain) {
      str += ch;
    } else {
      str += '%';
      str += achHex[ub >> 4];
      str += achHex[ub & 15];
    }
  }
  return str;
}
}  // namespace

std::string sysBuildShellLink(const SysShellLink &sl) {
  ULONG ulFlags = SLF_HAS_LINK_INFO | SLF_IS_UNICODE;
  if (!sl.sl_strDescription.empty()) ulFlags |= SLF_HAS_NAME;
  if (!sl.sl_strArguments.empty()) ulFlags |= SLF_HAS_ARGUMENTS;
  if (!sl.sl_strIconFile.empty()) ulFlags |= SLF_HAS_ICON_LOCATION;

  std::string str;
  Put32(str, SL_HEADER_SIZE);
  str.append(reinterpret_cast<const char *>(SL_CLSID), sizeof(SL_CLSID));
  Put32(str, ulFlags);
  Put32(str, 0);                                // file attributes
  for (INDEX i = 0; i < 6; i++) Put32(str, 0);  // creation, access and write times
  Put32(str, 0);                                // file size
  Put32(str, ULONG(sl.sl_strIconFile.empty() ? 0 : sl.sl_iIcon));
  Put32(str, SL_SHOW_NORMAL);
  Put16(str, 0);  // hot key
  Put16(str, 0);  // reserved
  Put32(str, 0);
  Put32(str, 0);

  // Link info: a fixed volume without label, the local path, no suffix.
  const ULONG ulVolumeSize = 0x11;
  const ULONG ulPathOffset = SL_LINK_INFO_HEADER_SIZE + ulVolumeSize;
  const ULONG ulSuffixOffset = ulPathOffset + ULONG(sl.sl_strTarget.size()) + 1;
  Put32(str, ulSuffixOffset + 1);
  Put32(str, SL_LINK_INFO_HEADER_SIZE);
  Put32(str, SL_VOLUME_ID_AND_LOCAL_BASE_PATH);
  Put32(str, SL_LINK_INFO_HEADER_SIZE);  // volume id
  Put32(str, ulPathOffset);
  Put32(str, 0);  // no network location
  Put32(str, ulSuffixOffset);
  Put32(str, ulVolumeSize);
  Put32(str, SL_DRIVE_FIXED);
  Put32(str, 0);     // serial number
  Put32(str, 0x10);  // label offset
  str += '\0';
  str += sl.sl_strTarget;
  str += '\0';
  str += '\0';

  if (ulFlags & SLF_HAS_NAME) PutUnicode(str, sl.sl_strDescription);
  if (ulFlags & SLF_HAS_ARGUMENTS) PutUnicode(str, sl.sl_strArguments);
  if (ulFlags & SLF_HAS_ICON_LOCATION) PutUnicode(str, sl.sl_strIconFile);
  Put32(str, 0);  // terminal block
  return str;
}

std::string sysBuildDesktopEntry(const SysShellLink &sl, BOOL bExecutable) {
  std::string str = "[Desktop Entry]\n";
  str += "Version=1.0\n";
  bExecutable = bExecutable && !sl.sl_bAddress;
  str += bExecutable ? "Type=Application\n" : "Type=Link\n";
  str += "Name=" + EntryValue(sl.sl_strName) + "\n";
  if (!sl.sl_strDescription.empty()) str += "Comment=" + EntryValue(sl.sl_strDescription) + "\n";
  if (bExecutable) {
    std::string strExec = ExecArgument(sl.sl_strTarget);
    if (!sl.sl_strArguments.empty()) strExec += " " + FieldCodesDoubled(sl.sl_strArguments);
    str += "Exec=" + EntryValue(strExec) + "\n";
  } else {
    str += "URL=" + EntryValue(sl.sl_bAddress ? sl.sl_strTarget : FileUrl(sl.sl_strTarget)) + "\n";
  }
  if (!sl.sl_strIconFile.empty()) str += "Icon=" + EntryValue(sl.sl_strIconFile) + "\n";
  return str;
}
