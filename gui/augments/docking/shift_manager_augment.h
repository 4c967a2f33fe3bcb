#pragma once
// The shift manager and shift client augments ("Augment.ShiftManager",
// "Augment.ShiftClient"): a node with the manager is a small window manager
// for its children that carry a client augment. It cascades new clients,
// keeps at most one maximized over its whole area (the others hidden),
// restores it to where it was, remembers the client activated last, gives
// each client a maximize and a minimize stock action, and tells its node
// when clients come and go. A client only announces itself to its parent:
// when it is attached, moved to another parent and terminated.
//
// Both are made by type identifier; the manager is configured through its
// members.

#include "core/containers/dynamic_container.h"
#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/handles/typed_handle.h"
#include "gui/core/nodes/gui_augment.h"
#include "gui/core/nodes/node_coords.h"

class CGuiNode;

enum ShiftClientState : SLONG {
  SCS_NORMAL = 0,
  SCS_MAXIMIZED = 1,
  SCS_MINIMIZED = 2,  // what minimizing should do is not settled: never entered
};

class CShiftClientRecord {
public:
  CGNodeRect scr_rcRestore;  // the placement before maximizing; null coordinates until then
  ShiftClientState scr_scsState = SCS_NORMAL;
  Handle<CGuiNode> scr_hgnClient;
};

template <> struct ContainerElementType<CShiftClientRecord> {
  static CDataType *Get(void) { return md_pdtTypeOf<CShiftClientRecord>; }
};

class IShiftManagerAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
};

class CShiftManagerAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  BOOL sma_bAutoActivate = FALSE;                         // new and successor clients are activated
  BOOL sma_bAutoMaximize = TRUE;                          // clients are maximized on adding and removing
  BOOL sma_bMaximizeClients = TRUE;                       // maximized mode, as the user left it
  BOOL sma_bManualPlacements = FALSE;                     // new clients keep their own placement
  BOOL sma_bForceSystemEvents = FALSE;                    // hidden clients still get idle, pre-idle and update
  BOOL sma_bForbidenDecorators = FALSE;                   // a maximized client loses title bar and borders
  CStaticStackArray<CShiftClientRecord> sma_ascrRecords;  // in the order added
  Handle<CGuiNode> sma_hgnLastActiveClient;
  CDynamicContainer<CGuiNode> sma_cgnLastActive;  // by last activation, the most recent last

  CShiftManagerAugment(void);
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  void OnDetachedFromNode(CGuiNode *pgn) override;

  // The client's record index, or -1.
  INDEX FindClient(CGuiNode *pgnClient) const;
  // The index of the maximized record, or -1.
  INDEX FindMaximized(void) const;
  BOOL AddClient(CGuiNode *pgnClient);
  BOOL RemoveClient(CGuiNode *pgnClient);
  // A node that is not a client, or a client while one is maximized, is a
  // report and changes nothing.
  void Maximize(CGuiNode *pgnClient);
  // A node that is not a client is a report; a client that is not
  // maximized stays as it is.
  void Restore(CGuiNode *pgnClient);
  // Restores the maximized client and maximizes this one; FALSE after a
  // report when none is maximized.
  BOOL Switch(CGuiNode *pgnClient);
  void TrackActivation(CGuiNode *pgnClient);
  // Runs the pass on every client but the maximized one; FALSE when the
  // passes are not forced or none is maximized.
  BOOL ForceSystemPass(BOOL (CGuiNode::*pfPass)(void));
};

class IShiftClientAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
};

class CShiftClientAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  CShiftClientAugment(void);
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
};
