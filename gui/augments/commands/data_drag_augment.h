#pragma once
// The data drag augment ("Augment.DataDrag") lets a node take part in data
// drag and drop without code of its own: as a drop target it claims a drag
// passing over it, and as a source it starts a drag when the user performs
// one of its configured mouse actions with exactly the configured modifier
// keys held. It is made by its type identifier and set up through its
// registered members.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "gui/core/nodes/gui_augment.h"
#include "gui/core/input/mouse_action_handler.h"

// One (mouse action, modifier keys) pair that starts a drag.
class CAutoDragEvent {
public:
  IDENT ade_idIdentifier;
  ULONG ade_ulKeyStates = 0;  // Ctrl, Alt, Shift and Space bits, held exactly
  MouseAction ade_maMouseAction = MA_NONE;
};

template <> struct ContainerElementType<CAutoDragEvent> {
  static CDataType *Get(void) { return md_pdtTypeOf<CAutoDragEvent>; }
};

class IDataDragAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
};

class CDataDragAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  BOOL dda_bSource = FALSE;  // informational: starting depends on dda_bAutoDrag
  BOOL dda_bTarget = FALSE;
  BOOL dda_bAutoDrag = FALSE;
  CStaticStackArray<CAutoDragEvent> dda_aadeAutoDragEvents;
  IMouseActionHandler *dda_pmahiActionHandler;  // owned

  CDataDragAugment(void);
  ~CDataDragAugment(void) override;
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  void OnDetachedFromNode(CGuiNode *pgn) override;

  // The node's mouse event; TRUE when it started a drag or claimed one.
  BOOL OnMouse(MouseEventType met);
};
