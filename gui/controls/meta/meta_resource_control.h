#pragma once
// The meta resource control ("Control.MetaResource", and the naked style that
// the meta tree puts in its value cells): edits a reference to a resource.
// It shows what the reference points to and offers, through its menus and
// drag and drop, to create, clear, share, unshare, browse for, save and
// assign resources.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/meta/types/meta_pointer.h"
#include "core/strings/string.h"
#include "gui/controls/basic/base_control.h"
#include "gui/core/settings/preferences.h"
#include "gui/core/settings/resource_filter.h"

class CDataType;
class CGuiNode;
class CResource;
class CResourceFile;
class IMenuNode;

enum ResourceControlFlags : ULONG {
  RCF_ALLOW_NEW = 1,
  RCF_ALLOW_NONE = 2,
  RCF_ALLOW_SHARING = 4,
  RCF_ALLOW_BROWSE = 8,
  RCF_DISABLE_SAVE = 16,
};

class CMetaResourceControlPreferences : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
  CString mrp_strForbiddenExtensions = "*.tga";  // ';'-separated name patterns

  void SetDefaults(void) override;
};

// What the control asks of the resource file browser; the browser's answer
// comes back separately, so each half stands on its own.
struct ResourceBrowseRequest {
  CString rbr_strTitle;
  ResourceFilter rbr_rfFilters;
  CString rbr_strInitialFile;
  INDEX rbr_iMode = 1;       // a file browser mode: FBM_OPEN or FBM_SAVE
  BOOL rbr_bLocate = FALSE;  // open at the initial file
};

// Runs a browse request; TRUE with the chosen paths appended when confirmed.
typedef BOOL (*ResourceBrowseRunner)(const ResourceBrowseRequest &rbr, CStaticStackArray<CString> &astrChosen);

class CMetaResourceControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()

  CMetaResourceControl(void);

  BOOL HandleMessage(IDENT idMessage) override;
  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
  void GetStyleIdent(IDENT &idOut) override;
  void BuildStyle(IDENT idControlType) override;
  void OnDataChanged(void) override;
  BOOL ReadValue(void) override;
  BOOL OnDropData(void) override;
  BOOL OnCreateInfoTip(void) override;

  // ResourceControlFlags from the member flags of every edited object.
  ULONG GetResourceFlags(void);
  // The distinct resources referenced, in the order first met.
  void GetReferencedResources(CStaticStackArray<CResource *> &apres);
  // The smart pointer's declared target class; null when the common value
  // type is not a smart pointer.
  CDataType *GetDeclaredTargetClass(void);
  CDataType *GetCommonTargetClass(void);

  void Create(const CString &strClass);
  void Clear(void);
  void Share(void);
  void Unshare(void);
  // iObject -1: every edited object.
  void AssignByPath(const CString &strFileName, const CString &strName, INDEX iObject);
  void Browse(BOOL bLocate);
  void Save(BOOL bSaveAs);

  ResourceBrowseRequest MakeBrowseRequest(BOOL bLocate);
  void OnBrowseAnswer(const CStaticStackArray<CString> &astrChosen);
  ResourceBrowseRequest MakeSaveAsRequest(CResource *pres);
  // FALSE when the object was left as it was.
  BOOL OnSaveAsAnswer(INDEX iObject, CResource *pres, const CString &strChosen);

  void FillStandardMenu(IMenuNode *pmn);
  void FillNewMenu(IMenuNode *pmn);
  void FillCustomMenu(IMenuNode *pmn);
  void FillRecentMenu(IMenuNode *pmn);
};

// A resource is shared when its file keeps it under an ID, so that other
// files can refer to it; one that is only the target of its reference is not.
BOOL guiIsSharedResource(const CResource *pres);
// The current preferences, or null while the GUI has none.
CMetaResourceControlPreferences *guiGetMetaResourcePreferences(void);
// TRUE when the name matches a forbidden pattern of the preferences.
BOOL guiIsForbiddenResourceFile(const char *strFileName);
// The runner the control uses (the resource file browser by default); null
// puts the default back.
void guiSetResourceBrowseRunner(ResourceBrowseRunner pfRunner);

// The single resource path that a drag payload carries: a container with
// one entry, a non-null CString; empty otherwise.
CString guiGetDroppedResourcePath(const CMetaPointer &mpPayload);
// The control's three menus, attached once as its style is built.
void guiAddMetaResourceMenus(CMetaResourceControl *pmrc);
void guiSpawnMetaResourceStandardMenu(CMetaResourceControl *pmrc);

// A new CMetaResourceControl.
CGuiNode *guiNewMetaResourceControl(void);
// What the class registers once per control type (preferences, info tip).
void guiSetupMetaResourceControl(IDENT idControlType);
