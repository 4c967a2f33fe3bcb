#pragma once
// The persistent placement augment ("Augment.PersistentPlacement"): stores a
// node's current box under the node's full identifier in the GUI's preserved
// data and puts the node back into it later, possibly in another run.
// The augment holds nothing; the boxes live in one shared record,
// "PersistantData.NodePlacement", saved with the profile's preferences.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "gui/core/nodes/custom_data.h"
#include "gui/core/nodes/gui_augment.h"
#include "gui/core/nodes/node_coords.h"

class CGuiNode;

// One remembered placement.
class CNodePlacementPData {
public:
  IDENT nppd_idIdentifer;       // the node's full identifier: the key
  CGNodeRect nppd_rcPlacement;  // four fixed coordinates once stored
};

template <> struct ContainerElementType<CNodePlacementPData> {
  static CDataType *Get(void) { return md_pdtTypeOf<CNodePlacementPData>; }
};

class CPlacementPData : public CCustomData {
public:
  MD_DECLARE_TYPE()
  // In the order the identifiers were first stored.
  CStaticStackArray<CNodePlacementPData> ppd_anppdPlacements;

  CPlacementPData(void) { ppd_anppdPlacements.SetGrowStep(16); }
  CNodePlacementPData *Find(IDENT idFull);
};

class IPersistentPlacementAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report.
  // Remembers the node's current box; a node without full identifier is
  // never remembered.
  static void StorePlacement(IPersistentPlacementAugment *pppa);
  // Applies the remembered box; FALSE when there is none, or when what the
  // preferences file holds is no plausible box for the node.
  static BOOL RestorePlacement(IPersistentPlacementAugment *pppa);
};

class CPersistentPlacementAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  CPersistentPlacementAugment(void);
};

IPersistentPlacementAugment *guiGetPersistentPlacementAugment(CGuiNode *pgn);
// A null node or one that has the augment is a report and null.
IPersistentPlacementAugment *guiAddPersistentPlacementAugment(CGuiNode *pgn);
// Store or restore when the node has the augment; otherwise nothing.
void guiStoreNodePlacement(CGuiNode *pgn);
BOOL guiRestoreNodePlacement(CGuiNode *pgn);
// The holder's placement record of the identifier; made and added when
// missing and asked to, else null.
CPlacementPData *guiGetPlacementPData(CCustomDataHolder *pcdh, IDENT idIdentifier, BOOL bCreate);
