#pragma once
// The stock viewer: every loaded resource file with its resources, and one
// tab per recorded stock state with the files loaded since that state. The
// viewer holds a reference to every resource it lists, so they stay loaded
// while it is open; it is modeless and goes with its window. GUI thread only.

#include "core/containers/dynamic_container.h"
#include "core/containers/element_type.h"
#include "core/objects/ptr.h"
#include "core/resources/resource.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/dialogs/common/dialog.h"

class CBaseControl;
class CResourceFile;
class ITabControl;

// A plain record: allocate with guiNewRecord, free with guiDeleteRecord.
class CStockResource {
public:
  Ptr<CResource> sr_mResource;
};

template <> struct ContainerElementType<CStockResource> {
  static CDataType *Get(void) { return md_pdtTypeOf<CStockResource>; }
};

class CStockViewerDlg : public CDialog {
public:
  MD_DECLARE_TYPE()
  CBaseControl *m_pmtResource = nullptr;
  CDataPathObjectList m_dprResource;
  CDynamicContainer<CStockResource> m_crhResources;  // owned

  CStockViewerDlg(void);
  ~CStockViewerDlg(void) override;
  BOOL BuildContents(void) override;
  // The host ended: the service's handle lets go.
  BOOL OnTerminate(void) override;
  // A tab's focus moved: the metadata view shows the focused resource.
  ULONG OnResourceFocused(CGuiObject *pgo);

private:
  void AddStateTab(ITabControl *ptc, const char *strCaption, const CStaticStackArray<CString> *pastrState);
};

// The recorded states, oldest first.
INDEX guiGetStockStateCount(void);
// The open viewer, or null.
CStockViewerDlg *guiGetStockViewer(void);

// Command callbacks; each answers TRUE.
ULONG guiRecordStockState(void *pvContext);
ULONG guiToggleStockViewer(void *pvContext);
