#include "gui/augments/size_hint_augment.h"

#include "core/errors/code_guard.h"

// Neutral until the size-hint augment exists.
ISizeHintAugment *guiGetSizeHintAugment(CGuiNode *) { return nullptr; }

// Neutral until the size-hint augment exists.
SizeHintType ISizeHintAugment::GetType(void) {
  CODEGUARD_FAILS(false);
  return SizeHintType(-1);
}

// Neutral until the size-hint augment exists.
SLONG ISizeHintAugment::GetFixedSize(void) {
  CODEGUARD_FAILS(false);
  return 0;
}

// Neutral until the size-hint augment exists.
FLOAT ISizeHintAugment::GetWeight(void) {
  CODEGUARD_FAILS(false);
  return 0.0f;
}
