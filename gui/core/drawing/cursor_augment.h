#pragma once
// The cursor augment ("Augment.Cursor"): how a node asks for the cursor shown
// while the mouse is over it. Either a stack of cursor identifiers pushed by
// the node's code (an edit box pushes "Cursor.IBeam"), or, in custom mode,
// the node's answer to "Message.GetCursorType" each time.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "gui/core/nodes/gui_augment.h"

class CGuiNode;

class ICursorAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null handle or one of another augment is a
  // code-guard report and does nothing (answers the empty identifier).
  static void PushCursor(ICursorAugment *pica, IDENT idCursor);
  // Nothing when the stack is empty.
  static void PopCursor(ICursorAugment *pica);
  static void SetCustomCursor(ICursorAugment *pica, BOOL bCustom);
  // Custom: what the node writes into the "Message.GetCursorType" argument;
  // else the last pushed cursor.
  static IDENT GetCursorType(ICursorAugment *pica);
};

class CCursorAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  BOOL ca_bCustomCursor = FALSE;
  BOOL ca_bClientOnly = TRUE;  // applies while the mouse is in the client rectangle
  CStaticStackArray<IDENT> ca_aidCursorStack;

  CCursorAugment(void);
};

// The node's cursor augment, or null.
ICursorAugment *guiGetCursorAugment(CGuiNode *pgn);
// A new cursor augment on the node with the cursor pushed (unless empty); a
// null node or one that has a cursor augment is a code-guard report.
ICursorAugment *guiAddCursorAugment(CGuiNode *pgn, IDENT idCursor);
