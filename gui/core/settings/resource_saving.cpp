/*
 * Builds file-type filters from the known resource file types, and saves a resource file with a
 * backup behind it. A save goes through name choice, a check for changes on disk, backup, recovery
 * list and the write itself; success removes the list and adds the file to the recent files, while
 * an exception from the write brings the backup back and is logged. Both halves share MaskOf,
 * which turns a browse record into a filter mask.
 */
#include "gui/core/settings/resource_saving.h"

#include "core/errors/exception.h"
#include "core/meta/types/data_type.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/resources/browse_info.h"
#include "core/resources/resource_file.h"
#include "core/time/timer.h"
#include "gui/core/settings/recent_files.h"
#include "gui/core/drawing/wait_cursor_scope.h"
#include "gui/dialogs/devenv/document_backups.h"
#include "gui/dialogs/resources/resource_file_browser.h"
#include "gui/dialogs/resources/resource_path.h"

namespace {
constexpr FLOAT SAVE_BROWSER_WIDTH = 470.0f;
constexpr FLOAT SAVE_BROWSER_HEIGHT = 400.0f;

ResourceMask MaskOf(const CResourceBrowseInfo &rbi) {
  return ResourceMask(rbi.rbi_strDescription.Text(), rbi.rbi_strPatterns.Text(), rbi.rbi_strCreatableClasses.Text());
}

// Empty fields add no separator: "*.a", "" and "*.b" join to "*.a;*.b".
void JoinField(CString &strJoined, const CString &strField) {
  if (strField.IsEmpty()) return;
  if (!strJoined.IsEmpty()) strJoined += ";";
  strJoined += strField.Text();
}

// The type of the file's default resource, or null.
CDataType *ResourceTypeOf(CResourceFile *prf) {
  Ptr<CResource> pres = prf->GetDefaultResource();
  return pres != nullptr ? pres->mdGetDataType() : nullptr;
}

// Asks for a name for a file that has none on disk; FALSE when none was chosen.
BOOL ChooseFileName(CResourceFile *prf) {
  // The type selects the filter offered in the dialog, so a file without a default resource cannot
  // be named here.
  CDataType *pdt = ResourceTypeOf(prf);
  if (pdt == nullptr) return FALSE;
  CResourceBrowseInfo rbi;
  resFindFileType(pdt->GetName().GetText(), rbi, TRUE);
  const ResourceFilter rf(MaskOf(rbi));
  CStaticStackArray<CResourcePath> arpChosen;
  const CString strTitle = strPrintF("Choose file name for %1", prf->GetFileName());
  if (!guiBrowseForResourceFile(strTitle.Text(), IDENT(), FBM_SAVE, "", rf, arpChosen, FALSE, TRUE, FALSE,
                                SAVE_BROWSER_WIDTH, SAVE_BROWSER_HEIGHT)) {
    return FALSE;
  }
  if (arpChosen.Count() != 1) return FALSE;
  prf->SetFileName(arpChosen[0].rp_strFileName.Text());
  return TRUE;
}
}  // namespace

ResourceFilter guiGetFileTypeFilters(const char *strTypeName) {
  ResourceFilter rf;
  CResourceBrowseInfo rbi;
  resFindFileType(strTypeName, rbi, TRUE);
  rf.Add(MaskOf(rbi));
  CStaticStackArray<CResourceBrowseInfo> arbi;
  resListDerivedFileTypes(strTypeName, arbi);
  for (INDEX i = 0; i < arbi.Count(); i++) rf.Add(MaskOf(arbi[i]));
  // A single filter needs no summary, which would only repeat it. The fields are joined before the
  // summary goes in front, so it does not contain itself.
  if (rf.Count() >= 2) {
    CString strMasks, strExtensions;
    for (INDEX i = 0; i < rf.Count(); i++) {
      JoinField(strMasks, rf[i].rm_strMasks);
      JoinField(strExtensions, rf[i].rm_strExtensions);
    }
    rf.InsertFront(ResourceMask("All known types", strMasks.Text(), strExtensions.Text(), "<...>"));
  }
  return rf;
}

BOOL guiSaveResourceWithPrompt(CResourceFile *prf) {
  if (prf == nullptr) return FALSE;
  // The name must be settled first, since the backup, the recovery list and the messages below use
  // it.
  if (prf->IsInternal() && !ChooseFileName(prf)) return FALSE;
  // Checked before the backup, which moves the document away from its place.
  if (prf->HasChangedOnDisk()) {
    conError(
        "File '%1' was modified externally after it was last loaded or saved.\n"
        "It should be reloaded before it may be saved.\n",
        prf->GetFileName());
    return FALSE;
  }
  CString strBackup;
  const BOOL bBackedUp = guiBackupDocument(prf->GetFileName().Text(), strBackup);
  const BOOL bListed = bBackedUp && guiWriteAutoRecoveryList(strBackup.Text(), prf->GetFileName().Text());
  try {
    CWaitCursorScope wcs;
    const SQUAD llStart = timGetCounter();
    prf->Save();
    const DOUBLE dSeconds = timCounterToSeconds(timGetCounter() - llStart);
    conInfo("'%1' saved successfully in %2 seconds.\n", prf->GetFileName(), strFmt(dSeconds, ".2f"));
    // The list would otherwise still name the old backup for a document that is now saved.
    if (bListed) guiDeleteAutoRecoveryList();
  } catch (const QuorvelEngine::CException &ex) {
    // The document was moved into its backup before the save: a failed save
    // puts it back, through the list when one was written and by what was
    // moved when there is none or recovery from it refused, so that the
    // document never stays only in the backup.
    if (bBackedUp && !(bListed && guiRecoverDocuments(FALSE))) {
      guiPutBackupBack(strBackup.Text(), prf->GetFileName().Text());
    }
    conError("%1\n", ex.GetMessage());
    return FALSE;
  }
  // Reached only after a successful save. A file without a default resource has no type to be
  // listed under, and is still reported as saved.
  if (CDataType *pdt = ResourceTypeOf(prf)) {
    CResourcePath rp;
    rp.rp_strFileName = prf->GetFileName();
    guiAddRecentFile(pdt, rp);
  }
  return TRUE;
}
