/*
 * Keeps one preferences object for all resource browsers and gives the other code access to it.
 * When the service starts it registers a preference section with two callbacks: one makes the
 * object, the other receives it and stores its address in a single static pointer. The getter and
 * the favourite removal read that pointer, so both work only between that hand-over and the
 * service's stop. The declarations at the end describe the members to the type system.
 */
#include "gui/dialogs/resources/resource_browser_preferences.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/text/compare.h"

namespace {
constexpr INDEX RBP_GROW_STEP = 16;

// Returns a reference, so the callbacks below can assign the pointer through it; it stays null
// until a section object has been taken.
CResourceBrowserPreferences *&Current(void) {
  static CResourceBrowserPreferences *prbp = nullptr;
  return prbp;
}

CBasePreferences *NewResourceBrowserPreferences(void) {
  return new (mdGetType<CResourceBrowserPreferences>()) CResourceBrowserPreferences;
}

// The preference section owns the object; this only points at it.
void TakeResourceBrowserPreferences(CBasePreferences *pbp) {
  // The cast is unchecked: it relies on the section handing back an object of the type that its
  // own factory above makes.
  Current() = static_cast<CResourceBrowserPreferences *>(pbp);
}

void StartResourceBrowserPreferences(void) {
  guiRegisterPreferenceSection(IDENT::FromText("Gui/Controls/Resource browser"), "DovuvaDUZ",
                               &NewResourceBrowserPreferences, &TakeResourceBrowserPreferences, nullptr);
}

// The preferences service discards the object after this service stopped.
void StopResourceBrowserPreferences(void) { Current() = nullptr; }
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcResourceBrowserPreferences, "ResourceBrowserPreferences", "DovuvaDUZ", 0, 100,
            SST_AUTOMATIC, &StartResourceBrowserPreferences, &StopResourceBrowserPreferences)

CResourceBrowserPreferences::CResourceBrowserPreferences(void) { SetDefaults(); }

CResourceBrowserPreferences::~CResourceBrowserPreferences(void) {}

// The constructor calls this too, so a new object and a reset one hold the same values.
void CResourceBrowserPreferences::SetDefaults(void) {
  for (CStaticStackArray<CUserVirtualDir> *pauvd : {&rbp_auvdHistory, &rbp_auvdFilteredHistory, &rbp_auvdFavorites}) {
    pauvd->Clear();
    pauvd->SetGrowStep(RBP_GROW_STEP);
  }
  rbp_ctMaxFilteredHistoryDirs = 20;
  rbp_ctMaxHistoryDirs = 40;
  // The history was just emptied, so no index into it would be valid.
  rbp_iCurrentHistoryPos = -1;
  rbp_ctMaxFavouriteDirectories = 20;
  rbp_bAskForDelete = TRUE;
  rbp_bAskForCopy = FALSE;
  rbp_bAskForMove = TRUE;
  rbp_issIconsSortingStyle = ISS_ICONS_BIGGER;
  rbp_strLastSearchFileMask.Clear();
  rbp_strLastSearchTextMask.Clear();
}

// Null has two causes, preferences that are not loaded and a section object not yet taken or
// already dropped, so callers have to test the result.
CResourceBrowserPreferences *guiGetResourceBrowserPreferences(void) {
  if (guiGetPreferenceModules() == nullptr) return nullptr;
  return Current();
}

void guiRemoveFavoriteResourcePath(const char *strPath) {
  CResourceBrowserPreferences *prbp = guiGetResourceBrowserPreferences();
  if (prbp == nullptr) return;
  CStaticStackArray<CUserVirtualDir> &auvd = prbp->rbp_auvdFavorites;
  // Returning right after the removal means the loop never goes on over shifted elements. With
  // "Tex/" and "tex/" both stored, removing "TEX/" takes out the first and leaves the second.
  for (INDEX i = 0; i < auvd.Count(); i++) {
    if (strCompareNoCase(auvd[i].uvd_strVirtualDir, strPath) != 0) continue;
    auvd.RemoveAt(i);
    return;
  }
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(IconSortingStyle, 0)
    MD_VALUE(ISS_NONE, "It doesn't matter")
    MD_VALUE(ISS_ICONS_BIGGER, "Icons in front")
    MD_VALUE(ISS_ICONS_SMALLER, "Icons behind")
  MD_END_ENUM()
  MD_STRUCT(CUserVirtualDir, 3)
    MD_MEMBER(CString, uvd_strUserName, 1, 0, "User name")
    MD_MEMBER(CString, uvd_strVirtualDir, 2, 0)
  MD_END_CLASS()
  MD_CLASS(CResourceBrowserPreferences, CBasePreferences, 10)
    MD_MEMBER(CStaticStackArray<CUserVirtualDir>, rbp_auvdHistory, 1, 0)
    MD_MEMBER(CStaticStackArray<CUserVirtualDir>, rbp_auvdFilteredHistory, 12, 0)
    MD_MEMBER(INDEX, rbp_ctMaxFilteredHistoryDirs, 3, 0, "Max history directories")
    MD_MEMBER(INDEX, rbp_ctMaxHistoryDirs, 13, 0)
    MD_MEMBER(INDEX, rbp_iCurrentHistoryPos, 11, 0)
    MD_MEMBER(CStaticStackArray<CUserVirtualDir>, rbp_auvdFavorites, 2, 0, "Favorite directories")
    MD_MEMBER(INDEX, rbp_ctMaxFavouriteDirectories, 4, 0, "Max favourite directories")
    MD_MEMBER(BOOL, rbp_bAskForDelete, 5, 0, "Ask for delete")
    MD_MEMBER(BOOL, rbp_bAskForCopy, 7, 0, "Ask for copy")
    MD_MEMBER(BOOL, rbp_bAskForMove, 8, 0, "Ask for move")
    MD_MEMBER(IconSortingStyle, rbp_issIconsSortingStyle, 6, 0, "Sorting style")
    MD_MEMBER(CString, rbp_strLastSearchFileMask, 9, 0)
    MD_MEMBER(CString, rbp_strLastSearchTextMask, 10, 0)
  MD_END_CLASS()
}
