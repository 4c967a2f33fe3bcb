#pragma once
// The size description augment ("Augment.SizeDesc"): how a layout should
// size a node along each axis (its desired size, a fixed size or a weighted
// share) and which minimum, maximum and desired sizes override the node's
// own. Data only: bar layouts read it and lay out themselves. Its members
// are set through the metadata (console, scripts, data files).

#include "core/math/vector.h"
#include "gui/core/nodes/gui_augment.h"

class CGuiNode;

enum NodeSizeDesc : SLONG {
  NSD_AUTO = 0,    // the node's desired size
  NSD_FIXED = 1,   // the parameter, in whole pixels
  NSD_WEIGHT = 2,  // the parameter's share of what the other items leave
};

class ISizeDescAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and the
  // neutral answer (NSD_AUTO, 0, or the size (-1, -1), which means none).
  static NodeSizeDesc GetSizeDescH(ISizeDescAugment *psda);
  static NodeSizeDesc GetSizeDescV(ISizeDescAugment *psda);
  static FLOAT GetParamH(ISizeDescAugment *psda);
  static FLOAT GetParamV(ISizeDescAugment *psda);
  // The minimum follows the desired size from now on.
  static void SetDesiredIsMin(ISizeDescAugment *psda);
  // The desired size while the minimum follows it, else the forced minimum.
  static Vector2l GetMinSize(ISizeDescAugment *psda);
  // The forced maximum, else none.
  static Vector2l GetMaxSize(ISizeDescAugment *psda);
  // The forced desired size, else the node's own.
  static Vector2l GetDesiredSize(ISizeDescAugment *psda);
};

class CSizeDescAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  FLOAT sda_fParamH = 0.0f;
  NodeSizeDesc sda_nsdH = NSD_AUTO;
  FLOAT sda_fParamV = 0.0f;
  NodeSizeDesc sda_nsdV = NSD_AUTO;
  BOOL sda_bDesiredIsMin = TRUE;
  Vector2l sda_vMinSize = {0, 0};  // while sda_bForceMinSize
  BOOL sda_bForceMinSize = FALSE;
  Vector2l sda_vMaxSize = {0, 0};  // while sda_bForceMaxSize
  BOOL sda_bForceMaxSize = FALSE;
  Vector2l sda_vDesiredSize = {0, 0};  // while sda_bForceDesiredSize
  BOOL sda_bForceDesiredSize = FALSE;

  CSizeDescAugment(void);
  Vector2l DesiredSize(void);
};

// The node's "Augment.SizeDesc" augment, or null.
ISizeDescAugment *guiGetSizeDescAugment(CGuiNode *pgn);
// The node's augment, made when it has none; a null node is a report and
// null.
ISizeDescAugment *guiAddSizeDescAugment(CGuiNode *pgn);
