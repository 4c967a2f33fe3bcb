/*
 * Keeps text in the system clipboard through SDL, or in a process-local string while video is
 * unavailable. Callers pass UTF-16 and SDL takes UTF-8, so writes go through ToUTF8 and reads
 * through ReadText and then ToUTF16. The sequence query reads the text too, and compares it with
 * what the previous query saw. Each public function holds one mutex for its whole run.
 */
#include "os/os_clipboard.h"

#include "os/os_window.h"

#include <SDL2/SDL.h>

#include <mutex>

namespace {
// Not recursive, so ReadText relies on its caller's lock and must not take it again.
std::mutex os_mxClipboard;
// The clipboard when no video driver starts.
std::string os_strOwnClipboard;
// The text seen by the last sequence query and its number.
std::string os_strSeen;
ULONG os_ulSequence = 1;

bool HaveVideo(void) {
  // The clipboard lives in the video driver, which starts once for the
  // process whichever part asks for it first.
  return osVideoInitialize() != FALSE;
}

// Standard UTF-8 (four-byte sequences for pairs); a lone surrogate becomes
// U+FFFD.
std::string ToUTF8(const std::u16string &wstr) {
  std::string str;
  for (size_t i = 0; i < wstr.size(); i++) {
    ULONG ul = wstr[i];
    if (ul >= 0xD800 && ul <= 0xDBFF && i + 1 < wstr.size() && wstr[i + 1] >= 0xDC00 && wstr[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      ul = 0x10000 + ((ul - 0xD800) << 10) + (wstr[i + 1] - 0xDC00);
      i++;
    } else if (ul >= 0xD800 && ul <= 0xDFFF) {
      ul = 0xFFFD;
    }
    if (ul < 0x80) {
      str += char(ul);
    } else if (ul < 0x800) {
      str += char(0xC0 | (ul >> 6));
      str += char(0x80 | (ul & 0x3F));
    } else if (ul < 0x10000) {
      str += char(0xE0 | (ul >> 12));
      str += char(0x80 | ((ul >> 6) & 0x3F));
      str += char(0x80 | (ul & 0x3F));
    } else {
      str += char(0xF0 | (ul >> 18));
      str += char(0x80 | ((ul >> 12) & 0x3F));
      str += char(0x80 | ((ul >> 6) & 0x3F));
      str += char(0x80 | (ul & 0x3F));
    }
  }
  return str;
}

// Malformed, overlong and truncated sequences become U+FFFD.
std::u16string ToUTF16(const std::string &str) {
  std::u16string wstr;
  size_t i = 0;
  while (i < str.size()) {
    const UBYTE ub = UBYTE(str[i]);
    // Continuation bytes and C0/C1, which could only begin an overlong form, get -1. F5 and above
    // fall into the E0 branch here, so the next line rejects them.
    int ctMore = ub < 0x80 ? 0 : ub >= 0xF0 && ub < 0xF5 ? 3 : ub >= 0xE0 ? 2 : ub >= 0xC2 ? 1 : -1;
    if (ub >= 0xF5) ctMore = -1;
    ULONG ul = ctMore == 3 ? ub & 0x07 : ctMore == 2 ? ub & 0x0F : ctMore == 1 ? ub & 0x1F : ub;
    i++;
    bool bValid = ctMore >= 0;
    for (int n = 0; bValid && n < ctMore; n++, i++) {
      // The offending byte is not consumed but decoded afresh as a lead: C3 41 gives U+FFFD, then
      // "A".
      if (i >= str.size() || (UBYTE(str[i]) & 0xC0) != 0x80) {
        bValid = false;
        break;
      }
      ul = (ul << 6) | (UBYTE(str[i]) & 0x3F);
    }
    static const ULONG aulMin[4] = {0, 0x80, 0x800, 0x10000};
    // bValid is tested first, so a ctMore of -1 never indexes the table. E0 80 80 decodes to 0,
    // below 0x800, and becomes a single U+FFFD.
    if (bValid && (ul < aulMin[ctMore] || ul > 0x10FFFF || (ul >= 0xD800 && ul <= 0xDFFF))) bValid = false;
    if (!bValid) {
      wstr += char16_t(0xFFFD);
    } else if (ul >= 0x10000) {
      wstr += char16_t(0xD800 + ((ul - 0x10000) >> 10));
      wstr += char16_t(0xDC00 + ((ul - 0x10000) & 0x3FF));
    } else {
      wstr += char16_t(ul);
    }
  }
  return wstr;
}

// Caller holds the mutex.
bool ReadText(std::string &str) {
  if (!HaveVideo()) {
    str = os_strOwnClipboard;
    return !str.empty();
  }
  if (!SDL_HasClipboardText()) return false;
  char *strSDL = SDL_GetClipboardText();
  if (strSDL == nullptr) return false;
  str = strSDL;
  SDL_free(strSDL);
  return !str.empty();
}
}  // namespace

BOOL osSetClipboardText(const std::u16string &wstrText) {
  std::lock_guard<std::mutex> lock(os_mxClipboard);
  const std::string str = ToUTF8(wstrText);
  if (!HaveVideo()) {
    os_strOwnClipboard = str;
    return TRUE;
  }
  return SDL_SetClipboardText(str.c_str()) == 0;
}

BOOL osGetClipboardText(std::u16string &wstrText) {
  std::lock_guard<std::mutex> lock(os_mxClipboard);
  std::string str;
  // On FALSE the caller's string is left untouched.
  if (!ReadText(str)) return FALSE;
  wstrText = ToUTF16(str);
  return TRUE;
}

ULONG osGetClipboardSequence(void) {
  std::lock_guard<std::mutex> lock(os_mxClipboard);
  std::string str;
  if (!ReadText(str)) str.clear();
  // No text counts as empty, so setting identical text again keeps the number.
  if (str != os_strSeen) {
    os_strSeen = str;
    os_ulSequence++;
  }
  return os_ulSequence;
}
