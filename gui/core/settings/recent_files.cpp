/*
 * Keeps a list of recently used files for each resource type inside a preference object. Starting
 * the service registers the section, and the set-up callback stores the object's address in
 * Current(), from which the functions below work; so the preferences service must already be
 * running. Records are matched by type name, so a list read from the file serves later runs.
 */
#include "gui/core/settings/recent_files.h"

#include <algorithm>

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/text/compare.h"

namespace {
constexpr INDEX MENU_ACCELERATED_FILES = 9;

CRecentFilesPrefs *&Current(void) {
  static CRecentFilesPrefs *prfp = nullptr;
  return prfp;
}

CBasePreferences *NewRecentFilesPrefs(void) { return new (mdGetType<CRecentFilesPrefs>()) CRecentFilesPrefs; }

// The preference section owns the object; this only points at it.
void TakeRecentFilesPrefs(CBasePreferences *pbp) { Current() = static_cast<CRecentFilesPrefs *>(pbp); }

void StartRecentFiles(void) {
  guiRegisterPreferenceSection(IDENT::FromText("Gui/RecentFiles"), "DovuvaDUZ", &NewRecentFilesPrefs,
                               &TakeRecentFilesPrefs, nullptr);
}

// The preferences service discards the object after this service stopped.
void StopRecentFiles(void) { Current() = nullptr; }

const char *TypeName(CDataType *pdt) { return pdt != nullptr ? pdt->GetName().GetText() : ""; }

// Two paths with the same file but different resource names count as different entries.
BOOL SamePath(const CResourcePath &rpA, const CResourcePath &rpB) {
  return strCompareNoCase(rpA.rp_strName.Text(), rpB.rp_strName.Text()) == 0 &&
         strCompareNoCase(rpA.rp_strFileName.Text(), rpB.rp_strFileName.Text()) == 0;
}

// The pointer leads into the record array, so it must not be kept across a change of that array.
CRecentFilesRecord *FindRecord(CRecentFilesPrefs &rfp, CDataType *pdt) {
  const char *strType = TypeName(pdt);
  for (INDEX i = 0; i < rfp.rfp_arfrRecords.Count(); i++) {
    if (strCompareNoCase(rfp.rfp_arfrRecords[i].rfr_strDataType.Text(), strType) == 0) {
      return &rfp.rfp_arfrRecords[i];
    }
  }
  return nullptr;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcRecentFiles, "RecentFiles", "DovuvaDUZ", 0, 100, SST_AUTOMATIC, &StartRecentFiles,
            &StopRecentFiles)

void CRecentFilesPrefs::SetDefaults(void) {
  // A reset forgets the listed files of every type, not just the limit.
  rfp_ctMaxUsedFiles = 10;
  rfp_arfrRecords.Clear();
  rfp_arfrRecords.SetGrowStep(16);
}

void guiAddRecentFile(CDataType *pdt, const CResourcePath &rp) {
  CRecentFilesPrefs *prfp = Current();
  if (CODEGUARD_FAILS(prfp != nullptr)) return;
  // A negative limit would keep the loop that cuts the list running on an empty array; the
  // corrected value also goes back into the preferences.
  if (prfp->rfp_ctMaxUsedFiles < 0) prfp->rfp_ctMaxUsedFiles = 0;
  const CResourcePath rpAdded = rp;  // the caller's path may be one of the list's
  CRecentFilesRecord *prfr = FindRecord(*prfp, pdt);
  if (prfr != nullptr) {
    CStaticStackArray<CResourcePath> &arp = prfr->rfr_arpFiles;
    for (INDEX i = 0; i < arp.Count(); i++) {
      if (!SamePath(arp[i], rpAdded)) continue;
      arp.RemoveAt(i);
      break;
    }
  } else {
    prfr = &prfp->rfp_arfrRecords.Push();
    *prfr = CRecentFilesRecord();
    prfr->rfr_strDataType = TypeName(pdt);
  }
  CStaticStackArray<CResourcePath> &arp = prfr->rfr_arpFiles;
  arp.Push();
  // Runs from the back so that no entry is overwritten before it is moved: adding a to [b, c]
  // gives [b, b, c] and then [a, b, c].
  for (INDEX i = arp.Count() - 1; i > 0; i--) arp[i] = arp[i - 1];
  arp[0] = rpAdded;
  // A limit of 1000 keeps 255 files and a limit of 0 leaves the list empty, the new file included.
  // A lowered limit takes effect per type, at its next addition.
  const INDEX ctKept = std::min(prfp->rfp_ctMaxUsedFiles, GUI_MAX_RECENT_FILES);
  while (arp.Count() > ctKept) arp.RemoveAt(arp.Count() - 1);
}

void guiGetRecentFiles(CDataType *pdt, CStaticStackArray<CResourcePath> &arp) {
  CRecentFilesPrefs *prfp = Current();
  if (CODEGUARD_FAILS(prfp != nullptr)) return;
  const CRecentFilesRecord *prfr = FindRecord(*prfp, pdt);
  if (prfr == nullptr) return;
  arp = prfr->rfr_arpFiles;
}

void guiFillRecentFilesMenu(CDataType *pdt, CStaticStackArray<CRecentFileMenuEntry> &arfme) {
  CRecentFilesPrefs *prfp = Current();
  if (CODEGUARD_FAILS(prfp != nullptr)) return;
  const CRecentFilesRecord *prfr = FindRecord(*prfp, pdt);
  if (prfr == nullptr) return;
  for (INDEX i = 0; i < prfr->rfr_arpFiles.Count(); i++) {
    const CResourcePath &rp = prfr->rfr_arpFiles[i];
    CRecentFileMenuEntry &rfme = arfme.Push();
    rfme.rfme_idIcon = IDENT::FromText("Icon.BlankFile");
    rfme.rfme_slIndex = i;
    // Index 0 gives "&1. " and index 8 gives "&9. "; from index 9 on the caption is the bare
    // description, so the numbers stay at one digit.
    rfme.rfme_strCaption =
        i < MENU_ACCELERATED_FILES ? strPrintF("&%1. %2", i + 1, rp.GetDescription()) : rp.GetDescription();
    rfme.rfme_pdtType = pdt;
    rfme.rfme_strName = rp.rp_strName;
    rfme.rfme_strFileName = rp.rp_strFileName;
  }
}

CRecentFilesPrefs *guiGetRecentFilesPrefs(void) { return Current(); }

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CRecentFilesRecord, 1)
    MD_MEMBER(CString, rfr_strDataType, 1, 0)
    MD_MEMBER(CStaticStackArray<CResourcePath>, rfr_arpFiles, 2, 0)
  MD_END_CLASS()
  MD_CLASS(CRecentFilesPrefs, CBasePreferences, 1)
    MD_MEMBER(INDEX, rfp_ctMaxUsedFiles, 1, 0)
    MD_MEMBER(CStaticStackArray<CRecentFilesRecord>, rfp_arfrRecords, 2, 0)
  MD_END_CLASS()
}
