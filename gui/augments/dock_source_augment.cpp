#include "gui/augments/dock_source_augment.h"

#include "core/meta/types/declare.h"

// Neutral until the dock source augment exists.
CGuiNode *IDockSourceAugment::GetTargetNode(IDockSourceAugment *) { return nullptr; }

// Neutral until the dock source augment exists.
BOOL IDockSourceAugment::BeginDrag(IDockSourceAugment *) { return FALSE; }

// Neutral until the dock source augment exists.
BOOL IDockSourceAugment::RestorePersistentData(IDockSourceAugment *) { return FALSE; }

// Neutral until the dock source augment exists.
IDockSourceAugment *guiGetDockSourceAugment(CGuiNode *) { return nullptr; }

// Neutral until the dock source augment exists: no augment is made.
IDockSourceAugment *guiAddDockSourceAugment(CGuiNode *) { return nullptr; }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IDockSourceAugment, IGNAugment, 1)
  MD_END_CLASS()
}
