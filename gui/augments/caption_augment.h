#pragma once
// The caption augment: the text a node shows as its caption.

#include "core/strings/string.h"
#include "gui/core/gui_augment.h"

class CGuiNode;

class ICaptionAugment : public IGNAugment {
public:
  // The caption's display text.
  CString GetText(void);
};

// The node's "Augment.Caption" augment, or null.
ICaptionAugment *guiGetCaptionAugment(CGuiNode *pgn);
