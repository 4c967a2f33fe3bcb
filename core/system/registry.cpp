#include "core/system/registry.h"

#include "core/strings/wstring.h"
#include "os/os_system_info.h"

#include <cctype>
#include <cstring>

namespace {
// Reads of text values take at most this many bytes of UTF-16.
constexpr INDEX REG_MAX_TEXT_BYTES = 2048;

struct RegPath {
  RegRootKey rp_rrk;
  std::string rp_strKey;
  std::string rp_strName;
};

RegPath Parse(const CHAR *strPath) {
  RegRootKey rrk;
  CString strKey, strName;
  sysParseRegistryPath(strPath, rrk, strKey, strName);
  return RegPath{rrk, strKey.Text(), strName.Text()};
}

BOOL SameIgnoringCase(const std::string &strA, const char *strB) {
  const size_t ct = strlen(strB);
  if (strA.size() != ct) return FALSE;
  for (size_t i = 0; i < ct; i++) {
    if (tolower(UBYTE(strA[i])) != tolower(UBYTE(strB[i]))) return FALSE;
  }
  return TRUE;
}

// The hardware description is the system's to give, not the store's: the
// processor's clock is what the kernel says it is, unless the store says
// otherwise.
BOOL ReadHardwareDescription(const RegPath &rp, RegStoredValue &rsv) {
  if (rp.rp_rrk != RRK_LOCAL_MACHINE) return FALSE;
  if (!SameIgnoringCase(rp.rp_strKey, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0")) return FALSE;
  if (!SameIgnoringCase(rp.rp_strName, "~MHz")) return FALSE;
  ULONG ulMHz = 0;
  if (!osGetProcessorMHz(ulMHz)) return FALSE;
  rsv.rsv_bDWORD = TRUE;
  rsv.rsv_ulDWORD = ulMHz;
  return TRUE;
}

BOOL ReadStored(const CHAR *strPath, RegStoredValue &rsv) {
  const RegPath rp = Parse(strPath);
  return regStoreRead(rp.rp_rrk, rp.rp_strKey, rp.rp_strName, rsv) || ReadHardwareDescription(rp, rsv);
}
}  // namespace

void sysParseRegistryPath(const CHAR *strPath, RegRootKey &rrk, CString &strKey, CString &strName) {
  if (strPath == nullptr) strPath = "";
  // The value name follows the last separator; the key path is what precedes it.
  const CHAR *pchLast = nullptr;
  for (const CHAR *pch = strPath; *pch != 0; pch++) {
    if (*pch == '\\' || *pch == '/') pchLast = pch;
  }
  CString strKeyPath;
  if (pchLast == nullptr) {
    strName = strPath;
  } else {
    strName = pchLast + 1;
    strKeyPath = strLeft(strPath, INDEX(pchLast - strPath));
  }
  // Separators of the key path are backslashes again.
  for (CHAR *pch = strKeyPath.Buffer(); *pch != 0; pch++) {
    if (*pch == '/') *pch = '\\';
  }
  rrk = RRK_CURRENT_USER;
  for (INDEX i = 0; i < RRK_COUNT; i++) {
    const CString strPrefix = CString(regGetRootKeyName(RegRootKey(i))) + "\\";
    if (strRemovePrefix(strKeyPath, strPrefix)) {
      rrk = RegRootKey(i);
      break;
    }
  }
  strKey = strKeyPath;
}

BOOL sysRegReadString(const CHAR *strPath, CString &strValue) {
  RegStoredValue rsv;
  if (!ReadStored(strPath, rsv)) return FALSE;
  if (rsv.rsv_bDWORD) {
    const WCHAR awc[3] = {WCHAR(rsv.rsv_ulDWORD & 0xFFFF), WCHAR(rsv.rsv_ulDWORD >> 16), 0};
    strValue = CString::FromWide(awc);
    return TRUE;
  }
  // A text too long for the buffer cannot be read.
  const CWString wstr = CWString::FromUTF8(rsv.rsv_strText.c_str());
  if ((wstr.Length() + 1) * 2 > REG_MAX_TEXT_BYTES) return FALSE;
  strValue = rsv.rsv_strText.c_str();
  return TRUE;
}

BOOL sysRegReadDWORD(const CHAR *strPath, ULONG &ulValue) {
  RegStoredValue rsv;
  if (!ReadStored(strPath, rsv)) return FALSE;
  if (rsv.rsv_bDWORD) {
    ulValue = rsv.rsv_ulDWORD;
    return TRUE;
  }
  // Four bytes hold the empty text or one UTF-16 unit with the terminator.
  const CWString wstr = CWString::FromUTF8(rsv.rsv_strText.c_str());
  if (wstr.Length() > 1) return FALSE;
  ulValue = ULONG(wstr.CharAt(0));
  return TRUE;
}

BOOL sysRegWriteString(const CHAR *strPath, const CHAR *strValue) {
  const RegPath rp = Parse(strPath);
  return regStoreWriteString(rp.rp_rrk, rp.rp_strKey, rp.rp_strName, strValue != nullptr ? strValue : "");
}

BOOL sysRegDeleteValue(const CHAR *strPath) {
  const RegPath rp = Parse(strPath);
  return regStoreDeleteValue(rp.rp_rrk, rp.rp_strKey, rp.rp_strName);
}
