#include "gui/augments/caption_augment.h"

// Neutral until the caption augment exists.
ICaptionAugment *guiGetCaptionAugment(CGuiNode *) { return nullptr; }

// Neutral until the caption augment exists.
CString ICaptionAugment::GetText(void) { return CString(); }
