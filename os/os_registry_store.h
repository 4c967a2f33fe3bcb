#pragma once
// The files of the registry store: one text file per root key in one folder,
// QUORVEL_REGISTRY_DIR, else $XDG_CONFIG_HOME/quorvel/registry. Every change
// rewrites the whole file atomically (temporary file, fsync, rename) under an
// exclusive lock, so concurrent writers never lose each other's values.

#include "core/types.h"

#include <string>

// The store's folder.
std::string osGetRegistryFolder(void);

// Reads the text of a root key's file; FALSE when it does not exist or cannot
// be read.
BOOL osReadRegistryFile(const std::string &strRoot, std::string &strText);

// Locks the root key's file, hands its text to the updater (empty when the file
// does not exist yet) and, when the updater returns TRUE, replaces the file with
// the changed text. FALSE when the updater declined or the file could not be
// locked, read or replaced; the old file then stays whole.
typedef BOOL (*OsRegistryUpdater)(std::string &strText, void *pvUser);
BOOL osUpdateRegistryFile(const std::string &strRoot, OsRegistryUpdater pfUpdate, void *pvUser);
