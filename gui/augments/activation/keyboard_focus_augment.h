#pragma once
// The keyboard focus augment ("Augment.KeyboardFocus"): while its node is
// active in its default activation group, a keyboard regulator hands every
// key to the node. The regulator is global, so the scopes that modal runs
// push carry it: the focused node keeps the keyboard during a modal run.

#include "gui/core/nodes/gui_augment.h"
#include "gui/core/input/keyboard_controller.h"

class CGuiNode;

// Priority of the focus regulator: above the modal and menu regulators.
constexpr INDEX KEYBOARD_FOCUS_PRIORITY = 1000;

class CFocusKeyboardRegulator : public CKeyboardRegulator {
public:
  MD_DECLARE_TYPE()
  ULONG fkr_hgnTarget = 0;  // weak handle of the node that takes the keys

  SLONG Key(KeyboardEventType ket, SLONG slKey, SLONG slRepeat) override;
};

class IKeyboardFocusAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
};

class CKeyboardFocusAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  CFocusKeyboardRegulator *kfa_pfkrRegulator = nullptr;  // owned; set while the node is active

  CKeyboardFocusAugment(void);
  // An installed regulator goes with the augment.
  ~CKeyboardFocusAugment(void) override;
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  void OnDetachedFromNode(CGuiNode *pgn) override;
  // Takes the regulator off the keyboard controller and deletes it.
  void RemoveRegulator(void);
};

IKeyboardFocusAugment *guiGetKeyboardFocusAugment(CGuiNode *pgn);
// A null node or one that has a keyboard focus augment is a report and null.
IKeyboardFocusAugment *guiAddKeyboardFocusAugment(CGuiNode *pgn);
