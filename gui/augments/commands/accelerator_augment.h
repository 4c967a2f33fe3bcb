#pragma once
// The accelerator augment ("Augment.Accelerator"): turns key presses into
// "Message.Accelerate" for the nodes below it. It keeps accelerators (a key,
// modifier states and the node to tell) and gives a press to the first
// matching node that is neither locked nor hidden. Captions register their
// "&" characters here. An augment may pass its accelerators up to the one
// above (infiltration), where they need an extra modifier (Alt), so that a
// panel's accelerators also work from the window around it.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "gui/core/nodes/gui_augment.h"
#include "gui/core/input/input_event_types.h"

class CGuiNode;

class CNodeAccelerator {
public:
  INDEX na_iKID = 0;            // key identifier
  ULONG na_ulKeyStates = 0;     // modifier bits
  BOOL na_bForcedKeys = FALSE;  // the augment's required states are not added
  IDENT na_idGroup;
  ULONG na_hgnNode = 0;  // weak handle of the node to tell
};

template <> struct ContainerElementType<CNodeAccelerator> {
  static CDataType *Get(void) { return md_pdtTypeOf<CNodeAccelerator>; }
};

class IAcceleratorAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and the
  // neutral answer.
  static void AddAccelerator(IAcceleratorAugment *paa, CGuiNode *pgn, INDEX iKey, ULONG ulKeyStates, IDENT idGroup);
  // The node's accelerators of the group (all of the node's when the group
  // is empty), and their copies passed up.
  static void RemoveAccelerators(IAcceleratorAugment *paa, CGuiNode *pgn, IDENT idGroup);
  // Accelerators added before are neither passed up nor withdrawn.
  static void SetInfiltrateInParent(IAcceleratorAugment *paa, BOOL bInfiltrate);
  // TRUE when a node took the press.
  static BOOL HandleKeyEvent(IAcceleratorAugment *paa, KeyboardEventType ket, INDEX iKey, BOOL bRepeat);
};

class CAcceleratorAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  BOOL aa_bInfiltrateInParent = FALSE;
  ULONG aa_ulRequiredKeyStates = 0;
  ULONG aa_ulForbidenKeyStates = 0x1E000000u;              // Space and the mouse buttons
  ULONG aa_ulInfiltrateKeyStates = 0x40000000u;            // Alt
  CStaticStackArray<CNodeAccelerator> aa_anaAccelerators;  // in the order added

  CAcceleratorAugment(void);
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  void OnDetachedFromNode(CGuiNode *pgn) override;

  void Add(CGuiNode *pgn, INDEX iKey, ULONG ulKeyStates, IDENT idGroup);
  void Remove(CGuiNode *pgn, IDENT idGroup);
  BOOL HandleKey(KeyboardEventType ket, INDEX iKey, BOOL bRepeat);
};

IAcceleratorAugment *guiGetAcceleratorAugment(CGuiNode *pgn);
// The accelerator augment of the nearest node above the augment's node, or
// null.
IAcceleratorAugment *guiFindAcceleratorAugmentUp(IAcceleratorAugment *paa);
// A null node or one that has an accelerator augment is a report and null.
IAcceleratorAugment *guiAddAcceleratorAugment(CGuiNode *pgn);
