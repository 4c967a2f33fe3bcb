/*
 * Takes a snapshot of the active node of each activation group and shows it in a metadata tree.
 * BuildContents fills the list while the host is being built, then binds the tree to a path root
 * whose object is the dialog itself. The tree therefore reads the list through the type
 * declarations at the end, which also attach the text for one entry.
 */
#include "gui/dialogs/debugger/active_nodes_dialog.h"

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_operations.h"
#include "core/objects/ptr.h"
#include "gui/augments/activation/activation_requests.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/nodes/gui_node.h"
#include "gui/core/nodes/layout_helpers.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/dialogs/common/tool_dialogs.h"

namespace {
// Gives an entry's one-line text, the group and then the node in brackets: group A with node B
// reads "A [B]". A null entry gives an empty string.
CString DescribeActiveNode(CDataType *, void *pv) {
  if (pv == nullptr) return CString();
  const CActiveNodeDbg &and_ = *static_cast<const CActiveNodeDbg *>(pv);
  return strPrintF("%1 [%2]", and_.m_idGroup.GetText(), and_.m_idNodeID.GetText());
}
}  // namespace

CActiveNodesDialog::CActiveNodesDialog(void) {
  m_aandActiveList.SetGrowStep(16);
  m_dprSelf.dpol_pdtElement = mdGetType<CActiveNodesDialog>();
  m_dprSelf.AddObject(this);
}

CActiveNodesDialog::~CActiveNodesDialog(void) {}

BOOL CActiveNodesDialog::BuildContents(void) {
  CStaticStackArray<IDENT> aidGroups;
  guiListActivationGroups(aidGroups);
  for (INDEX i = 0; i < aidGroups.Count(); i++) {
    CGuiNode *pgn = guiGetActiveNodeInGroup(aidGroups[i]);
    // A group without an active node adds no entry, so the list can be shorter than the group
    // list.
    if (pgn == nullptr) continue;
    CActiveNodeDbg &and_ = m_aandActiveList.Push();
    and_.m_idGroup = aidGroups[i];
    and_.m_idNodeID = guiGetNodeIdentifier(pgn);
    and_.m_hgnNode = pgn;
  }
  CBaseControl *pbcMeta = CreateNode(Id("Control.MetaTree"), {5, 5, guiFarEdgeCode(5), guiFarEdgeCode(5)}, IDENT());
  if (CODEGUARD_FAILS(pbcMeta != nullptr)) return FALSE;
  // Bound only after the list is filled, so the tree starts from the complete snapshot.
  guiBindControlToObject(pbcMeta, &m_dprSelf);
  return TRUE;
}

ULONG guiShowActiveNodes(void *) {
  Ptr<CActiveNodesDialog> pand(new (mdGetType<CActiveNodesDialog>()) CActiveNodesDialog);
  // Without a host there is nothing to run modally; the command still answers TRUE.
  if (!guiHostToolDialog(pand.Get(), 640, 480, "Active nodes", Id("Ident.ActiveNodesDebugDialog"))) return TRUE;
  pand->DoModal();
  return TRUE;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CActiveNodeDbg, 1)
    MD_MEMBER(IDENT, m_idGroup, 1, 0)
    MD_MEMBER(IDENT, m_idNodeID, 2, 0)
    MD_MEMBER(Handle<CGuiNode>, m_hgnNode, 3, 0)
    MD_OPERATION(MDF_DESCRIBE, &DescribeActiveNode)
  MD_END_CLASS()
  MD_CLASS(CActiveNodesDialog, CDialog, 1)
    MD_MEMBER(CStaticStackArray<CActiveNodeDbg>, m_aandActiveList, 1, 0)
  MD_END_CLASS()
}
