#pragma once
// The meta array control ("Control.MetaArray"): a strip of flat buttons at
// the right of a meta tree row whose value is a static array, a stack array
// or a dynamic container. Add and Delete when the member may be resized,
// Move up and Move down when it may be rearranged; Delete and the moves act
// on the element rows selected in the meta tree that holds the control.
// Deleting an element of a container that owns its objects (SMF_OWNED)
// deletes the element's object too.

#include "gui/controls/basic/base_control.h"

class CGuiNode;
class IMenuNode;

class CMetaArrayControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()

  CMetaArrayControl(void);

  BOOL HandleMessage(IDENT idMessage) override;
  void BuildStyle(IDENT idControlType) override;
  // Rebuilds the buttons.
  void OnDataChanged(void) override;

  void FillMenu(IMenuNode *pmn);
  void Add(void);
  void Delete(void);
  void MoveUp(void);
  void MoveDown(void);
  void CreateResource(const CString &strClass);

private:
  // The selected element indices of this array, last selected first; FALSE
  // (with a warning) outside a meta tree.
  BOOL GetSelectedElements(CStaticStackArray<INDEX> &aiElements);
  void Move(BOOL bUp);
};

// A new CMetaArrayControl, or null while there is none.
CGuiNode *guiNewMetaArrayControl(void);
