#pragma once
// The installation record: every action an installation performed, stored
// as "Installation.dat" so that the uninstaller can undo them, last first;
// and the two actions that write the record and the log.

#include "core/containers/dynamic_container.h"
#include "installer/actions/directory_action.h"

enum InstallationStatus : SLONG {
  IST_NONE = 0,
  IST_INSTALLED = 1,
  IST_UNINSTALLED = 2,
  IST_INPROGRESS = 3,
  IST_ERROR = 4,
};

class CInstallationData : public CObject {
public:
  MD_DECLARE_TYPE()
  FLOAT id_fTotalActionsLength;
  FLOAT id_fDoneActionsLength;
  CDynamicContainer<CInstallAction> id_ciaInstalledActions;  // owned, in the order performed
  CDynamicContainer<CInstallAction> id_ciaPendingActions;    // owned
  InstallationStatus id_istStatus;
  CString id_strLocale;

  CInstallationData(void);
  ~CInstallationData(void) override;
  CInstallationData(const CInstallationData &) = delete;
  CInstallationData &operator=(const CInstallationData &) = delete;

  // The record takes ownership.
  void AddPendingAction(CInstallAction *pia);
};

class CInstallActionStoreDatFile : public CInstallAction {
public:
  MD_DECLARE_TYPE()
  CString ia_strDstFile;
  CInstallActionCreateDirectory ia_iaCreateDir;
  // Not stored: the file holds an earlier installation's record that this
  // action has not replaced yet, so undoing it must leave the file alone.
  BOOL ia_bEarlierRecordInPlace = FALSE;

  CString GetDescription(void) override;
  FLOAT GetApproximatedLength(void) override;
  void Do(void) override;
  void Undo(void) override;
  void SetDstFile(const CHAR *strPath);
};

class CInstallActionStoreLogFile : public CInstallAction {
public:
  MD_DECLARE_TYPE()
  CString ia_strDstFile;
  CInstallActionCreateDirectory ia_iaCreateDir;
  // Not stored: the log went on at the end of a file that was there before
  // (an earlier installation's log), which undoing leaves in place.
  BOOL ia_bEarlierLogInPlace = FALSE;

  CString GetDescription(void) override;
  FLOAT GetApproximatedLength(void) override;
  void Do(void) override;
  void Undo(void) override;
  void SetDstFile(const CHAR *strPath);
};

// A record file larger than this is not one an installation wrote.
constexpr SQUAD INS_MAX_RECORD_SIZE = 64 * 1024 * 1024;

// The record an installation keeps of what it has done so far while it runs,
// beside where its record goes: a run that was killed leaves it behind, and
// the next installation into that folder takes back what it lists before it
// starts, so that nothing the killed run placed is taken for the user's.
constexpr const CHAR *INS_UNFINISHED_RECORD = "Installation.unfinished.dat";
// Replaces the file with the record (through a temporary file renamed over
// it; not made durable, since it guards against a killed process). Throws a
// CException when it cannot be written.
void insSaveUnfinishedRecord(CInstallationData &id, const CHAR *strPath);
// Takes back what the unfinished record in the folder (virtual, ending "/")
// lists, then deletes it; nothing when there is none. Errors go to the log.
void insTakeBackUnfinishedInstallation(const CHAR *strFolder);
