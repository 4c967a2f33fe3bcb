#pragma once
// The recently used files per resource type (section "Gui/RecentFiles"),
// most recent first, from which resource controls build their "recent"
// menus. Type names and paths compare ignoring ASCII case. GUI thread only.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"
#include "gui/core/settings/preferences.h"
#include "gui/dialogs/resources/resource_path.h"

class CDataType;

// No list is ever longer than this, whatever the preference says.
constexpr INDEX GUI_MAX_RECENT_FILES = 255;

class CRecentFilesRecord {
public:
  CString rfr_strDataType;  // empty for no type
  CStaticStackArray<CResourcePath> rfr_arpFiles;

  CRecentFilesRecord(void) { rfr_arpFiles.SetGrowStep(16); }
};

template <> struct ContainerElementType<CRecentFilesRecord> {
  static CDataType *Get(void) { return md_pdtTypeOf<CRecentFilesRecord>; }
};

class CRecentFilesPrefs : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
  INDEX rfp_ctMaxUsedFiles = 10;
  CStaticStackArray<CRecentFilesRecord> rfp_arfrRecords;

  CRecentFilesPrefs(void) { rfp_arfrRecords.SetGrowStep(16); }
  void SetDefaults(void) override;
};

// An entry of a "recent" menu.
struct CRecentFileMenuEntry {
  IDENT rfme_idIcon;
  SLONG rfme_slIndex = 0;
  CString rfme_strCaption;
  CDataType *rfme_pdtType = nullptr;
  CString rfme_strName;
  CString rfme_strFileName;
};

// Puts the path at the front of the type's list (moving it there when it is
// listed) and cuts the list to the maximum.
void guiAddRecentFile(CDataType *pdt, const CResourcePath &rp);
// The type's list; the array is left as it is when the type has none.
void guiGetRecentFiles(CDataType *pdt, CStaticStackArray<CResourcePath> &arp);
// Appends an entry per listed file; the first nine captions carry "&<n>. ".
void guiFillRecentFilesMenu(CDataType *pdt, CStaticStackArray<CRecentFileMenuEntry> &arfme);
// The current recent-files preferences, or null.
CRecentFilesPrefs *guiGetRecentFilesPrefs(void);
