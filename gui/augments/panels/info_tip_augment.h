#pragma once
// The info tip augment ("Augment.InfoTip") gives a node a tooltip. When the
// pointer rests on the node it asks the info-tip machinery for a tip; when
// the machinery asks the node to build it ("Message.CreateInfoTip") it shows
// a plain text, a tip registered by identifier, or a tip composed for a data
// type, in that order of preference.

#include "core/meta/types/meta_pointer.h"
#include "core/strings/string.h"
#include "gui/core/nodes/gui_augment.h"
#include "gui/core/input/input_event_types.h"

class CGuiNode;

class IInfoTipAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Sets the plain text and forgets a registered or composed tip; a null or
  // foreign handle is a report.
  static void SetSimpleText(IInfoTipAugment *pita, const char *strText);
};

class CInfoTipAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  CString ita_strSimple;                 // wins when not empty
  IDENT ita_idRegistered;                // a tip registered with the info-tip machinery
  CDataType *ita_pdtComposed = nullptr;  // the type whose composer builds the tip
  CMetaPointer ita_mpObject;             // what the registered or composed tip describes

  CInfoTipAugment(void);
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  void OnDetachedFromNode(CGuiNode *pgn) override;

  // TRUE when the node has a tip to show, and shows it.
  BOOL OnCreateInfoTip(void);
  // TRUE when the event asked for a tip (which is then requested).
  BOOL OnMouse(MouseEventType met);
};

IInfoTipAugment *guiGetInfoTipAugment(CGuiNode *pgn);
// A null node or one that has an info tip augment is a report and null.
IInfoTipAugment *guiAddInfoTipAugment(CGuiNode *pgn);
