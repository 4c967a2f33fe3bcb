#pragma once
// Reading an installation record file.

#include "core/containers/dynamic_container.h"
#include "core/strings/string.h"
#include "core/types.h"

#include <utility>
#include <vector>

class CInstallAction;

class CInstallationData;

// The record stored in the file; throws a CFileException when the file is
// missing, damaged, too large or holds something else.
CInstallationData *insReadRecordFile(const CHAR *strPath);
// Whether the record (virtual path) is this user's own file, in a folder
// only this user may put one in: neither others nor the user's group could
// have written it.
BOOL insRecordIsOwn(const CHAR *strPath);
// Whether the run may obey what the record lists: a record that another
// user could have written only when the user says so in a box, asked before
// anything reads it and once a run. TRUE when there is no record.
BOOL insMayObeyRecord(const CHAR *strPath, BOOL bUninstalling);
// What the last page says when the user declined such a record.
CString insDeclinedRecordText(const CHAR *strPath, BOOL bUninstalling);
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
  // were new to the earlier one go, since undoing now removes those files;
  // those the user changed stay under a name of their own, and are noted
  // among the kept changed files.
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
  // Files new to the earlier installation whose copies, kept by this one,
  // the user changed since: kept for good once the record is stored.
  // Each such file and the backup its copy is kept under.
  std::vector<std::pair<CString, CString>> ca_aKeptEdits;
};

// Moves the earlier record's installed actions that this record does not
// repeat into this record's installed actions, behind its log action, and
// lets repeated actions undo to the state before the earlier installation.
void insCarryEarlierActions(CInstallationData &id, CInstallationData &idEarlier, CCarriedActions &ca);
