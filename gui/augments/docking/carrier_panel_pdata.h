#pragma once
// What a carrier panel remembers across runs: per remembered deck its name,
// weight and the full identifiers of its nodes in tab order, kept in the
// preserved data under the panel's full identifier. Nodes and decks are
// named, never pointed at, so the record outlives them; a record read back
// can at worst name panels, decks and nodes that do not exist.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "gui/core/nodes/custom_data.h"

class CCargoDeckPData {
public:
  IDENT cdpd_idIdentifier;  // the deck's name
  FLOAT cdpd_fSizeWeight = 1.0f;  // at the last store; never applied
  CStaticStackArray<IDENT> cdpd_aidCargoNodes;  // in tab order

  CCargoDeckPData(void) { cdpd_aidCargoNodes.SetGrowStep(16); }
  // The index of the node in the list, or -1.
  INDEX FindNode(IDENT idNode) const;
};

template <> struct ContainerElementType<CCargoDeckPData> {
  static CDataType *Get(void) { return md_pdtTypeOf<CCargoDeckPData>; }
};

class CCarrierPanelPData : public CCustomData {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CCargoDeckPData> cppd_acdpdDecks;  // in layout order

  CCarrierPanelPData(void) { cppd_acdpdDecks.SetGrowStep(16); }
  // The panel's record in the holder; made and added when missing and
  // asked to, else null.
  static CCarrierPanelPData *FindOrCreate(CCustomDataHolder *pcdh, IDENT idIdentifier, BOOL bCreate);
  // The index of the remembered deck of the name, or -1.
  INDEX FindDeck(IDENT idDeck) const;
  // The index of the remembered deck listing the node, or -1.
  INDEX FindDeckOfNode(IDENT idNode) const;
};
