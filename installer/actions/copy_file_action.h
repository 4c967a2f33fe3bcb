#pragma once
// Copies one payload file (or the installer itself, as the uninstaller) from
// the source folder, a disk folder or the installer's archive into the
// destination, creating the folders it needs.

#include "installer/actions/directory_action.h"
#include "installer/actions/door.h"

class CInstallationData;

class CInstallActionCopyFile : public CInstallAction {
public:
  MD_DECLARE_TYPE()
  CString ia_strSrcFile;
  CString ia_strDstFile;
  CInstallActionCreateDirectory ia_iaCreateDir;  // the destination's folder
  INDEX ia_iDiskNo;                              // > 0: the source is on that disk
  SQUAD ia_sqApproxSize;                         // announced by the media list
  SQUAD ia_sqMaxSize;                            // at most this many bytes are copied
  // Where the file that the copy replaced waits to be put back on undo;
  // empty when the destination was new.
  CString ia_strBackupFile;
  // 1 when this action put its file in place, 0 when not (yet); -1 in a
  // record from before this was kept.
  INDEX ia_iPlaced;
  // The placed file's size and modification time (nanoseconds since 1970),
  // to tell whether it changed since; -1 when not known (not placed, or a
  // record from before these were kept). Without them nothing tells that
  // the file there is the one placed, so an undo leaves it.
  SQUAD ia_sqPlacedSize;
  SQUAD ia_sqPlacedTime;
  // The name the copy grows under, as the run's journal noted it before the
  // copy began; "" lets the copy choose it (not stored in the record).
  CString ia_strPartFile;

  CInstallActionCopyFile(void);

  CString GetDescription(void) override;
  FLOAT GetApproximatedLength(void) override;
  void Do(void) override;
  void Undo(void) override;

  void Set(const CHAR *strSource, const CHAR *strDestination, INDEX iDiskNo);
  void SetMaxSize(SQUAD sqMaxSize) { ia_sqMaxSize = sqMaxSize; }

private:
  // Whether the file in place is not the one this action placed.
  BOOL ChangedSincePlaced(void);
  OsFileStamp PlacedStamp(void) const;
  // Keeps the changed file and notes it; the original comes back from the
  // backup, when there is one.
  void KeepChangedFile(const CString &strBackup);
  // Copies into the part file, which it makes (bMade) with the bits ulMode;
  // FALSE when the installation was cancelled before the copy was whole.
  BOOL CopyInto(const InsDoorName &dnTemporary, ULONG ulMode, const CString &strShownName, BOOL &bMade);
};

// Appends one copy action per file of the media list to the record's pending
// actions. The list is outside input: a line that would reach outside the
// destination is refused with an error line.
void insCreateCopyActionsFromFileList(CInstallationData *pid, const CHAR *strFileList, const CHAR *strSourceDirectory,
                                      const CHAR *strDestinationDirectory);

// Whether the action is the copy that writes the installation's uninstaller.
BOOL insIsUninstallerCopy(CInstallAction *pia);
