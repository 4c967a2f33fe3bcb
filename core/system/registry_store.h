#pragma once
// The registry store: values under the five root keys, kept in one text file
// per root (see CRegistryDocument and the OS layer's registry files).

#include "core/system/registry_document.h"

enum RegRootKey {
  RRK_CLASSES_ROOT = 0,
  RRK_CURRENT_CONFIG,
  RRK_CURRENT_USER,
  RRK_LOCAL_MACHINE,
  RRK_USERS,
  RRK_COUNT,
};

// "HKEY_CURRENT_USER" and so on; also the name of the root's file.
const char *regGetRootKeyName(RegRootKey rrk);

// FALSE when the key or the value does not exist. The shell-folder values are
// answered from the user's folders when the store holds none.
BOOL regStoreRead(RegRootKey rrk, const std::string &strKey, const std::string &strName, RegStoredValue &rsv);
// Creates the key when missing. FALSE when the store cannot be written or a
// text holds a line break.
BOOL regStoreWriteString(RegRootKey rrk, const std::string &strKey, const std::string &strName,
                         const std::string &strText);
// FALSE when the key or value does not exist or the store cannot be written.
BOOL regStoreDeleteValue(RegRootKey rrk, const std::string &strKey, const std::string &strName);
