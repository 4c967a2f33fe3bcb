#pragma once
// The identifier augment ("Augment.Identifier"): a persistence identifier
// that stands for the node's own one wherever per-node state is kept in the
// GUI's preserved data (placements, splitter ratios, docking, carriers,
// column bars). It is made by its type identifier and filled through the
// metadata, as dialog layouts do; it has no add function and no setter.

#include "core/ident/ident.h"
#include "gui/core/nodes/gui_augment.h"

class CGuiNode;

class IIdentifierAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // A null or foreign handle is a report and the empty identifier.
  static IDENT GetIdentifier(IIdentifierAugment *pia);
};

class CIdentifierAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  IDENT ia_idIdentifier;
  // Declared for layouts and scripts; nothing combines identifiers.
  BOOL ia_bLeafCombiner = TRUE;
  BOOL ia_bRecursiveCombine = FALSE;

  CIdentifierAugment(void);
};

IIdentifierAugment *guiGetIdentifierAugment(CGuiNode *pgn);
// The identifier augment's identifier when the node has one, even an empty
// one (the node is then not remembered); else the node's own identifier.
IDENT guiGetNodeFullIdentifier(CGuiNode *pgn);
