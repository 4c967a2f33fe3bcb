/*
 * Keeps the run's preference objects in a tree of modules and sections and moves them between
 * memory and one file per module. Registration finds or loads the module, finds or creates the
 * section, makes sure that its object has the class the factory builds, and passes that object to
 * the set-up callback. Saving walks the unlocked modules, drops sections that were not registered
 * in this run and writes the rest. The tree hangs from Holder() and exists only between
 * StartPreferences and StopPreferences.
 */
#include "gui/core/settings/preferences.h"

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/files/file_queries.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/files/object_files.h"
#include "core/modules/service.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/settings/user_profiles.h"

namespace {
constexpr INDEX PREF_GROW_STEP = 16;

// Returns a reference so that start and stop can assign through it; null doubles as the sign that
// the service is not running.
CPreferenceHolder *&Holder(void) {
  static CPreferenceHolder *pph = nullptr;
  return pph;
}

CModulePreferences *FindModule(IDENT idModule) {
  CPreferenceHolder *pph = Holder();
  if (CODEGUARD_FAILS(pph != nullptr)) return nullptr;
  for (INDEX i = 0; i < pph->ph_cmpModules.Count(); i++) {
    if (pph->ph_cmpModules[i]->mp_idModule == idModule) return pph->ph_cmpModules[i];
  }
  return nullptr;
}

CPreferenceSection *FindSection(CModulePreferences *pmp, IDENT idSection) {
  for (INDEX i = 0; i < pmp->mp_cpsSections.Count(); i++) {
    if (pmp->mp_cpsSections[i]->ps_idPreferenceName == idSection) return pmp->mp_cpsSections[i];
  }
  return nullptr;
}

CModulePreferences *NewModule(IDENT idModule, BOOL bLocked) {
  CModulePreferences *pmp = new (mdGetType<CModulePreferences>()) CModulePreferences;
  pmp->mp_idModule = idModule;
  pmp->mp_bLocked = bLocked;
  return pmp;
}

// The folder must end in a slash, as guiGetProfileFolder gives it: "Profiles/Default/" and module
// "Gui" give "Profiles/Default/Gui.prefs".
CString ModuleFileName(const CString &strFolder, IDENT idModule) {
  return strPrintF("%1%2.prefs", strFolder, idModule.GetText());
}

CModulePreferences *LoadModule(const CString &strFolder, IDENT idModule) {
  if (CODEGUARD_FAILS(Holder() != nullptr && !strFolder.IsEmpty() && idModule != IDENT())) return nullptr;
  const CString strFile = ModuleFileName(strFolder, idModule);
  if (!filFileExists(strFile.Text())) return nullptr;
  try {
    const CMetaPointer mp = mdLoadObjectFromFile(strFile.Text());
    if (CODEGUARD_FAILS(mp.IsValid() && CDataType::IsDerivedFrom(mp.mp_pdtType, mdGetType<CModulePreferences>()))) {
      // Something else was stored there: it is not ours to keep.
      if (mp.IsValid()) mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
      return nullptr;
    }
    // SaveModule hands the object over as a CObject pointer, so the untyped pointer goes back
    // through CObject before the downcast.
    CModulePreferences *pmp = static_cast<CModulePreferences *>(static_cast<CObject *>(mp.mp_pvObject));
    // Neither field is among the registered members, so the file cannot supply them.
    pmp->mp_idModule = idModule;
    pmp->mp_bLocked = FALSE;
    return pmp;
  } catch (const QuorvelEngine::CException &ex) {
    conError("%1\n", ex.GetMessage());
    conInfo(
        "'%1' module is now locked and won't be saved until resolved. To resolve it please go to 'Preference' "
        "dialog.\n",
        strFile);
    // The locked module is empty, so its sections run on defaults, and saving skips it, which
    // keeps the unreadable file from being overwritten.
    return NewModule(idModule, TRUE);
  }
}

// A null factory marks a section that came from the file and was not registered in this run. It
// goes from memory too: a section registered only after its module's first save starts from
// defaults instead of its stored values.
void DeleteUnusedSections(CModulePreferences *pmp) {
  // Backwards, because a removal shifts the sections behind it: after index 2 of 4 goes, the old
  // index 3 sits at 2, already visited, and the walk goes on at 1.
  for (INDEX i = pmp->mp_cpsSections.Count() - 1; i >= 0; i--) {
    CPreferenceSection *pps = pmp->mp_cpsSections[i];
    if (pps->ps_pfFactory != nullptr) continue;
    conInfo("Deleting unused preference section '%1' in '%2' module.\n", pps->ps_idPreferenceName.GetText(),
            pmp->mp_idModule.GetText());
    pmp->mp_cpsSections.RemoveOrdered(pps);
    pps->ps_dprRoot.RemoveAll();
    memDeleteObject(pps);
  }
}

BOOL SaveModule(const CString &strFolder, CModulePreferences *pmp) {
  if (CODEGUARD_FAILS(Holder() != nullptr && pmp != nullptr && !strFolder.IsEmpty())) return FALSE;
  DeleteUnusedSections(pmp);
  try {
    // The profile's folder is made on its first save.
    filCreateDirectoryPath(strFolder.Text());
    mdSaveObjectToFile(ModuleFileName(strFolder, pmp->mp_idModule).Text(),
                       CMetaPointer(mdGetType<CModulePreferences>(), static_cast<CObject *>(pmp)));
    return TRUE;
  } catch (const QuorvelEngine::CException &ex) {
    conWarning("%1\n", ex.GetMessage());
    return FALSE;
  }
}

void StartPreferences(void) {
  if (Holder() != nullptr) return;
  Holder() = new (mdGetType<CPreferenceHolder>()) CPreferenceHolder;
  Holder()->ph_cmpModules.SetGrowStep(PREF_GROW_STEP);
}

void StopPreferences(void) {
  if (Holder() == nullptr) return;
  // Saving needs the holder, so it comes before the pointer is cleared. The pointer is cleared
  // before the deletion, so that code run by the destructors finds no service instead of a
  // half-deleted tree.
  guiSaveCurrentProfilePreferences();
  CPreferenceHolder *pph = Holder();
  Holder() = nullptr;
  memDeleteObject(pph);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcPreferences, "Preferences", "DovuvaDUZ", 0, 1, SST_AUTOMATIC, &StartPreferences,
            &StopPreferences)

CBasePreferences::~CBasePreferences(void) {}
void CBasePreferences::SetDefaults(void) {}

CPreferenceSection::~CPreferenceSection(void) {
  if (ps_pbpPreferences != nullptr) memDeleteObject(ps_pbpPreferences);
}

CModulePreferences::~CModulePreferences(void) {
  for (INDEX i = mp_cpsSections.Count() - 1; i >= 0; i--) memDeleteObject(mp_cpsSections[i]);
}

CPreferenceHolder::~CPreferenceHolder(void) {
  for (INDEX i = ph_cmpModules.Count() - 1; i >= 0; i--) memDeleteObject(ph_cmpModules[i]);
}

void guiRegisterPreferenceSection(IDENT idSection, const char *strModule, PreferenceFactory pfFactory,
                                  PreferenceSetUp pfSetUp, void *pvUserValue) {
  if (CODEGUARD_FAILS(Holder() != nullptr)) return;
  if (CODEGUARD_FAILS(idSection != IDENT())) return;
  const IDENT idModule = IDENT::FromText(strModule);
  CModulePreferences *pmp = FindModule(idModule);
  if (pmp == nullptr) {
    const CString strFolder = guiGetProfileFolder(guiGetCurrentProfileName().Text());
    if (!strFolder.IsEmpty()) pmp = LoadModule(strFolder, idModule);
    if (pmp == nullptr) pmp = NewModule(idModule, FALSE);
    pmp->mp_cpsSections.SetGrowStep(PREF_GROW_STEP);
    // A locked module is added as well, so the file is not read again for the module's next
    // section.
    Holder()->ph_cmpModules.Add(pmp);
  }
  CPreferenceSection *pps = FindSection(pmp, idSection);
  if (pps == nullptr) {
    CBasePreferences *pbp = pfFactory();
    pbp->SetDefaults();
    pps = new (mdGetType<CPreferenceSection>()) CPreferenceSection;
    pps->ps_idPreferenceName = idSection;
    pps->ps_pbpPreferences = pbp;
    pmp->mp_cpsSections.Add(pps);
  }
  // Only a registration sets the factory, so a section just read from the file or just created
  // passes on.
  if (pps->ps_pfFactory != nullptr) return;
  // A stored section of another class (an edited or foreign file) would be
  // taken by the set-up for its own: it is dropped and the defaults stand.
  CBasePreferences *pbpFresh = pfFactory();
  // The factory is a bare function, so the wanted class is learned from an object it makes; that
  // object is deleted when the existing one fits.
  CDataType *pdtWanted = pbpFresh->mdGetDataType();
  if (pps->ps_pbpPreferences != nullptr && guiIsObjectOfType(pps->ps_pbpPreferences, pdtWanted)) {
    memDeleteObject(pbpFresh);
  } else {
    if (pps->ps_pbpPreferences != nullptr) {
      conWarning("Preference section '%1' in '%2' module holds a %3 instead of a %4; its defaults are used.\n",
                 idSection.GetText(), pmp->mp_idModule.GetText(),
                 pps->ps_pbpPreferences->mdGetDataType()->GetName().GetText(), pdtWanted->GetName().GetText());
      memDeleteObject(pps->ps_pbpPreferences);
    }
    pbpFresh->SetDefaults();
    pps->ps_pbpPreferences = pbpFresh;
  }
  if (pps->ps_pbpPreferences != nullptr) {
    pps->ps_dprRoot.dpol_pdtElement = pps->ps_pbpPreferences->mdGetDataType();
    pps->ps_dprRoot.AddObject(pps->ps_pbpPreferences);
  }
  // The factory is set before the callback runs, so a repeated registration from inside the
  // callback returns early.
  pps->ps_pfFactory = pfFactory;
  pps->ps_pfSetUp = pfSetUp;
  pps->ps_pvUserValue = pvUserValue;
  pfSetUp(pps->ps_pbpPreferences);
}

// Modules are searched in list order and only the first match is reset. The object is changed in
// place, so pointers taken by the set-up stay valid and the callback does not run again.
void guiResetPreferenceSection(IDENT idSection) {
  CPreferenceHolder *pph = Holder();
  if (pph != nullptr) {
    for (INDEX i = 0; i < pph->ph_cmpModules.Count(); i++) {
      CPreferenceSection *pps = FindSection(pph->ph_cmpModules[i], idSection);
      if (pps == nullptr) continue;
      if (CODEGUARD_FAILS(pps->ps_pbpPreferences != nullptr)) return;
      pps->ps_pbpPreferences->SetDefaults();
      return;
    }
  }
  CODEGUARD_FAILS(FALSE);
}

CPreferenceHolder *guiGetPreferenceModules(void) { return Holder(); }

BOOL guiSaveProfilePreferences(const char *strProfile) {
  const CString strFolder = guiGetProfileFolder(strProfile);
  if (strFolder.IsEmpty()) return FALSE;
  CPreferenceHolder *pph = Holder();
  if (CODEGUARD_FAILS(pph != nullptr)) return FALSE;
  BOOL bResult = TRUE;
  INDEX ctAttempted = 0;
  for (INDEX i = 0; i < pph->ph_cmpModules.Count(); i++) {
    CModulePreferences *pmp = pph->ph_cmpModules[i];
    if (pmp->mp_bLocked) {
      bResult = FALSE;
      continue;
    }
    ctAttempted++;
    // SaveModule stands first in the expression: the other way round, one failure would
    // short-circuit the saving of every later module.
    bResult = SaveModule(strFolder, pmp) && bResult;
  }
  if (bResult) {
    conTrace("Saved all preference modules for profile '%1'.\n", strProfile);
  } else {
    conTrace("Saved %1/%2 preference modules for profile '%3'\n", ctAttempted, pph->ph_cmpModules.Count(), strProfile);
  }
  return bResult;
}

BOOL guiSaveCurrentProfilePreferences(void) { return guiSaveProfilePreferences(guiGetCurrentProfileName().Text()); }

// Only the members listed here reach the file. The factory, callback and binding root are left
// out, so a section read back has a null factory until it is registered.
MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CBasePreferences, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(CPreferenceSection, CObject, 1)
    MD_MEMBER(IDENT, ps_idPreferenceName, 1, 0)
    MD_MEMBER(CBasePreferences *, ps_pbpPreferences, 2, SMF_OWNED)
  MD_END_CLASS()
  MD_CLASS(CModulePreferences, CObject, 1)
    MD_MEMBER(CDynamicContainer<CPreferenceSection>, mp_cpsSections, 1, SMF_OWNED)
  MD_END_CLASS()
  MD_CLASS(CPreferenceHolder, CObject, 1)
    MD_MEMBER(CDynamicContainer<CModulePreferences>, ph_cmpModules, 1, SMF_OWNED)
  MD_END_CLASS()
}
