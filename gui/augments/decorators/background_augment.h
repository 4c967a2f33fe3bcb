#pragma once
// The background augment ("Augment.Background"): a node's background, a
// colour or an image (never both), painted when the node's own painting
// asks for it. Controls set it through their colour and icon operations and
// paint it first.

#include "gui/core/nodes/gui_augment.h"

class CDrawPort;

class IBackgroundAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and does
  // nothing. A colour clears the image and an image the colour.
  static void SetColor(IBackgroundAugment *pba, IDENT idColor);
  static void SetImage(IBackgroundAugment *pba, IDENT idImage);
  // The image stretched over the whole port, else the colour filling it,
  // else nothing.
  static void PaintBackground(IBackgroundAugment *pba, CDrawPort *pdp);
};

class CBackgroundAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  IDENT ba_idImage;  // a registered icon
  IDENT ba_idColor;  // a registered colour

  CBackgroundAugment(void);
};

IBackgroundAugment *guiGetBackgroundAugment(CGuiNode *pgn);
// A null node or one that has a background augment is a report and null.
IBackgroundAugment *guiAddBackgroundAugment(CGuiNode *pgn);
