#pragma once
// The direction augment ("Augment.Direction"): the axis along which a node's
// items are laid out, flowing down the tree. A node whose direction was set
// explicitly is a master and hands it to every follower below it; a follower
// takes the direction of its nearest master ancestor, else its own default.
// Bars and panels read it; dock panels set and release it by their side.

#include "gui/core/nodes/gui_augment.h"
#include "gui/core/nodes/node_coords.h"

class IDirectionAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and the
  // neutral answer (-1 for the getter).
  // Makes the node a master with the direction; its followers hear of a
  // change.
  static void SetDirection(IDirectionAugment *pda, GNodeDirection gnd);
  // Makes the node a follower again, with the inherited direction.
  static void ReleaseDirection(IDirectionAugment *pda);
  // Stored only: it counts at the next recomputation.
  static void SetDefaultDirection(IDirectionAugment *pda, GNodeDirection gnd);
  static GNodeDirection GetDirection(IDirectionAugment *pda);
};

class CDirectionAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  BOOL da_bMaster = FALSE;                          // set explicitly, passed down
  GNodeDirection da_gndDirection = GND_HORIZONTAL;  // the current one
  GNodeDirection da_gndDefault = GND_HORIZONTAL;    // a follower's without a master above

  CDirectionAugment(void);
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  void OnDetachedFromNode(CGuiNode *pgn) override;

  // Stores the direction and tells the node; FALSE when it was the current
  // one already (nothing happens then).
  BOOL ApplyDirection(GNodeDirection gnd);
  // The direction of the nearest master above the node, else the default.
  GNodeDirection InheritedDirection(void);
  // Tells the node and everything below it, hidden nodes included.
  void BroadcastChange(void);
};

// The node's "Augment.Direction" augment, or null.
IDirectionAugment *guiGetDirectionAugment(CGuiNode *pgn);
// A follower with the inherited direction; the default is stored after that,
// so it first counts at the next recomputation. A null node or one that has
// the augment is a report and null.
IDirectionAugment *guiAddDirectionAugment(CGuiNode *pgn, GNodeDirection gndDefault);
