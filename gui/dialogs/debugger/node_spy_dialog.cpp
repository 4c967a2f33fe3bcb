/*
 * Walks the GUI node tree once, lays it out as a tree grid and shows metadata of the focused row's
 * object below it. guiSpyAddNode recurses from the start node, adding rows and raising shared
 * counters, which BuildContents resets before the walk and prints after it. Rows and object lists
 * carry weak handles, not pointers. Focusing a row turns its handle back into an object, if there
 * still is one, and puts that in the selection list the metadata control is bound to.
 */
#include "gui/dialogs/debugger/node_spy_dialog.h"

#include <cstdint>

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/handles/handles.h"
#include "core/log/console.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/declare.h"
#include "core/objects/ptr.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/activation/hover_augment.h"
#include "gui/augments/layout/splitter_node.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/lists/tab_control.h"
#include "gui/controls/lists/tree_grid_control.h"
#include "gui/controls/lists/tree_grid_node.h"
#include "gui/core/nodes/gui_augment.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/gui_node.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/layout_helpers.h"
#include "gui/core/nodes/node_coords.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/dialogs/common/tool_dialogs.h"

namespace {
const char *const COLUMN = "TreeColumn.NodeName";

// One record for the whole program; it keeps its values after the dialog has closed, so they can
// still be read through guiGetGNodeSpyCounters.
GNodeSpyCounters &Counters(void) {
  static GNodeSpyCounters gsc;
  return gsc;
}

const char *TypeName(const CObject *pobj) {
  const CDataType *pdt = pobj->mdGetDataType();
  return pdt != nullptr ? pdt->GetName().GetText() : "";
}

// Group and event rows pass a null object, since they stand for none. The result is null when the
// grid gives no row.
CTreeGridNode *AddRow(CBaseControl *pbcGrid, CTreeGridNode *ptgnParent, BOOL bExpandable, const CString &strText,
                      CObject *pobj) {
  CTreeGridNode *ptgn = guiAddTreeGridNode(pbcGrid, ptgnParent, bExpandable, FALSE, TRUE, IDENT());
  if (ptgn == nullptr) return nullptr;
  guiSetTreeGridNodeText(pbcGrid, ptgn, Id(COLUMN), strText.Text());
  // The row keeps the object's weak handle: idle work goes on under the
  // spy's modal run and may delete what a row names.
  ptgn->tgn_pvReserved = reinterpret_cast<void *>(uintptr_t(hdlPointerToHandle(pobj)));
  return ptgn;
}

// Undoes the widening done in AddRow and AddSpied. The value is a handle number stored in a
// pointer-sized slot and must never be dereferenced.
ULONG HandleOf(const void *pv) { return ULONG(reinterpret_cast<uintptr_t>(pv)); }

// Parts that are empty are left out. A node of type CGuiNode with the caption OK, no identifier
// and only its own hidden flag set reads "CGuiNode - [Caption: 'OK'] - [Hidden]".
CString NodeText(CGuiNode *pgn) {
  CString str = TypeName(pgn);
  ICaptionAugment *pca = guiGetCaptionAugment(pgn);
  if (pca != nullptr) {
    const CString strCaption = ICaptionAugment::GetText(pca);
    if (strCaption.Length() > 0) str += strPrintF(" - [Caption: '%1']", strCaption);
  }
  const IDENT idNode = guiGetNodeIdentifier(pgn);
  if (idNode.GetText()[0] != 0) str += strPrintF(" - [Ident: '%1']", idNode.GetText());
  const BOOL bHidden = guiIsNodeHiddenSelf(pgn);
  const BOOL bHiddenBP = guiIsNodeHiddenByParent(pgn);
  if (bHidden && bHiddenBP) {
    str += " - [Hidden && HiddenBP]";
  } else if (bHidden) {
    str += " - [Hidden]";
  } else if (bHiddenBP) {
    str += " - [HiddenBP]";
  }
  return str;
}

// Runs in step with KINDS: the same index picks the text and the event list. A new kind needs an
// entry in both, and the size 4 in guiSpyAddNode raised in the array and both loops.
const char *const KIND_TEXTS[] = {"[Simple] (%1)", "[Paint] (%1)", "[Mouse] (%1)", "[Keyboard] (%1)"};
const GuiEventList KINDS[] = {GEL_SIMPLE, GEL_PAINT, GEL_MOUSE, GEL_KEYBOARD};
}  // namespace

// The handle is resolved anew on each call, so an object deleted since the last one yields an
// empty pointer, as does an index out of range.
CMetaPointer CSpyObjectList::GetObject(INDEX iObject) const {
  if (iObject < 0 || iObject >= dpol_apvObjects.Count()) return CMetaPointer();
  CObject *pobj = static_cast<CObject *>(hdlHandleToPointer(HandleOf(dpol_apvObjects[iObject])));
  if (pobj == nullptr) return CMetaPointer();
  return CMetaPointer(pobj->mdGetDataType(), pobj);
}

// The base list stores plain pointers, so the handle travels as one. Entries make sense only when
// read through GetObject.
void CSpyObjectList::AddSpied(CObject *pobj) {
  AddObject(reinterpret_cast<void *>(uintptr_t(hdlPointerToHandle(pobj))));
}

CGNodeSpyDialog::~CGNodeSpyDialog(void) {}

BOOL CGNodeSpyDialog::BuildContents(void) {
  CGuiNode *pgnHost = GetHostNode();
  if (CODEGUARD_FAILS(pgnHost != nullptr)) return FALSE;
  CGuiNode *pgnRoot = guiGetRootNode();
  if (pgnRoot != nullptr) m_dprRootNode.AddSpied(pgnRoot);
  ITabControl *ptc = guiCreateTabControl(
      pgnHost, CGNodeRect(CGNCFixed(0), CGNCFixed(0), CGNCGlued(0), CGNCGlued(0)), IDENT(), FALSE);
  if (CODEGUARD_FAILS(ptc != nullptr)) return FALSE;
  IGuiNode *pgniArranged = ITabControl::AddTab(ptc, "Arranged", Id("Control.Holder"), IDENT(), FALSE, nullptr, 0);
  CGuiNode *pgnPage = guiGetNode(pgniArranged);
  if (CODEGUARD_FAILS(pgnPage != nullptr)) return FALSE;
  ISplitterNode *psn = guiCreateSplitterNode(pgnPage, 0.7f, GND_VERTICAL, Id("Ident.GNodeSpySplitter"));
  CGuiNode *pgnSplitter = guiGetNode(psn);
  if (CODEGUARD_FAILS(pgnSplitter != nullptr)) return FALSE;
  ISplitterNode::RestoreRatio(psn);

  // The grid ends at the splitter's top edge and the metadata view starts at its bottom edge, so
  // both follow when it moves. OnNodeFocused finds the two controls again by the identifiers given
  // here.
  CBaseControl *pbcGrid =
      guiNewDialogControl("Control.TreeGrid", pgnPage,
                          CGNodeRect(CGNCFixed(0), CGNCFixed(0), CGNCGlued(0), CGNCTarget(pgnSplitter, GNS_TOP, 0)),
                          Id("Ident.ExistingNodeList"));
  CBaseControl *pbcMeta =
      guiNewDialogControl("Control.MetaTree", pgnPage,
                          CGNodeRect(CGNCFixed(0), CGNCTarget(pgnSplitter, GNS_BOTTOM, 0), CGNCGlued(0), CGNCGlued(0)),
                          Id("Ident.SelectedNodeMetaInfo"));
  if (CODEGUARD_FAILS(pbcGrid != nullptr && pbcMeta != nullptr)) return FALSE;
  guiAddTreeGridColumn(pbcGrid, "Node", IDENT(), 1.0f, Id(COLUMN));
  CreateSimpleEvent(pbcGrid, Id("Focus changed event"), static_cast<DialogEventCallback>(&CGNodeSpyDialog::OnNodeFocused));
  // Bound once, while the list is still empty; later focus changes swap the list's contents and
  // leave the binding alone.
  guiBindControlToObject(pbcMeta, &m_dprSelection);

  // guiSpyAddNode only ever adds to the counters, so without this reset a second spy would include
  // the first one's numbers.
  Counters() = GNodeSpyCounters();
  // With the hovered-node preview on, the snapshot covers just the hovered node and what is below
  // it.
  CGuiNode *pgnStart = guiIsHoveredNodePreviewOn() ? guiGetHoveredNode() : pgnRoot;
  // The spy's own host is left out, so the dialog does not list itself. If the host is the start
  // node, the grid stays empty and the counters stay zero.
  if (pgnStart != nullptr && pgnStart != pgnHost) guiSpyAddNode(pbcGrid, nullptr, pgnStart, pgnHost);
  const GNodeSpyCounters &gsc = Counters();
  conInfo("Collected data:%1 Nodes (Visible:%2, Hidden:%3), %4 Augments, %5 ICEs\n", gsc.gsc_ctVisible + gsc.gsc_ctHidden,
          gsc.gsc_ctVisible, gsc.gsc_ctHidden, gsc.gsc_ctAugments, gsc.gsc_ctSubscriptions);

  IGuiNode *pgniAll = ITabControl::AddTab(ptc, "AllMeta", Id("Control.Holder"), IDENT(), FALSE, nullptr, 0);
  CBaseControl *pbcAll =
      guiNewDialogControl("Control.MetaTree", guiGetNode(pgniAll),
                          CGNodeRect(CGNCFixed(0), CGNCFixed(0), CGNCGlued(0), CGNCGlued(0)), IDENT());
  // The second tab is optional: without this control the dialog still opens.
  if (pbcAll != nullptr) guiBindControlToObject(pbcAll, &m_dprRootNode);
  ITabControl::ActivateTab(ptc, pgniArranged);
  return TRUE;
}

ULONG CGNodeSpyDialog::OnNodeFocused(CGuiObject *) {
  // Cleared first, so that each early return below leaves the metadata view with nothing selected.
  m_dprSelection.RemoveAll();
  CGuiNode *pgnHost = GetHostNode();
  if (pgnHost == nullptr) return TRUE;
  CBaseControl *pbcGrid = guiFindControl(pgnHost, Id("Ident.ExistingNodeList"), GFC_RECURSIVE | GFC_INCLUDE_HIDDEN);
  CBaseControl *pbcMeta = guiFindControl(pgnHost, Id("Ident.SelectedNodeMetaInfo"), GFC_RECURSIVE | GFC_INCLUDE_HIDDEN);
  if (pbcGrid == nullptr || pbcMeta == nullptr) return TRUE;
  CTreeGridNode *ptgn = guiGetTreeGridFocus(pbcGrid);
  if (ptgn == nullptr) return TRUE;
  // A row whose object went shows nothing.
  CObject *pobj = static_cast<CObject *>(hdlHandleToPointer(HandleOf(ptgn->tgn_pvReserved)));
  if (pobj != nullptr) m_dprSelection.AddSpied(pobj);
  return TRUE;
}

const GNodeSpyCounters &guiGetGNodeSpyCounters(void) { return Counters(); }

// Works depth first. Children, augments and subscriptions are gathered before the row is made,
// because the row must be told at creation whether it can expand. The excluded node is dropped
// together with its subtree and is not counted.
void guiSpyAddNode(CBaseControl *pbcGrid, CTreeGridNode *ptgnParent, CGuiNode *pgn, CGuiNode *pgnExcluded) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  CStaticStackArray<CGuiNode *> apgnAll, apgnVisible, apgnHidden;
  guiGetChildren(pgn, apgnAll);
  // Children are grouped by their own hidden flag alone, while the counters below also look at the
  // parent. A child hidden only by its parent is therefore listed under "[Children]" but counted
  // in gsc_ctHidden.
  for (INDEX i = 0; i < apgnAll.Count(); i++) {
    if (apgnAll[i] == pgnExcluded) continue;
    (guiIsNodeHiddenSelf(apgnAll[i]) ? apgnHidden : apgnVisible).Push(apgnAll[i]);
  }
  CStaticStackArray<CGuiObjectAugment *> apgoa;
  guiCollectAugments(pgn, apgoa);
  CICEHolder *piceh = guiGetObjectEventHolder(pgn);
  CStaticStackArray<IDENT> aaidEvents[4];
  INDEX ctSubscriptions = 0;
  for (INDEX iKind = 0; iKind < 4; iKind++) {
    if (piceh != nullptr) guiListSubscribedEvents(piceh, KINDS[iKind], aaidEvents[iKind]);
    ctSubscriptions += aaidEvents[iKind].Count();
  }

  GNodeSpyCounters &gsc = Counters();
  if (guiIsNodeHiddenSelf(pgn) || guiIsNodeHiddenByParent(pgn)) {
    gsc.gsc_ctHidden++;
  } else {
    gsc.gsc_ctVisible++;
  }
  gsc.gsc_ctAugments += apgoa.Count();
  gsc.gsc_ctSubscriptions += ctSubscriptions;

  const BOOL bExpandable = apgnVisible.Count() + apgnHidden.Count() + apgoa.Count() + ctSubscriptions > 0;
  CTreeGridNode *ptgn = AddRow(pbcGrid, ptgnParent, bExpandable, NodeText(pgn), pgn);
  // Without a row there is nothing to hang the subtree on, so it is skipped; the node itself is
  // already counted.
  if (ptgn == nullptr) return;
  const struct {
    CStaticStackArray<CGuiNode *> *papgn;
    const char *strGroup;
  } agroups[] = {{&apgnVisible, "[Children] (%1)"}, {&apgnHidden, "[Children - hidden] (%1)"}};
  // Visible children come before hidden ones, and an empty group gets no row. Three visible
  // children give "[Children] (3)" with three node rows below it.
  for (const auto &g : agroups) {
    if (g.papgn->Count() == 0) continue;
    CTreeGridNode *ptgnGroup = AddRow(pbcGrid, ptgn, TRUE, strPrintF(g.strGroup, g.papgn->Count()), nullptr);
    for (INDEX i = 0; i < g.papgn->Count(); i++) guiSpyAddNode(pbcGrid, ptgnGroup, (*g.papgn)[i], pgnExcluded);
  }
  if (apgoa.Count() > 0) {
    CTreeGridNode *ptgnGroup = AddRow(pbcGrid, ptgn, TRUE, strPrintF("[Augments] (%1)", apgoa.Count()), nullptr);
    // Augment rows carry their object, so focusing one shows its metadata, as it does for a node.
    for (INDEX i = 0; i < apgoa.Count(); i++) {
      AddRow(pbcGrid, ptgnGroup, FALSE,
             strPrintF("%1 - [%2]", TypeName(apgoa[i]), apgoa[i]->goa_idIdentifier.GetText()), apgoa[i]);
    }
  }
  // Past this point piceh is not null, since subscriptions are counted only when there is a
  // holder.
  if (ctSubscriptions == 0) return;
  CTreeGridNode *ptgnIce = AddRow(pbcGrid, ptgn, TRUE, strPrintF("[ICE] (%1)", ctSubscriptions), nullptr);
  for (INDEX iKind = 0; iKind < 4; iKind++) {
    const CStaticStackArray<IDENT> &aid = aaidEvents[iKind];
    if (aid.Count() == 0) continue;
    CTreeGridNode *ptgnKind = AddRow(pbcGrid, ptgnIce, TRUE, strPrintF(KIND_TEXTS[iKind], aid.Count()), nullptr);
    for (INDEX i = 0; i < aid.Count(); i++) {
      CString str = aid[i].GetText();
      // The description is asked for by position, so i must still match the order in which
      // guiListSubscribedEvents filled the list.
      const CString strDesc = guiGetEventDescription(piceh, KINDS[iKind], i);
      if (strDesc.Length() > 0) str += strPrintF(" - [%1]", strDesc);
      AddRow(pbcGrid, ptgnKind, FALSE, str, nullptr);
    }
  }
}

ULONG guiOpenGNodeSpy(void *) {
  // The Ptr holds the dialog through the modal run and lets go on return, also when hosting fails.
  Ptr<CGNodeSpyDialog> pgsd(new (mdGetType<CGNodeSpyDialog>()) CGNodeSpyDialog);
  if (!guiHostToolDialog(pgsd.Get(), 800, 600, "GNode spy", Id("Ident.GNodeSpy"))) return TRUE;
  pgsd->DoModal();
  return TRUE;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CGNodeSpyDialog, CDialog, 1)
  MD_END_CLASS()
}
