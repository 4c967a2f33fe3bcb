// The tree grid's keyboard commands ("CommandHandler.TreeGridControl"),
// registered once with the control type together with its preference
// section, and the moves and searches behind them.

#include "core/errors/code_guard.h"
#include "core/ident/ident_text.h"
#include "gui/controls/lists/tree_grid_control.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/input/shortcut_keys.h"
#include "gui/dialogs/common/input_dialogs.h"

namespace {

// The pointer is taken as a CObject and its type is checked before the downcast, so a command
// whose context is another kind of object ends in RunCommand with 0.
CTreeGridControl *Target(void *pvContext) {
  CObject *pobj = static_cast<CObject *>(pvContext);
  if (!guiIsObjectOfType(pobj, mdGetType<CTreeGridControl>())) return nullptr;
  return static_cast<CTreeGridControl *>(pobj);
}

typedef ULONG (*TreeCommand)(CTreeGridControl *ptgc);
// Turns a function on a tree grid into a handler taking a bare context. The command is a template
// argument, so each table row gets its own plain function pointer and the commands need no type
// check of their own.
template <TreeCommand CMD> ULONG RunCommand(void *pvContext) {
  CTreeGridControl *ptgc = Target(pvContext);
  if (ptgc == nullptr) return 0;
  return CMD(ptgc);
}

BOOL MultiSelect(CTreeGridControl *ptgc) { return !(ptgc->tgc_ulFlags & TGF_NO_MULTISELECT); }

// The focused node's siblings, itself included (the root nodes for a root).
void Siblings(CTreeGridControl *ptgc, CStaticStackArray<CTreeGridNode *> &aptgn) {
  // Reads the focused node without a test, so callers must have checked that there is one.
  ptgc->CollectChildren(ptgc->tgc_ptgnFocused->tgn_ptgnParent, aptgn);
}

void ToggleFocused(CTreeGridControl *ptgc) {
  CTreeGridNode *ptgn = ptgc->tgc_ptgnFocused;
  if (ptgn == nullptr || !MultiSelect(ptgc)) return;
  if (ptgc->IsNodeSelected(ptgn)) {
    ptgc->DeselectNode(ptgn);
  } else {
    ptgc->SelectNode(ptgn);
  }
}

ULONG Refresh(CTreeGridControl *ptgc) {
  ptgc->RefreshTree();
  ptgc->Invalidate();
  return 1;
}

// Selects only the focused node's siblings, not the whole tree: with A2 focused among A1, A2 and
// A3, these three end up selected and the children of A2 do not.
ULONG SelectAll(CTreeGridControl *ptgc) {
  if (!MultiSelect(ptgc) || ptgc->tgc_ptgnFocused == nullptr) return 1;
  // Comes before the selecting, so nodes selected in other branches do not stay in the result.
  ptgc->DeselectAll();
  CStaticStackArray<CTreeGridNode *> aptgn;
  Siblings(ptgc, aptgn);
  for (INDEX i = 0; i < aptgn.Count(); i++) ptgc->SelectNode(aptgn[i]);
  return 1;
}

// Works without a focused node and also when multiple selection is off, unlike the other selection
// commands.
ULONG DeselectAll(CTreeGridControl *ptgc) {
  ptgc->DeselectAll();
  ptgc->Invalidate();
  return 1;
}

// Flips the siblings of the focused node and leaves other branches alone: of A1, A2 and A3 with
// only A1 selected, A2 and A3 are selected afterwards.
ULONG InvertSelection(CTreeGridControl *ptgc) {
  if (!MultiSelect(ptgc) || ptgc->tgc_ptgnFocused == nullptr) return 1;
  CStaticStackArray<CTreeGridNode *> aptgn;
  Siblings(ptgc, aptgn);
  for (INDEX i = 0; i < aptgn.Count(); i++) {
    if (ptgc->IsNodeSelected(aptgn[i])) {
      ptgc->DeselectNode(aptgn[i]);
    } else {
      ptgc->SelectNode(aptgn[i]);
    }
  }
  return 1;
}

// Where there is no previous node the search's null is ignored by MoveFocusTo, and the focus
// stays.
ULONG MoveUp(CTreeGridControl *ptgc) {
  if (ptgc->tgc_ptgnFocused != nullptr) ptgc->MoveFocusTo(ptgc->GetPrevVisibleNode(ptgc->tgc_ptgnFocused));
  return 1;
}

ULONG MoveDown(CTreeGridControl *ptgc) {
  if (ptgc->tgc_ptgnFocused != nullptr) ptgc->MoveFocusTo(ptgc->GetNextVisibleNode(ptgc->tgc_ptgnFocused));
  return 1;
}

ULONG MoveToTop(CTreeGridControl *ptgc) {
  CTreeGridNode *ptgn = ptgc->GetFirstRootNode();
  ptgc->SetFocusedNode(ptgn);
  ptgc->ScrollNodeIntoView(ptgn);
  return 1;
}

ULONG MoveToBottom(CTreeGridControl *ptgc) {
  ptgc->MoveFocusTo(ptgc->GetLastVisibleNode());
  return 1;
}

// Opens a closed node and keeps the focus on it; on an open node or a leaf it moves down instead.
// Pressed twice on a closed A with a child A1, it first opens A and then goes to A1.
ULONG Expand(CTreeGridControl *ptgc) {
  CTreeGridNode *ptgn = ptgc->tgc_ptgnFocused;
  if (ptgn == nullptr) return 1;
  if (ptgn->HasChildrenOrIsExpandable() && !ptgn->IsExpanded()) {
    ptgc->ExpandNode(ptgn);
    return 1;
  }
  return MoveDown(ptgc);
}

// Works outwards one step per press: an open node is closed, a closed one passes the focus to its
// parent, and a closed root passes it to the first root.
ULONG Collapse(CTreeGridControl *ptgc) {
  CTreeGridNode *ptgn = ptgc->tgc_ptgnFocused;
  if (ptgn == nullptr) return 1;
  if (ptgn->IsExpanded()) {
    ptgc->CollapseNode(ptgn);
  } else if (ptgn->tgn_ptgnParent != nullptr) {
    ptgc->MoveFocusTo(ptgn->tgn_ptgnParent);
  } else {
    MoveToTop(ptgc);
  }
  return 1;
}

// Uses the double-click type, so the key takes the same path as the mouse: hook, double-click
// event, then opening or closing. TGNET_KEYBOARD would fire no event in ExecuteNode.
ULONG Execute(CTreeGridControl *ptgc) {
  if (ptgc->tgc_ptgnFocused != nullptr) ptgc->ExecuteNode(ptgc->tgc_ptgnFocused, TGNET_DOUBLE_CLICK);
  return 1;
}

// Sends the request to each control hosted in the node's control cells; text and check cells are
// passed over. Unlike the other commands it returns 0 even after sending.
ULONG EditFocusedNode(CTreeGridControl *ptgc) {
  CTreeGridNode *ptgn = ptgc->tgc_ptgnFocused;
  if (ptgn == nullptr) return 0;
  for (INDEX i = 0; i < ptgn->tgc_atgvValues.Count(); i++) {
    ITreeGridValue *ptgv = ptgn->tgc_atgvValues[i].tgv_ptgvValue;
    if (ptgv == nullptr || ptgv->tgv_tgvtValueType != TGVT_CONTROL) continue;
    CBaseControl *pbc = static_cast<CTreeGridControlValue *>(ptgv)->tgcv_pbcControl;
    if (pbc != nullptr) guiSendMessage(pbc, Id("Message.ModificationRequested"));
  }
  return 0;
}

ULONG ToggleSelection(CTreeGridControl *ptgc) {
  ToggleFocused(ptgc);
  return 1;
}

// Moves on after toggling, so a held key runs down the rows and toggles one after another. The
// move also happens when multiple selection is off.
ULONG ToggleSelection2(CTreeGridControl *ptgc) {
  ToggleFocused(ptgc);
  return MoveDown(ptgc);
}

// The searches start from the focused node: without one they do nothing.
ULONG FindTreeNode(CTreeGridControl *ptgc) {
  if (ptgc->tgc_ptgnFocused == nullptr) return 1;
  CString strSearch = ptgc->tgc_strLastSearch;
  // The dialog edits a copy, and the stored text is replaced only on confirmation. It must be
  // stored before FindAndFocus, which reads its search text from there.
  if (guiInputText("Find", "Find what:", strSearch, FALSE, 1)) {
    ptgc->tgc_strLastSearch = strSearch;
    ptgc->FindAndFocus(FALSE);
  }
  // Reached after a cancelled dialog too, so the keyboard returns to the tree either way.
  guiSetFocusedControl(ptgc);
  return 1;
}

// Repeats the search with the text last confirmed in the find dialog, without asking again.
ULONG FindNextNode(CTreeGridControl *ptgc) {
  if (ptgc->tgc_ptgnFocused == nullptr) return 1;
  ptgc->FindAndFocus(FALSE);
  guiSetFocusedControl(ptgc);
  return 1;
}

ULONG FindPrevNode(CTreeGridControl *ptgc) {
  if (ptgc->tgc_ptgnFocused == nullptr) return 1;
  ptgc->FindAndFocus(TRUE);
  guiSetFocusedControl(ptgc);
  return 1;
}

// clang-format off
const CommandTableRow _actr[] = {
    {"RefreshTree",             "Refresh tree",          &RunCommand<Refresh>,          {CTRL | SHIFT | KEY_R, 0},   CAE_KEYPRESS, "Refresh"},
    {"SelectAll",               "Select all",            &RunCommand<SelectAll>,        {CTRL | KEY_A, 0},           CAE_KEYPRESS},
    {"DeselectAll",             "Deselect all",          &RunCommand<DeselectAll>,      {SHIFT | KEY_TILDE, 0},      CAE_KEYPRESS},
    {"InvertSelection",         "Invert selection",      &RunCommand<InvertSelection>,  {KEY_NUM_MULTIPLY, 0},       CAE_KEYPRESS},
    {"MoveUp",                  "Move up",               &RunCommand<MoveUp>,           {KEY_UP, SPACE | KEY_UP},     CAE_PRESSANDHELD},
    {"MoveDown",                "Move down",             &RunCommand<MoveDown>,         {KEY_DOWN, SPACE | KEY_DOWN}, CAE_PRESSANDHELD},
    {"MoveToTop",               "Move to top",           &RunCommand<MoveToTop>,        {KEY_HOME, CTRL | KEY_HOME},  CAE_KEYPRESS},
    {"MoveToBottom",            "Move to bottom",        &RunCommand<MoveToBottom>,     {KEY_END, CTRL | KEY_END},    CAE_KEYPRESS},
    {"Expand",                  "Expand",                &RunCommand<Expand>,           {KEY_RIGHT, 0},              CAE_KEYPRESS},
    {"Collapse",                "Collapse",              &RunCommand<Collapse>,         {KEY_LEFT, 0},               CAE_PRESSANDHELD},
    {"Execute",                 "Execute",               &RunCommand<Execute>,          {KEY_ENTER, 0},              CAE_PRESSANDHELD},
    {"Command.EditFocusedNode", "Edit focused node",     &RunCommand<EditFocusedNode>,  {CTRL | KEY_ENTER, 0},       CAE_KEYPRESS},
    {"Toggle selection",        "Toggle selection",      &RunCommand<ToggleSelection>,  {KEY_SPACE, 0},              CAE_KEYPRESS},
    {"Toggle selection 2",      "Toggle selection 2",    &RunCommand<ToggleSelection2>, {KEY_INSERT, 0},             CAE_PRESSANDHELD},
    {"Command.FindTreeNode",    "Activate find dialog",  &RunCommand<FindTreeNode>,     {CTRL | KEY_F, 0},           CAE_KEYPRESS},
    {"Command.FindNextNode",    "Find next tree node",   &RunCommand<FindNextNode>,     {KEY_F3, 0},                 CAE_KEYPRESS},
    {"Command.FindPrevNode",    "Find prev tree node",   &RunCommand<FindPrevNode>,     {SHIFT | KEY_F3, 0},         CAE_KEYPRESS},
};
// clang-format on

void RegisterTreeGridCommands(void) { guiRegisterCommandTable(Id("CommandHandler.TreeGridControl"), _actr); }
}  // namespace

// A null target means there is nowhere to go and changes nothing, so the move commands can pass on
// a search result unchecked.
void CTreeGridControl::MoveFocusTo(CTreeGridNode *ptgn) {
  if (ptgn == nullptr) return;
  SetFocusedNode(ptgn);
  ScrollNodeIntoView(ptgn);
}

void CTreeGridControl::FindAndFocus(BOOL bBackward) {
  // The search starts from the focused node; without one there is none.
  if (tgc_ptgnFocused == nullptr) return;
  // Both directions start from the focused node, so repeated searches step from one match to the
  // next as each match takes the focus.
  CTreeGridNode *ptgn = FindNode(tgc_ptgnFocused, tgc_strLastSearch.Text(), bBackward);
  // Nothing found leaves the focus as it is.
  if (ptgn == nullptr) return;
  SetFocusedNode(ptgn);
  Invalidate();
  ScrollNodeIntoView(ptgn);
}

// OnInitialize adds its command router under the same "CommandHandler.TreeGridControl" identifier,
// so the two texts must stay equal for the keys to reach the table.
void guiSetupTreeGridControl(IDENT) {
  guiRegisterTreeGridPreferences();
  RegisterTreeGridCommands();
}
