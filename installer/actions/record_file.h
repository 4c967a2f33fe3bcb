#pragma once
// Reading an installation record file.

#include "core/containers/dynamic_container.h"
#include "core/types.h"

class CInstallAction;

class CInstallationData;

// The record stored in the file; throws a CFileException when the file is
// missing, damaged, too large or holds something else.
CInstallationData *insReadRecordFile(const CHAR *strPath);
// Moves the earlier record's installed actions that this record does not
// repeat into this record's installed actions, behind its log action, and
// lets repeated actions undo to the state before the earlier installation.
// ciaCarried receives the actions carried over (owned by id now).
void insCarryEarlierActions(CInstallationData &id, CInstallationData &idEarlier,
                            CDynamicContainer<CInstallAction> &ciaCarried);
