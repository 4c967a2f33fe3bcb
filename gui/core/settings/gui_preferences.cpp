/*
 * Keeps a pointer to the GUI's current preferences and answers the controls' questions from it.
 * Registering the section supplies the functions that make the object and store the pointer; until
 * then, and after the pointer is forgotten, the readers fall back on fixed values. Browser records
 * live in an array inside the preferences and are found by a linear search on their identifier.
 */
#include "gui/core/settings/gui_preferences.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"

namespace {
CGuiPreferences *&Current(void) {
  static CGuiPreferences *pgp = nullptr;
  return pgp;
}

CBasePreferences *NewGuiPreferences(void) { return new (mdGetType<CGuiPreferences>()) CGuiPreferences; }

// The section owns the object; the GUI only points at it.
void TakeGuiPreferences(CBasePreferences *pbp) { Current() = static_cast<CGuiPreferences *>(pbp); }
}  // namespace

void guiRegisterGuiPreferences(void) {
  guiRegisterPreferenceSection(IDENT::FromText("Gui"), "DovuvaDUZ", &NewGuiPreferences, &TakeGuiPreferences, nullptr);
}

CGuiPreferences *guiGetGuiPreferences(void) { return Current(); }
void guiForgetGuiPreferences(void) { Current() = nullptr; }

// The fallbacks in these readers are written out a second time, so a changed initialiser in
// CGuiPreferences, say the 10 backup files, must be changed here too.
BOOL guiForceMDCodeNames(void) { return Current() != nullptr ? Current()->gp_bForceMDCodeNames : FALSE; }
BOOL guiUseMetaTreeModifiers(void) { return Current() != nullptr ? Current()->gp_bUseMetaTreeModifiers : TRUE; }
BOOL guiUseDataPathRouters(void) { return Current() != nullptr ? Current()->gp_bUseDataPathRouters : TRUE; }
INDEX guiGetMaxBackupFiles(void) { return Current() != nullptr ? Current()->gp_ctMaxBackupFiles : 10; }
BOOL guiShowUnhandledCommands(void) { return Current() != nullptr ? Current()->gp_bShowUnhandledCommands : FALSE; }

void guiSetBrowserInstanceData(const CResourceBrowserInstanceData &rbid) {
  if (CODEGUARD_FAILS(Current() != nullptr)) return;
  // Searching first keeps one record for each identifier: a second call with the same one
  // overwrites the record instead of adding another.
  CResourceBrowserInstanceData *prbid = guiFindBrowserInstanceData(rbid.rbid_idBrowserID);
  if (prbid == nullptr) prbid = &Current()->gp_arbidBrowserInstanceData.Push();
  *prbid = rbid;
}

CResourceBrowserInstanceData *guiFindBrowserInstanceData(IDENT idBrowser) {
  if (Current() == nullptr) return nullptr;
  CStaticStackArray<CResourceBrowserInstanceData> &arbid = Current()->gp_arbidBrowserInstanceData;
  for (INDEX i = 0; i < arbid.Count(); i++) {
    // Points into the array itself, so a later append that moves the array leaves this pointer
    // invalid; look the record up again rather than keep it.
    if (arbid[i].rbid_idBrowserID == idBrowser) return &arbid[i];
  }
  return nullptr;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CGuiPreferences, CBasePreferences, 14)
    MD_MEMBER(BOOL, gp_bForceMDCodeNames, 1, 0)
    MD_MEMBER(BOOL, gp_bUseMetaTreeModifiers, 2, 0)
    MD_MEMBER(BOOL, gp_bUseDataPathRouters, 3, 0)
    MD_MEMBER(BOOL, gp_bHighlightFocusedControl, 4, 0)
    MD_MEMBER(BOOL, gp_bHighlightHoveredControl, 5, 0)
    MD_MEMBER(BOOL, gp_bShowUnhandledCommands, 6, 0)
    MD_MEMBER(INDEX, gp_ctMaxBackupFiles, 7, 0)
    MD_MEMBER(CStaticStackArray<CResourceBrowserInstanceData>, gp_arbidBrowserInstanceData, 8, 0)
  MD_END_CLASS()
}
