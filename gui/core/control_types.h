#pragma once
// The standard control types (control type -> class, parent type, set-up at
// registration, post-create on every new control) and the controls that
// edit a value of each data type, as GUI start-up registers them.

#include "core/ident/ident.h"

class CGuiNode;

void guiRegisterDefaultControlTypes(void);
void guiRegisterDefaultMetaTypeControls(void);
// The post-create callbacks of the rows that name one.
void guiAddValueChangeDecoration(IDENT idControlType, CGuiNode *pgnControl);
void guiBlockCaptionState(IDENT idControlType, CGuiNode *pgnControl);
