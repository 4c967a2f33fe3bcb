#pragma once
// The installer's settings: named texts in the order of their last
// assignment. Names compare ignoring ASCII case; assigning a name that is
// already set gives it the new spelling and value and moves it to the end.
// A value may hold any text, "|" included.

#include "core/containers/static_array.h"
#include "core/containers/static_stack_array.h"
#include "core/strings/string.h"

// The longest text that expanding a value may give.
constexpr INDEX STS_MAX_EXPANDED = 1 << 20;

struct SettingEntry {
  CString se_strName;  // as last assigned
  CString se_strValue;
  ULONG se_ulHash = 0;  // of the case-folded name
  INDEX se_ctName = 0;  // bytes of the name
  INDEX se_iPrev = -1;  // neighbours in assignment order
  INDEX se_iNext = -1;
};

// One slot of the name index: the entry's hash and its index + 1 (0: free).
struct SettingSlot {
  ULONG ss_ulHash;
  INDEX ss_iEntry;
};

class CSettingsStore {
public:
  CSettingsStore(void);
  CSettingsStore(const CSettingsStore &) = delete;
  CSettingsStore &operator=(const CSettingsStore &) = delete;

  void Assign(const CHAR *strName, const CHAR *strValue);
  // The setting's value, or null when the name is not set.
  const CString *Find(const CHAR *strName) const;
  // The value, "" when the name is not set.
  CString Get(const CHAR *strName) const;
  BOOL IsSet(const CHAR *strName) const { return Find(strName) != nullptr; }

  INDEX Count(void) const { return sts_aseEntries.Count(); }
  // Walking in assignment order: First, then Next until -1.
  INDEX First(void) const { return sts_iFirst; }
  INDEX Next(INDEX iEntry) const { return sts_aseEntries[iEntry].se_iNext; }
  const SettingEntry &Entry(INDEX iEntry) const { return sts_aseEntries[iEntry]; }

  // References <Name> replaced by the values of the settings they name,
  // pass after pass until nothing changes, at most ten passes. A text that
  // would grow past STS_MAX_EXPANDED bytes (a value that names itself) is
  // returned unexpanded, and the first such text is logged. With
  // bNativePaths, a value that is a virtual path ("$/...") comes in its
  // native form, as a page shows it to the user.
  CString Expand(const CHAR *strText, BOOL bNativePaths = FALSE) const;

private:
  CStaticStackArray<SettingEntry> sts_aseEntries;
  CStaticArray<SettingSlot> sts_assSlots;  // a power of two, at most half full
  INDEX sts_iFirst = -1;
  INDEX sts_iLast = -1;
  mutable BOOL sts_bReportedTooLong = FALSE;

  INDEX FindEntry(const CHAR *strName, INDEX ctName, ULONG ulHash) const;
  void InsertSlot(ULONG ulHash, INDEX iEntry);
  void GrowSlots(void);
  void Unlink(INDEX iEntry);
  void LinkLast(INDEX iEntry);
  // FALSE when the result would be longer than STS_MAX_EXPANDED.
  BOOL ExpandOnce(const CString &strText, CString &strResult, BOOL bNativePaths) const;
};

// The hash of a name folded to lower case, and its length in bytes.
ULONG insHashSettingName(const CHAR *strName, INDEX &ctName);
