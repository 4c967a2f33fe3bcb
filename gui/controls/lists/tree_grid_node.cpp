// The tree grid's nodes and cells, and the node operations of the control:
// adding, deleting, expanding and collapsing, selection, the visible order,
// finding text and keeping the view across a rebuild.

#include "gui/controls/lists/tree_grid_node.h"

#include "core/errors/code_guard.h"
#include "core/ident/ident_text.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/text/search.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/layout/column_bar.h"
#include "gui/controls/lists/tree_grid_control.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/type_registry.h"

namespace {
// Passed along with both event subscriptions that SetControl makes for a hosted control.
const char *const DESC = "Desc.TreeGridControl";

// Run from the destructors of the control and check values. A null control, such as one whose
// creation failed, is reported and skipped. A control that is already terminated is left alone,
// since as a child node of the tree grid it can have ended before its cell does.
void TerminateHosted(CBaseControl *pbc) {
  if (CODEGUARD_FAILS(pbc != nullptr)) return;
  if (!guiIsNodeTerminated(pbc)) guiTerminateNode(pbc);
}

IBaseControl *HandleOf(CBaseControl *pbc) { return static_cast<IBaseControl *>(guiGetObjectInterface(pbc)); }

// The hosted control was activated: its row becomes the focused one.
ULONG OnHostedActivated(void *pvNode, CGuiObject *) {
  CTreeGridNode *ptgn = static_cast<CTreeGridNode *>(pvNode);
  // Only the focus moves here; the selection stays as it was. A node without an owner has no tree
  // to tell.
  if (ptgn->tgn_ptgcOwner != nullptr) ptgn->tgn_ptgcOwner->SetFocusedNode(ptgn);
  return 0;
}

// Input in the hosted control was cancelled: the tree takes the input back.
ULONG OnHostedInputCanceled(void *pvNode, CGuiObject *) {
  CTreeGridNode *ptgn = static_cast<CTreeGridNode *>(pvNode);
  if (ptgn->tgn_ptgcOwner == nullptr) return 0;
  IActivationAugment *paa = guiGetActivationAugment(ptgn->tgn_ptgcOwner);
  if (paa != nullptr) IActivationAugment::RequestActivation(paa, IDENT());
  return 0;
}

// TRUE when at least one text cell of the row contains the text. Empty, control and check cells
// are passed over, so a caption inside a hosted control is not found.
BOOL NodeHasText(CTreeGridNode *ptgn, const char *strText) {
  for (INDEX i = 0; i < ptgn->tgc_atgvValues.Count(); i++) {
    const ITreeGridValue *ptgv = ptgn->tgc_atgvValues[i].tgv_ptgvValue;
    if (ptgv == nullptr || ptgv->tgv_tgvtValueType != TGVT_TEXT) continue;
    // The result is a position, so a match at the very start is 0 and has to count as found.
    if (strFindSubstring(static_cast<const CTreeGridTextValue *>(ptgv)->tgtv_strText.Text(), strText) >= 0) return TRUE;
  }
  return FALSE;
}

BOOL Contains(const CStaticStackArray<IDENT> &aid, IDENT id) {
  for (INDEX i = 0; i < aid.Count(); i++) {
    if (aid[i] == id) return TRUE;
  }
  return FALSE;
}
}  // namespace

CTreeGridControlValue::~CTreeGridControlValue(void) { TerminateHosted(tgcv_pbcControl); }

CTreeGridCheckValue::~CTreeGridCheckValue(void) { TerminateHosted(tgcv_pbcCheck); }

// Takes over the value of the other holder and deletes its own. The source is set to null because
// both destructors would otherwise delete the same object. Without the self test, Replace would
// delete the value that this holder goes on to lose.
CTreeGridValue &CTreeGridValue::operator=(CTreeGridValue &&tgv) noexcept {
  if (this != &tgv) {
    Replace(tgv.tgv_ptgvValue);
    tgv.tgv_ptgvValue = nullptr;
  }
  return *this;
}

CTreeGridValue::~CTreeGridValue(void) { Replace(nullptr); }

// The new value is in place before the old one is deleted, because deleting a control or check
// value terminates its hosted control, and code run by that must not reach the dying value through
// the cell. Passing the value already held would delete it while the cell still points at it; null
// just empties the cell.
void CTreeGridValue::Replace(ITreeGridValue *ptgv) {
  ITreeGridValue *ptgvOld = tgv_ptgvValue;
  tgv_ptgvValue = ptgv;
  if (ptgvOld != nullptr) memDeleteObject(ptgvOld);
}

void CTreeGridControlPreferences::SetDefaults(void) { tgcp_bAutoExpandMembers = TRUE; }

CTreeGridControlPreferences *guiGetTreeGridControlPreferences(void) {
  return CPreferencePointer<CTreeGridControlPreferences>::Get();
}

void guiRegisterTreeGridPreferences(void) {
  CPreferencePointer<CTreeGridControlPreferences>::Register(Id("Gui/Controls/TreeGridControl"), "DovuvaDUZ");
}

// With 2 cells and 4 columns, Cell(2) grows the array to 4, fills cells 2 and 3 with empty values
// and returns cell 2; Cell(4) returns null. The array never shrinks here, so an index below its
// count is served without asking the owner. The pointer leads into the array, so don't keep it
// across a later growth.
CTreeGridValue *CTreeGridNode::Cell(INDEX iColumn) {
  if (iColumn < 0) return nullptr;
  if (iColumn >= tgc_atgvValues.Count()) {
    // A column added after the node: its cells follow the column bar.
    const INDEX ctColumns = tgn_ptgcOwner != nullptr ? tgn_ptgcOwner->GetColumnCount() : 0;
    // Also the way out for a node without an owner and for a tree without a column bar, where the
    // column count is 0.
    if (iColumn >= ctColumns) return nullptr;
    const INDEX ctOld = tgc_atgvValues.Count();
    tgc_atgvValues.Resize(ctColumns);
    for (INDEX i = ctOld; i < ctColumns; i++) {
      ITreeGridValue *ptgv = new (mdGetType<ITreeGridValue>()) ITreeGridValue;
      ptgv->tgv_ptgnNode = this;
      tgc_atgvValues[i].Replace(ptgv);
    }
  }
  return &tgc_atgvValues[iColumn];
}

// Any column index Cell rejects is reported and nothing changes. A null text is stored as an empty
// one, both in an existing text value and in a new one.
void CTreeGridNode::SetText(INDEX iColumn, const char *strText, IDENT idIcon) {
  CTreeGridValue *pcell = Cell(iColumn);
  if (CODEGUARD_FAILS(pcell != nullptr)) return;
  ITreeGridValue *ptgv = pcell->tgv_ptgvValue;
  if (ptgv != nullptr && ptgv->tgv_tgvtValueType == TGVT_TEXT) {
    // The value object itself stays, and with it the positions that layout has set; idIcon is
    // ignored on this path.
    static_cast<CTreeGridTextValue *>(ptgv)->tgtv_strText = strText != nullptr ? strText : "";
    return;
  }
  CTreeGridTextValue *ptgtv = new (mdGetType<CTreeGridTextValue>()) CTreeGridTextValue;
  ptgtv->tgv_ptgnNode = this;
  ptgtv->tgtv_strText = strText != nullptr ? strText : "";
  ptgtv->tgtv_idIcon = idIcon;
  // This deletes the former value, so a control or check box hosted in the cell is terminated by
  // it.
  pcell->Replace(ptgtv);
}

// Not const, because Cell may first grow the row. A cell created that way is empty, not text, so
// reading it ends in the report and "".
CString CTreeGridNode::GetText(INDEX iColumn) {
  CTreeGridValue *pcell = Cell(iColumn);
  const ITreeGridValue *ptgv = pcell != nullptr ? pcell->tgv_ptgvValue : nullptr;
  if (CODEGUARD_FAILS(ptgv != nullptr && ptgv->tgv_tgvtValueType == TGVT_TEXT)) return "";
  return static_cast<const CTreeGridTextValue *>(ptgv)->tgtv_strText;
}

// The old value is dropped first, so its hosted control is terminated before the new one is
// created. The new value then enters the cell before the control exists, and CollectControls skips
// it while its pointer is null. If the creation fails, the result is null and the cell remains a
// control cell without a control.
CBaseControl *CTreeGridNode::SetControl(CGuiNode *pgnParent, INDEX iColumn, IDENT idStyle) {
  CTreeGridValue *pcell = Cell(iColumn);
  if (CODEGUARD_FAILS(pcell != nullptr)) return nullptr;
  pcell->Replace(nullptr);
  CTreeGridControlValue *ptgcv = new (mdGetType<CTreeGridControlValue>()) CTreeGridControlValue;
  ptgcv->tgv_ptgnNode = this;
  pcell->Replace(ptgcv);
  CBaseControl *pbc =
      guiAsControl(guiCreateControlImpl(pgnParent, idStyle, CGNodeRect::FromFixed(0, 0, 10, 10), IDENT()));
  if (CODEGUARD_FAILS(pbc != nullptr)) return nullptr;
  ptgcv->tgcv_pbcControl = pbc;
  // The node is the context of both handlers, which cast it straight back to CTreeGridNode, so the
  // pointer given here must be of exactly that type.
  guiSubscribeEvent(pbc, Id("Event.Activate"), this, &OnHostedActivated, DESC);
  guiSubscribeEvent(pbc, Id("Message.InputCanceled"), this, &OnHostedInputCanceled, DESC);
  // A resident node can stand under a collapsed parent, as CollapseNode keeps it. Its new control
  // would otherwise show without a visible row. Roots have no parent and are not hidden.
  if (IsResident() && tgn_ptgnParent != nullptr && !tgn_ptgnParent->IsExpanded()) guiHideNode(pbc);
  // SelectNode reaches just the controls that exist when it runs, so a control created in an
  // already selected row has to join the selection group here.
  if (tgn_ulFlags & TGNF_SELECTED) IBaseControl::SelectInGroup(HandleOf(pbc), Id("SelectionGroup.SelectedControl"));
  return pbc;
}

// Appends to the array without clearing it, and leaves out cells whose control pointer is null.
void CTreeGridNode::CollectControls(CStaticStackArray<CBaseControl *> &apbcOut) {
  for (INDEX i = 0; i < tgc_atgvValues.Count(); i++) {
    ITreeGridValue *ptgv = tgc_atgvValues[i].tgv_ptgvValue;
    if (ptgv == nullptr) continue;
    CBaseControl *pbc = nullptr;
    // Selection, showing and hiding all get their controls from here, so a new value type that
    // hosts a control needs its own case or those three will miss it.
    switch (ptgv->tgv_tgvtValueType) {
      case TGVT_CONTROL: pbc = static_cast<CTreeGridControlValue *>(ptgv)->tgcv_pbcControl; break;
      case TGVT_CHECK: pbc = static_cast<CTreeGridCheckValue *>(ptgv)->tgcv_pbcCheck; break;
      case TGVT_NONE:
      case TGVT_TEXT: break;
    }
    if (pbc != nullptr) apbcOut.Push(pbc);
  }
}

void CTreeGridNode::ShowControls(void) {
  if (CODEGUARD_FAILS(IsResident())) return;
  CStaticStackArray<CBaseControl *> apbc;
  CollectControls(apbc);
  for (INDEX i = 0; i < apbc.Count(); i++) guiShowNode(apbc[i]);
}

void CTreeGridNode::HideControls(void) {
  if (CODEGUARD_FAILS(IsResident())) return;
  CStaticStackArray<CBaseControl *> apbc;
  CollectControls(apbc);
  for (INDEX i = 0; i < apbc.Count(); i++) guiHideNode(apbc[i]);
}

// Without a column bar the count is 0: new nodes then start with no cells, and Cell grows them
// once there are columns.
INDEX CTreeGridControl::GetColumnCount(void) {
  return tgc_pcbColumnBar != nullptr ? IColumnBar::GetItemCount(tgc_pcbColumnBar) : 0;
}

// The node goes to the end of its parent's children, or of the roots when the parent is null. The
// parent's flags are not touched, so adding a child neither expands it nor marks it expandable.
CTreeGridNode *CTreeGridControl::AddNode(CTreeGridNode *ptgnParent, BOOL bExpandable, BOOL bAutoExpand,
                                         BOOL bResident, IDENT idIdentifier) {
  CTreeGridNode *ptgn = new CTreeGridNode;
  (ptgnParent != nullptr ? ptgnParent->tgn_lhChildren : tgc_lhRoots).AddTail(ptgn->tgn_lnSibling);
  ptgn->tgn_ptgnParent = ptgnParent;
  ptgn->tgn_ptgcOwner = this;
  ptgn->tgn_idIdentifier = idIdentifier;
  if (bExpandable) ptgn->tgn_ulFlags |= TGNF_EXPANDABLE;
  if (bResident) ptgn->tgn_ulFlags |= TGNF_RESIDENT;
  if (bAutoExpand) ptgn->tgn_ulFlags |= TGNF_AUTOEXPAND;
  const INDEX ctColumns = GetColumnCount();
  // Asking for the last column creates the whole row at once: with 3 columns, Cell(2) grows the
  // array from 0 to 3. The owner must be set before this, as Cell takes the column count from it.
  if (ctColumns > 0) ptgn->Cell(ctColumns - 1);
  InvalidateSize();
  return ptgn;
}

// Works from the leaves up, so OnNodeDeleted runs for a child before its parent. Without bForce a
// resident node stays linked and keeps its cells, but loses its selection and focus, its controls
// are hidden, and its children go through the same treatment. Pointers to any other node of the
// subtree are dead afterwards.
void CTreeGridControl::DeleteNode(CTreeGridNode *ptgn, BOOL bForce) {
  if (CODEGUARD_FAILS(ptgn != nullptr)) return;
  for (CListNode *pln = ptgn->tgn_lhChildren.First(); pln->ln_pNext != nullptr;) {
    CTreeGridNode *ptgnChild = guiTreeGridNodeOfLink(pln);
    // The next link is read first, since the call below may free the child that holds it.
    pln = pln->ln_pNext;
    DeleteNode(ptgnChild, bForce);
  }
  // The selection list holds plain pointers, so the node must leave it before it is freed. It also
  // has to happen while the cells exist, because DeselectNode takes the hosted controls from them.
  if (ptgn->tgn_ulFlags & TGNF_SELECTED) DeselectNode(ptgn);
  // The focus is dropped without a focus event, unlike in SetFocusedNode.
  if (tgc_ptgnFocused == ptgn) tgc_ptgnFocused = nullptr;
  if (ptgn->IsResident() && !bForce) {
    ptgn->HideControls();
  } else {
    // Called while the node still has its cells and its place among its siblings; only its
    // children have been dealt with already.
    OnNodeDeleted(ptgn);
    ptgn->tgc_atgvValues.Clear();
    // Unlinked before the delete, or the neighbours in the list would point at freed memory.
    ptgn->tgn_lnSibling.UnlinkIfLinked();
    delete ptgn;
  }
  // Only the flag is set here, once for each node of the subtree; CollapseNode calls
  // InvalidateSize a single time after its loop.
  tgc_ulFlags |= TGF_INVALID_SIZE;
}

// Without bForce, resident roots remain in the list with their controls hidden. The saved next
// link stays valid because DeleteNode frees nothing outside the subtree it is given.
void CTreeGridControl::DeleteAllNodes(BOOL bForce) {
  for (CListNode *pln = tgc_lhRoots.First(); pln->ln_pNext != nullptr;) {
    CTreeGridNode *ptgn = guiTreeGridNodeOfLink(pln);
    pln = pln->ln_pNext;
    DeleteNode(ptgn, bForce);
  }
}

// The expanded flag is set before the children are built, because SetControl looks at it: a
// resident child given a control during the build would otherwise have it hidden.
void CTreeGridControl::ExpandNode(CTreeGridNode *ptgn) {
  if (CODEGUARD_FAILS(ptgn != nullptr)) return;
  ptgn->tgn_ulFlags |= TGNF_EXPANDED;
  if (ptgn->IsResident()) {
    for (CListNode *pln = ptgn->tgn_lhChildren.First(); pln->ln_pNext != nullptr; pln = pln->ln_pNext) {
      CTreeGridNode *ptgnChild = guiTreeGridNodeOfLink(pln);
      if (ptgnChild->IsResident()) ptgnChild->ShowControls();
    }
  }
  // Children may already be in place when this runs, since resident ones survive a collapse.
  BuildChildNodes(ptgn);
  const CTreeGridControlPreferences *ptgcp = guiGetTreeGridControlPreferences();
  // Missing preferences count as the preference being on. The control's own TGF_AUTO_EXPAND flag
  // is needed as well.
  const BOOL bPreference = ptgcp == nullptr || ptgcp->tgcp_bAutoExpandMembers;
  if ((tgc_ulFlags & TGF_AUTO_EXPAND) && bPreference) {
    // An only child opens without TGNF_AUTOEXPAND. Take A with the single child B, and B with the
    // single child C, both expandable: expanding A opens all three in one call. If A had two
    // children, only those flagged TGNF_AUTOEXPAND would open.
    const BOOL bSingle = ptgn->tgn_lhChildren.Count() == 1;
    for (CListNode *pln = ptgn->tgn_lhChildren.First(); pln->ln_pNext != nullptr;) {
      CTreeGridNode *ptgnChild = guiTreeGridNodeOfLink(pln);
      pln = pln->ln_pNext;
      // The last test keeps leaves from being marked as expanded.
      if ((bSingle || (ptgnChild->tgn_ulFlags & TGNF_AUTOEXPAND)) && ptgnChild->HasChildrenOrIsExpandable()) {
        ExpandNode(ptgnChild);
      }
    }
  }
  InvalidateSize();
}

// Expanded children are collapsed first, so resident descendants that survive come back collapsed
// at the next expansion. That loop can read the next link afterwards, as collapsing a child
// removes nodes below it but not the child itself.
void CTreeGridControl::CollapseNode(CTreeGridNode *ptgn) {
  if (CODEGUARD_FAILS(ptgn != nullptr)) return;
  for (CListNode *pln = ptgn->tgn_lhChildren.First(); pln->ln_pNext != nullptr; pln = pln->ln_pNext) {
    CTreeGridNode *ptgnChild = guiTreeGridNodeOfLink(pln);
    if (ptgnChild->IsExpanded()) CollapseNode(ptgnChild);
  }
  ptgn->tgn_ulFlags &= ~ULONG(TGNF_EXPANDED);
  for (CListNode *pln = ptgn->tgn_lhChildren.First(); pln->ln_pNext != nullptr;) {
    CTreeGridNode *ptgnChild = guiTreeGridNodeOfLink(pln);
    pln = pln->ln_pNext;
    // FALSE spares the resident children: they stay linked with hidden controls, while the others
    // are freed and have to be built again on expansion.
    DeleteNode(ptgnChild, FALSE);
  }
  InvalidateSize();
}

// With bCollapse set, the collapse has already removed the children that are not resident, so the
// loop below visits just the survivors. When expanding, it also visits the children that
// ExpandNode has just built, and so goes down through levels that did not exist before the call.
void CTreeGridControl::ExpandSubtree(CTreeGridNode *ptgn, BOOL bCollapse) {
  if (CODEGUARD_FAILS(ptgn != nullptr)) return;
  if (ptgn->HasChildrenOrIsExpandable()) {
    if (ptgn->IsExpanded()) {
      if (bCollapse) {
        CollapseNode(ptgn);
      } else {
        ExpandNode(ptgn);
      }
    } else if (!bCollapse) {
      ExpandNode(ptgn);
    }
  }
  for (CListNode *pln = ptgn->tgn_lhChildren.First(); pln->ln_pNext != nullptr;) {
    CTreeGridNode *ptgnChild = guiTreeGridNodeOfLink(pln);
    pln = pln->ln_pNext;
    ExpandSubtree(ptgnChild, bCollapse);
  }
}

// Adds to the selection without deselecting other nodes; a caller that wants a single selected row
// calls DeselectAll first.
void CTreeGridControl::SelectNode(CTreeGridNode *ptgn) {
  if (CODEGUARD_FAILS(ptgn != nullptr)) return;
  // Listed twice, a node would stay in the list after its deselection and
  // its deletion.
  if (ptgn->tgn_ulFlags & TGNF_SELECTED) return;
  // The flag and the list entry have to change together: IsNodeSelected reads the flag,
  // GetSelectedNodes the list.
  ptgn->tgn_ulFlags |= TGNF_SELECTED;
  tgc_atgnSelection.Add(ptgn);
  CStaticStackArray<CBaseControl *> apbc;
  ptgn->CollectControls(apbc);
  for (INDEX i = 0; i < apbc.Count(); i++) {
    IBaseControl::SelectInGroup(HandleOf(apbc[i]), Id("SelectionGroup.SelectedControl"));
  }
  OnNodeSelected(ptgn);
  guiFireEvent(this, Id("Selection changed event"));
  Invalidate();
}

// A node that is not selected is ignored without an event. Clearing the flag first makes a nested
// call for the same node return at once.
void CTreeGridControl::DeselectNode(CTreeGridNode *ptgn) {
  if (CODEGUARD_FAILS(ptgn != nullptr)) return;
  if (!(ptgn->tgn_ulFlags & TGNF_SELECTED)) return;
  ptgn->tgn_ulFlags &= ~ULONG(TGNF_SELECTED);
  // The ordered removal keeps the remaining nodes in the order in which they were selected.
  tgc_atgnSelection.RemoveOrdered(ptgn);
  CStaticStackArray<CBaseControl *> apbc;
  ptgn->CollectControls(apbc);
  for (INDEX i = 0; i < apbc.Count(); i++) {
    IBaseControl::DeselectInGroup(HandleOf(apbc[i]), Id("SelectionGroup.SelectedControl"));
  }
  OnNodeDeselected(ptgn);
  guiFireEvent(this, Id("Selection changed event"));
  Invalidate();
}

// The loop ends because each call removes one entry, which holds only while every listed node
// carries TGNF_SELECTED; DeselectNode would return early on one without it and the count would not
// drop.
void CTreeGridControl::DeselectAll(void) {
  while (tgc_atgnSelection.Count() > 0) DeselectNode(tgc_atgnSelection[tgc_atgnSelection.Count() - 1]);
  // Comes on top of the event for each node: three selected nodes give four events, and an empty
  // selection still gives one.
  guiFireEvent(this, Id("Selection changed event"));
}

// Appends the nodes in selection order. The focused node stands in when nothing is selected, so a
// result of one node does not prove that it is selected.
void CTreeGridControl::GetSelectedNodes(CStaticStackArray<CTreeGridNode *> &aptgnOut) {
  for (INDEX i = 0; i < tgc_atgnSelection.Count(); i++) aptgnOut.Push(tgc_atgnSelection[i]);
  if (tgc_atgnSelection.Count() == 0 && tgc_ptgnFocused != nullptr) aptgnOut.Push(tgc_ptgnFocused);
}

BOOL CTreeGridControl::IsNodeSelected(CTreeGridNode *ptgn) const {
  return ptgn != nullptr && (ptgn->tgn_ulFlags & TGNF_SELECTED) != 0;
}

// Null clears the focus. The event is fired even when the node was focused already.
void CTreeGridControl::SetFocusedNode(CTreeGridNode *ptgn) {
  tgc_ptgnFocused = ptgn;
  guiFireEvent(this, Id("Focus changed event"));
  Invalidate();
}

// The first sibling's previous link is the list's sentinel, which guiTreeGridNodeOfLink turns into
// null.
CTreeGridNode *CTreeGridControl::GetPrevSibling(CTreeGridNode *ptgn) {
  if (CODEGUARD_FAILS(ptgn != nullptr)) return nullptr;
  return guiTreeGridNodeOfLink(ptgn->tgn_lnSibling.ln_pPrev);
}

CTreeGridNode *CTreeGridControl::GetNextSibling(CTreeGridNode *ptgn) {
  if (CODEGUARD_FAILS(ptgn != nullptr)) return nullptr;
  return guiTreeGridNodeOfLink(ptgn->tgn_lnSibling.ln_pNext);
}

// Counts the siblings in front of the node, so the third child gives 2. The cost grows with the
// position.
INDEX CTreeGridControl::GetChildIndex(CTreeGridNode *ptgn) {
  if (CODEGUARD_FAILS(ptgn != nullptr)) return -1;
  INDEX i = 0;
  for (CTreeGridNode *ptgnPrev = GetPrevSibling(ptgn); ptgnPrev != nullptr; ptgnPrev = GetPrevSibling(ptgnPrev)) i++;
  return i;
}

// Null stands for the roots. Direct children only, whether or not the node is expanded, appended
// in list order.
void CTreeGridControl::CollectChildren(CTreeGridNode *ptgn, CStaticStackArray<CTreeGridNode *> &aptgnOut) {
  CListHead &lh = ptgn != nullptr ? ptgn->tgn_lhChildren : tgc_lhRoots;
  for (CListNode *pln = lh.First(); pln->ln_pNext != nullptr; pln = pln->ln_pNext) {
    aptgnOut.Push(guiTreeGridNodeOfLink(pln));
  }
}

// In an empty tree the first link is a sentinel, so the result is null.
CTreeGridNode *CTreeGridControl::GetFirstRootNode(void) { return guiTreeGridNodeOfLink(tgc_lhRoots.First()); }

// Let A be expanded with children A1 and A2, followed by root B. From A the next is A1; from A2
// there is no sibling, so the climb reaches A and returns B; from B it is null. The ancestors'
// expanded state is not checked, so the start must itself be visible.
CTreeGridNode *CTreeGridControl::GetNextVisibleNode(CTreeGridNode *ptgn) {
  if (ptgn == nullptr) return nullptr;
  if (ptgn->IsExpanded() && !ptgn->tgn_lhChildren.IsEmpty()) {
    return guiTreeGridNodeOfLink(ptgn->tgn_lhChildren.First());
  }
  for (CTreeGridNode *ptgnAt = ptgn; ptgnAt != nullptr; ptgnAt = ptgnAt->tgn_ptgnParent) {
    CTreeGridNode *ptgnNext = guiTreeGridNodeOfLink(ptgnAt->tgn_lnSibling.ln_pNext);
    if (ptgnNext != nullptr) return ptgnNext;
  }
  return nullptr;
}

namespace {
// Follows the last child down for as long as nodes are expanded and have children. Null goes in
// and comes out unchanged.
CTreeGridNode *LastVisibleOf(CTreeGridNode *ptgn) {
  while (ptgn != nullptr && ptgn->IsExpanded() && !ptgn->tgn_lhChildren.IsEmpty()) {
    ptgn = guiTreeGridNodeOfLink(ptgn->tgn_lhChildren.Last());
  }
  return ptgn;
}
}  // namespace

// The reverse of GetNextVisibleNode: with A expanded over A1 and A2, then B, the step back from B
// lands on A2 and from A1 on A. The first root has neither a previous sibling nor a parent and
// gives null.
CTreeGridNode *CTreeGridControl::GetPrevVisibleNode(CTreeGridNode *ptgn) {
  if (ptgn == nullptr) return nullptr;
  CTreeGridNode *ptgnPrev = guiTreeGridNodeOfLink(ptgn->tgn_lnSibling.ln_pPrev);
  if (ptgnPrev != nullptr) return LastVisibleOf(ptgnPrev);
  return ptgn->tgn_ptgnParent;
}

CTreeGridNode *CTreeGridControl::GetLastVisibleNode(void) {
  return LastVisibleOf(guiTreeGridNodeOfLink(tgc_lhRoots.Last()));
}

// With nodes A, B, C, D and matches in A and D, a forward search from B finds D, and one from D
// wraps round to A. If D is the only match, a search from D returns D again.
CTreeGridNode *CTreeGridControl::FindNode(CTreeGridNode *ptgnStart, const char *strText, BOOL bBackward) {
  if (strText == nullptr || strText[0] == 0) return nullptr;
  // One walk over every node, collapsed ones included, testing each once:
  // the first match after the start wins; else the first match up to and
  // including the start. Typed text is outside input, so the search ends
  // after one round, match or not.
  CTreeGridNode *ptgnAfter = nullptr;
  CTreeGridNode *ptgnUpToStart = nullptr;
  // Without a start node the whole walk counts as past the start, so the first match ends it.
  BOOL bPastStart = ptgnStart == nullptr;
  auto fVisit = [&](CTreeGridNode *ptgn) -> INDEX {
    const BOOL bMatch = NodeHasText(ptgn, strText);
    if (bPastStart) {
      if (!bMatch) return 1;
      ptgnAfter = ptgn;
      // The -1 ends the walk; going on would let a later match overwrite this one.
      return -1;
    }
    if (bMatch && ptgnUpToStart == nullptr) ptgnUpToStart = ptgn;
    // Tested after the match, so the start itself belongs to the wrapped part and is returned only
    // when no other node matches.
    if (ptgn == ptgnStart) bPastStart = TRUE;
    return 1;
  };
  if (bBackward) {
    WalkBackward(fVisit);
  } else {
    WalkForward(fVisit);
  }
  return ptgnAfter != nullptr ? ptgnAfter : ptgnUpToStart;
}

// To be called before the nodes are deleted, as it reads them and the selection list. The caller
// owns the result and hands it to ApplyRestoreData, which deletes it; null means that the control
// does not restore its view.
CTreeGridRestoreData *CTreeGridControl::CollectRestoreData(void) {
  if (!(tgc_ulFlags & TGF_RESTORE_AFTER_BUILD)) return nullptr;
  CTreeGridRestoreData *ptgrd = new CTreeGridRestoreData;
  Vector2l vOffset;
  guiGetNodePhysicalOffset(vOffset, this);
  ptgrd->tgrd_ptPhysicalOffset = vOffset;
  WalkForward([&](CTreeGridNode *ptgn) -> INDEX {
    if (!ptgn->IsExpanded()) return 0;
    // Nodes are found again by identifier alone, so those without one are left out and lose their
    // state in the rebuild.
    if (ptgn->tgn_idIdentifier != IDENT()) ptgrd->tgrd_aidExpandedNodes.Push(ptgn->tgn_idIdentifier);
    return 1;
  });
  for (INDEX i = 0; i < tgc_atgnSelection.Count(); i++) {
    if (tgc_atgnSelection[i]->tgn_idIdentifier != IDENT()) {
      ptgrd->tgrd_aidSelectedNodes.Push(tgc_atgnSelection[i]->tgn_idIdentifier);
    }
  }
  // A focused node without an identifier leaves the field empty, which ApplyRestoreData takes as
  // no focus to restore.
  if (tgc_ptgnFocused != nullptr) ptgrd->tgrd_idFocusedNode = tgc_ptgnFocused->tgn_idIdentifier;
  return ptgrd;
}

// Takes ownership of the data on both paths. The passes have a fixed order: expansion first,
// because the nodes to select or focus may exist only once their parents have been expanded.
void CTreeGridControl::ApplyRestoreData(CTreeGridRestoreData *ptgrd) {
  if (!(tgc_ulFlags & TGF_RESTORE_AFTER_BUILD)) {
    delete ptgrd;
    return;
  }
  if (CODEGUARD_FAILS(ptgrd != nullptr)) return;
  WalkForward([&](CTreeGridNode *ptgn) -> INDEX {
    if (ptgn->tgn_idIdentifier != IDENT() && !ptgn->IsExpanded() &&
        Contains(ptgrd->tgrd_aidExpandedNodes, ptgn->tgn_idIdentifier)) {
      ExpandNode(ptgn);
    }
    return 1;
  });
  // Goes through the tree, so the restored selection is in tree order, not in the order the user
  // selected. Each node with a listed identifier is selected, even if several share it.
  WalkForward([&](CTreeGridNode *ptgn) -> INDEX {
    if (ptgn->tgn_idIdentifier != IDENT() && !IsNodeSelected(ptgn) &&
        Contains(ptgrd->tgrd_aidSelectedNodes, ptgn->tgn_idIdentifier)) {
      SelectNode(ptgn);
    }
    return 1;
  });
  // Without this test, an empty identifier would match the first node that has none and focus it.
  if (ptgrd->tgrd_idFocusedNode != IDENT()) {
    WalkForward([&](CTreeGridNode *ptgn) -> INDEX {
      if (ptgn->tgn_idIdentifier != ptgrd->tgrd_idFocusedNode) return 1;
      SetFocusedNode(ptgn);
      // The first node with the identifier gets the focus and ends the walk.
      return -1;
    });
  }
  // Set last, when the expanded rows that the offset was measured against are back in the tree.
  guiSetNodePhysicalOffset(this, ptgrd->tgrd_ptPhysicalOffset);
  delete ptgrd;
}

// These tables repeat the enums and members declared in the header by name, so a change there has
// to be made here too. The raw pointers listed carry SMF_DONTSAVE. The node's child list, sibling
// link, cells and owner are not listed at all.
MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(TreeGridValueType, 0)
    MD_VALUE(TGVT_NONE, "none")
    MD_VALUE(TGVT_TEXT, "text value")
    MD_VALUE(TGVT_CONTROL, "control value")
    MD_VALUE(TGVT_CHECK, "Check value")
  MD_END_ENUM()
  MD_ENUM(TreeGridNodeFlags, 1)
    MD_VALUE(TGNF_EXPANDABLE, "Expandable")
    MD_VALUE(TGNF_AUTOEXPAND, "Auto expand")
    MD_VALUE(TGNF_EXPANDED, "Expanded")
    MD_VALUE(TGNF_SELECTED, "Selected")
    MD_VALUE(TGNF_RESIDENT, "Resident")
  MD_END_ENUM()
  MD_ENUM(TreeGridColumnFlags, 1)
    MD_VALUE(TGCF_HIDDEN, "Hidden")
  MD_END_ENUM()
  MD_ENUM(TreeGridNodeExecuteType, 0)
    MD_VALUE(TGNET_EXPAND_ICON, "Expand icon")
    MD_VALUE(TGNET_DOUBLE_CLICK, "Double click")
    MD_VALUE(TGNET_KEYBOARD, "Keyboard")
  MD_END_ENUM()
  MD_STRUCT(CTreeGridNode, 1)
    MD_MEMBER(ULONG, tgn_ulFlags, 1, 0)
    MD_MEMBER(CTreeGridNode *, tgn_ptgnParent, 2, SMF_DONTSAVE)
    MD_MEMBER(IDENT, tgn_idIdentifier, 3, 0)
    MD_MEMBER(SLONG, tgn_slTop, 4, 0)
    MD_MEMBER(SLONG, tgn_slBottom, 5, 0)
    MD_MEMBER(SLONG, tgn_slHeight, 6, 0)
    MD_MEMBER(SLONG, tgn_slExpandIconX, 7, 0)
    MD_MEMBER(SLONG, tgn_slExpandIconY, 8, 0)
  MD_END_CLASS()
  MD_CLASS(ITreeGridValue, CObject, 1)
    MD_MEMBER(SLONG, tgv_slPosX, 1, 0)
    MD_MEMBER(SLONG, tgv_slPosY, 2, 0)
    MD_MEMBER(TreeGridValueType, tgv_tgvtValueType, 3, 0)
    MD_MEMBER(CTreeGridNode *, tgv_ptgnNode, 4, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(CTreeGridTextValue, ITreeGridValue, 1)
    MD_MEMBER(IDENT, tgtv_idIcon, 1, 0)
    MD_MEMBER(CString, tgtv_strText, 2, 0)
    MD_MEMBER(SLONG, tgtv_slPositionX, 3, 0)
    MD_MEMBER(SLONG, tgtv_slPositionY, 4, 0)
    MD_MEMBER(SLONG, tgtv_slIconX, 5, 0)
    MD_MEMBER(SLONG, tgtv_slIconY, 6, 0)
  MD_END_CLASS()
  MD_CLASS(CTreeGridControlValue, ITreeGridValue, 1)
    MD_MEMBER(CBaseControl *, tgcv_pbcControl, 1, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(CTreeGridCheckValue, ITreeGridValue, 1)
    MD_MEMBER(CBaseControl *, tgcv_pbcCheck, 1, SMF_DONTSAVE)
    MD_MEMBER(BOOL, tgcv_bValue, 2, 0)
    MD_MEMBER(BOOL, tgcv_bHierarchical, 3, 0)
    MD_MEMBER(IDENT, tgcv_idSharedType, 4, 0)
  MD_END_CLASS()
  MD_STRUCT(TreeGridControlColumn, 1)
    MD_MEMBER(CString, tgcc_strCaption, 1, 0)
    MD_MEMBER(IDENT, tgcc_idIcon, 2, 0)
    MD_MEMBER(FLOAT, tgcc_fWidth, 3, 0)
    MD_MEMBER(IDENT, tgcc_idRegWidth, 4, 0)
    MD_MEMBER(IDENT, tgcc_idIdentifier, 5, 0)
    MD_MEMBER(IDENT, tgcc_idSpliter, 6, 0)
    MD_MEMBER(SLONG, tgcc_slLeft, 7, 0)
    MD_MEMBER(SLONG, tgcc_slWidth, 8, 0)
    MD_MEMBER(ULONG, tgcc_ulFlags, 9, 0)
    MD_MEMBER(CBaseControl *, tgcc_pbc, 10, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_STRUCT(CTreeGridRestoreData, 1)
    MD_MEMBER(CStaticStackArray<IDENT>, tgrd_aidExpandedNodes, 1, 0)
    MD_MEMBER(CStaticStackArray<IDENT>, tgrd_aidSelectedNodes, 2, 0)
    MD_MEMBER(IDENT, tgrd_idFocusedNode, 3, 0)
    MD_MEMBER(Vector2l, tgrd_ptPhysicalOffset, 4, 0)
  MD_END_CLASS()
  MD_CLASS(CTreeGridControlPreferences, CBasePreferences, 1)
    MD_MEMBER(BOOL, tgcp_bAutoExpandMembers, 1, 0)
  MD_END_CLASS()
}
