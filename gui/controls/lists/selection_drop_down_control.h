#pragma once
// The selection drop-down: a drop-down button that shows which objects of a
// selection source are selected ("(none)", the one name, or a count) and
// changes the selection from its menu, where every object is a check item
// sorted by name after a set of custom commands; a second menu lists
// additional commands. The caption follows the source lazily, on idle.

#include <vector>

#include "core/containers/static_stack_array.h"
#include "gui/controls/basic/base_control.h"

class CCmdArgList;
class IMenuNode;

// Counts a selection source's changes and tells its listeners. A change may
// be bracketed, so that the listeners hear of it once, at its end.
class CSelectionChangeNotifier {
public:
  typedef void (*Listener)(void *pvUserData);
  struct ListenerRecord {
    Listener lr_pf = nullptr;
    void *lr_pvUserData = nullptr;
  };
  BOOL scn_bInChange = FALSE;
  INDEX scn_ctChangesA = 0;
  INDEX scn_ctChangesB = 0;
  INDEX scn_ctSavedA = 0;  // when the open change began; -1: changed inside it
  INDEX scn_ctSavedB = 0;
  CStaticStackArray<ListenerRecord> scn_alrA;
  CStaticStackArray<ListenerRecord> scn_alrB;

  // A change already open is a report.
  void BeginChange(void);
  void NotifyA(void);
  void NotifyB(void);
  // No open change is a report.
  void EndChange(void);
};

class CSelectionDropDownControl;

// What the control shows and changes. The control only compares the two
// change counts with what it saw last. A source that goes detaches every
// control still showing it, so none reads it afterwards.
class CSelectionSource {
public:
  CSelectionChangeNotifier ss_scnNotifier;
  CStaticStackArray<CSelectionDropDownControl *> ss_apsddShownIn;  // not owned; kept by SetSource

  CSelectionSource(void) = default;
  // Not copied: the controls showing it are this source's alone.
  CSelectionSource(const CSelectionSource &) = delete;
  CSelectionSource &operator=(const CSelectionSource &) = delete;
  virtual ~CSelectionSource(void);
  virtual INDEX GetObjectCount(void) = 0;
  virtual INDEX GetSelectedCount(void) = 0;
  virtual INDEX GetChangeCountB(void) = 0;
  virtual INDEX GetChangeCountA(void) = 0;
  virtual IDENT GetObjectName(INDEX iObject) = 0;
  // The index of the i-th selected object.
  virtual INDEX GetSelectedObject(INDEX iSelected) = 0;
  virtual void Select(INDEX iObject) = 0;
  virtual void Deselect(INDEX iObject) = 0;
  virtual void ClearSelection(void) = 0;
  virtual BOOL IsSelected(INDEX iObject) = 0;
};

// A command of the menus; owns its argument list.
class CSDDCustomCommands {
public:
  CString cc_strCaption;
  IDENT cc_idCommand;
  CCmdArgList *cc_pcalArgList = nullptr;

  CSDDCustomCommands(void) = default;
  ~CSDDCustomCommands(void);
  CSDDCustomCommands(const CSDDCustomCommands &) = delete;
  CSDDCustomCommands &operator=(const CSDDCustomCommands &) = delete;
};

// One object's row of the default menu.
struct SelectionMenuRow {
  CString smr_strName;  // "<unnamed>" for an empty name
  CString smr_strItem;  // "Object <index>"
  INDEX smr_iObject = 0;
  BOOL smr_bSelected = FALSE;
};

enum SelectionDropDownFlags : ULONG {
  SDDF_MULTI_SELECT = 1,
};

class CSelectionDropDownControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  INDEX sdd_iSeenChangeA = -1;
  INDEX sdd_iSeenChangeB = -1;
  ULONG sdd_ulFlags = 0;  // SelectionDropDownFlags
  CSelectionSource *sdd_pssSource = nullptr;
  CStaticStackArray<CSDDCustomCommands *> sdd_accCustom;      // owned; first in the default menu
  CStaticStackArray<CSDDCustomCommands *> sdd_accAdditional;  // owned; the "Actions" sub-menu

  CSelectionDropDownControl(void);
  ~CSelectionDropDownControl(void) override;

  BOOL HandleMessage(IDENT idMessage) override;
  BOOL OnIdle(void) override;
  BOOL PaintContent(CDrawPort *pdp) override;
  void BuildStyle(IDENT idControlType) override;

  // The source is not owned; null detaches it, and so does the source's
  // destruction. The caption follows at the next idle pass.
  void SetSource(CSelectionSource *pss);
  // Appends a command to the default menu or to the "Actions" sub-menu,
  // with a copy of the arguments (may be null).
  void AddCustomCommand(const char *strCaption, IDENT idCommand, const CCmdArgList *pcalArgs);
  void AddAdditionalCommand(const char *strCaption, IDENT idCommand, const CCmdArgList *pcalArgs);
  CString CaptionText(void);
  void RefreshCaption(void);
  // The objects' rows, sorted by name.
  void ListObjects(std::vector<SelectionMenuRow> &arows);
  void FillDefaultMenu(IMenuNode *pmn);
  void FillAdditionalMenu(IMenuNode *pmn);
  // What a check item of the menu does with its object.
  void SelectOrToggle(INDEX iObject);

private:
  // Takes the control off its source's list.
  void Unlist(void);
};

// A new CSelectionDropDownControl, for both control types.
CGuiNode *guiNewSelectionDropDownControl(void);
