/*
 * Reads and changes registry values by parsing the root's whole file on each call; no parsed
 * document is kept between calls. A read tries the stored value first and then the default shell
 * folders. Writes and deletions are packed into a RegChange, which the OS layer's file update
 * hands to ApplyChange along with the text to edit.
 */
#include "core/system/registry_store.h"

#include "core/system/shell_folders.h"
#include "os/os_registry_store.h"

namespace {
// Indexed by RegRootKey, so the order must match the enumeration.
const char *const astrRootNames[RRK_COUNT] = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
};

// Borrows the caller's strings, so it must not outlive the call that fills it.
struct RegChange {
  RegRootKey rc_rrk;
  const std::string &rc_strKey;
  const std::string &rc_strName;
  const std::string *rc_pstrText;  // null: delete the value
};

BOOL ApplyChange(std::string &strText, void *pvChange) {
  const RegChange &rc = *static_cast<const RegChange *>(pvChange);
  CRegistryDocument rd(regGetRootKeyName(rc.rc_rrk));
  rd.Parse(strText);
  const BOOL bChanged = rc.rc_pstrText != nullptr ? rd.SetString(rc.rc_strKey, rc.rc_strName, *rc.rc_pstrText)
                                                  : rd.Delete(rc.rc_strKey, rc.rc_strName);
  // A failed change leaves strText untouched and returns FALSE.
  if (bChanged) strText = rd.Format();
  return bChanged;
}

bool ValidRoot(RegRootKey rrk) { return rrk >= 0 && rrk < RRK_COUNT; }
}  // namespace

const char *regGetRootKeyName(RegRootKey rrk) { return ValidRoot(rrk) ? astrRootNames[rrk] : ""; }

BOOL regStoreRead(RegRootKey rrk, const std::string &strKey, const std::string &strName, RegStoredValue &rsv) {
  if (!ValidRoot(rrk)) return FALSE;
  std::string strText;
  if (osReadRegistryFile(regGetRootKeyName(rrk), strText)) {
    CRegistryDocument rd(regGetRootKeyName(rrk));
    rd.Parse(strText);
    if (rd.Find(strKey, strName, rsv)) return TRUE;
  }
  // Reached both when the file cannot be read and when it lacks the value.
  std::string strFolder;
  if (!sysGetDefaultShellFolder(rrk, strKey, strName, strFolder)) return FALSE;
  // Clears a number flag the caller's rsv may still carry, so the folder is read as text.
  rsv = RegStoredValue();
  rsv.rsv_strText = strFolder;
  return TRUE;
}

BOOL regStoreWriteString(RegRootKey rrk, const std::string &strKey, const std::string &strName,
                         const std::string &strText) {
  if (!ValidRoot(rrk)) return FALSE;
  RegChange rc{rrk, strKey, strName, &strText};
  return osUpdateRegistryFile(regGetRootKeyName(rrk), ApplyChange, &rc);
}

BOOL regStoreDeleteValue(RegRootKey rrk, const std::string &strKey, const std::string &strName) {
  if (!ValidRoot(rrk)) return FALSE;
  RegChange rc{rrk, strKey, strName, nullptr};
  return osUpdateRegistryFile(regGetRootKeyName(rrk), ApplyChange, &rc);
}
