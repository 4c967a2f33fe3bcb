#pragma once
// The active nodes dialog: for every activation group that has an active
// node, the group, the node's identifier and a handle to it, shown through
// a metadata view. A snapshot taken when the dialog opens. GUI thread only.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/handles/typed_handle.h"
#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/dialogs/common/dialog.h"

class CActiveNodeDbg {
public:
  IDENT m_idGroup;
  IDENT m_idNodeID;  // empty when the node has none
  Handle<CGuiNode> m_hgnNode;
};

template <> struct ContainerElementType<CActiveNodeDbg> {
  static CDataType *Get(void) { return md_pdtTypeOf<CActiveNodeDbg>; }
};

class CActiveNodesDialog : public CDialog {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CActiveNodeDbg> m_aandActiveList;
  CDataPathObjectList m_dprSelf;

  CActiveNodesDialog(void);
  ~CActiveNodesDialog(void) override;
  BOOL BuildContents(void) override;
};

// The command callback: a new dialog, run modally. Answers TRUE.
ULONG guiShowActiveNodes(void *pvContext);
