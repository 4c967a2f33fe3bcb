#pragma once
// The resource browser's history and favourites, kept in one preferences
// object that every browser control shares ("Gui/Controls/Resource
// browser"), and the order in which texts sort rows with previews.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/meta/types/type_variable.h"
#include "core/strings/string.h"
#include "gui/core/settings/preferences.h"

enum IconSortingStyle : SLONG {
  ISS_NONE = 0,
  ISS_ICONS_BIGGER = 1,
  ISS_ICONS_SMALLER = 2,
};

// One remembered location.
class CUserVirtualDir {
public:
  CString uvd_strUserName;    // the location as shown
  CString uvd_strVirtualDir;  // the browser path
};

template <> struct ContainerElementType<CUserVirtualDir> {
  static CDataType *Get(void) { return md_pdtTypeOf<CUserVirtualDir>; }
};

class CResourceBrowserPreferences : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CUserVirtualDir> rbp_auvdHistory;          // oldest first
  CStaticStackArray<CUserVirtualDir> rbp_auvdFilteredHistory;  // recent distinct locations, oldest first
  INDEX rbp_ctMaxFilteredHistoryDirs;
  INDEX rbp_ctMaxHistoryDirs;
  INDEX rbp_iCurrentHistoryPos;  // in the linear history; -1 none
  CStaticStackArray<CUserVirtualDir> rbp_auvdFavorites;  // in the order added
  INDEX rbp_ctMaxFavouriteDirectories;
  BOOL rbp_bAskForDelete;
  BOOL rbp_bAskForCopy;  // shown and stored only
  BOOL rbp_bAskForMove;  // shown and stored only
  IconSortingStyle rbp_issIconsSortingStyle;
  CString rbp_strLastSearchFileMask;
  CString rbp_strLastSearchTextMask;

  CResourceBrowserPreferences(void);
  ~CResourceBrowserPreferences(void) override;
  void SetDefaults(void) override;
};

// The preferences of the current profile; null while the GUI's preferences
// are not loaded.
CResourceBrowserPreferences *guiGetResourceBrowserPreferences(void);
// Removes the first favourite of that location, ASCII case ignored.
void guiRemoveFavoriteResourcePath(const char *strPath);
