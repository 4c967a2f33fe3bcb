#pragma once
// Reading an installation record file.

#include "core/containers/dynamic_container.h"
#include "core/strings/string.h"
#include "core/types.h"

#include <vector>

class CInstallAction;

class CInstallationData;

// The record stored in the file; throws a CFileException when the file is
// missing, damaged, too large or holds something else.
CInstallationData *insReadRecordFile(const CHAR *strPath);
// Whether the uninstallation may do what the record (virtual path) lists: a
// record that another user could have written (not this user's own file, or
// one others may write or replace) only when the user says so in a box.
BOOL insMayObeyRecord(const CHAR *strPath);
// What carrying an earlier installation's actions changed in a record, held
// until the record is stored: nothing of the earlier installation is given
// up before that.
class CCarriedActions {
public:
  CDynamicContainer<CInstallAction> ca_ciaCarried;  // now in the record, which owns them

  // The record could not be stored: the carried actions leave the record
  // and are deleted, and the repeated ones undo as they did before.
  void Revert(CInstallationData &id);
  // The record is stored: the copies this installation kept of files that
  // were new to the earlier one go, since undoing now removes those files.
  void Commit(void);

  // A repeated action and what it held before it took the earlier one's
  // place.
  struct Repeat {
    CInstallAction *r_pia;
    CString r_strPathFound;
    INDEX r_iReplaced;
    CString r_strOldValue;
    CString r_strBackupFile;
  };
  std::vector<Repeat> ca_arRepeats;
  std::vector<CString> ca_astrDroppedBackups;
};

// Moves the earlier record's installed actions that this record does not
// repeat into this record's installed actions, behind its log action, and
// lets repeated actions undo to the state before the earlier installation.
void insCarryEarlierActions(CInstallationData &id, CInstallationData &idEarlier, CCarriedActions &ca);
