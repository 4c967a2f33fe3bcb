#pragma once
// The label augment ("Augment.Label"): a text label beside a node, such as
// "Enter command(s)" before a command field. It draws nothing itself: on
// attachment it puts a holder strip at the node's left and a label control
// filling the strip. The label shows the augment's own caption or, in
// automatic mode, mirrors the node's caption; the strip is as wide as the
// text plus a margin, or of a fixed size.

#include "core/strings/string.h"
#include "gui/core/nodes/gui_augment.h"
#include "gui/core/nodes/node_coords.h"
#include "gui/core/type_registry.h"

class CGuiNode;

class ILabelAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report.
  // Stores the text and shows it; ends automatic mode.
  static void SetCaption(ILabelAugment *pla, const char *strText);
  // -1 fits the strip to the text.
  static void SetSize(ILabelAugment *pla, SLONG slSize);
  // Switching to the mode the augment is in already is a report.
  static void SetAutoCaption(ILabelAugment *pla, BOOL bAuto);
};

class CLabelAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  BOOL la_bAutoCaption = FALSE;
  SLONG la_slSize = -1;
  CString la_strCaption;
  GNodeSide la_gnsSide = GNS_LEFT;  // the strip is always made at the left
  CGNodeAlign la_gnaAlign = {GNAH_RIGHT, GNAV_CENTER};

  CLabelAugment(void);
  // Takes the strip, and with it the label, off the node.
  BOOL OnPreTerminate(void) override;
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  void OnDetachedFromNode(CGuiNode *pgn) override;

  // Shows the chosen text in the label and sizes the strip.
  void UpdateLabel(void);
};

ILabelAugment *guiGetLabelAugment(CGuiNode *pgn);
// A null node or one that has a label augment is a report and null.
ILabelAugment *guiAddLabelAugment(CGuiNode *pgn, const char *strText, SLONG slSize);
