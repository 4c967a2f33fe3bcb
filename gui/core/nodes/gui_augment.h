#pragma once
// Augments: GUI objects attached to a host GUI object to add behaviour to it
// without subclassing it. CGuiObjectAugment serves any host; CGNAugment only
// GUI nodes. Attaching, detaching and terminating go through the GUI object
// functions (guiAttachAugment, guiDetachAugment, guiTerminateObject).

#include "gui/core/nodes/gui_object.h"

class CGuiNode;

// The handle base of augments.
class IGuiObjectAugment : public IGuiObject {
public:
  MD_DECLARE_TYPE()
  ~IGuiObjectAugment(void) override = 0;
};

class CGuiObjectAugment : public CGuiObject {
public:
  MD_DECLARE_TYPE()
  IDENT goa_idIdentifier;               // "Augment.Cursor" ...; set by the derived class
  CGuiObject *goa_pgoObject = nullptr;  // the host; null while detached

  ~CGuiObjectAugment(void) override = 0;

  // Leaves the host, so that a host's termination ends with no augments.
  BOOL OnPreTerminate(void) override;
  // Called by guiAttachAugment after the host is set; the result is the
  // attachment's (TRUE: attached).
  virtual BOOL AttachToObject(CGuiObject *pgoHost);
  // Called by guiDetachAugment before the host is cleared.
  virtual void DetachFromObject(CGuiObject *pgoHost);
};

// The handle of node augments.
class IGNAugment : public IGuiObjectAugment {
public:
  MD_DECLARE_TYPE()
  ~IGNAugment(void) override = 0;
  // The node the augment is attached to; a handle of another kind is a
  // code-guard report and null.
  static CGuiNode *GetNode(IGNAugment *pgna);
};

class CGNAugment : public CGuiObjectAugment {
public:
  MD_DECLARE_TYPE()
  CGuiNode *gna_pgnNode = nullptr;  // the host node; null while detached

  ~CGNAugment(void) override = 0;

  // A host that is not a node is a code guard and FALSE, and the augment
  // leaves that host again.
  BOOL AttachToObject(CGuiObject *pgoHost) override;
  void DetachFromObject(CGuiObject *pgoHost) override;
  // Derived augments subscribe to their node's events here, and leave them.
  virtual BOOL OnAttachedToNode(CGuiNode *pgn);
  virtual void OnDetachedFromNode(CGuiNode *pgn);

  // The host node; detached, a code guard and null.
  CGuiNode *GetNode(void);
};

// The handle's implementation when it is an augment; null for a null handle
// or another object, without a report.
CGuiObjectAugment *guiGetObjectAugmentImpl(IGuiObject *pgoi);
// The handle's node-augment implementation; null for a null handle or
// another object, without a report.
CGNAugment *guiGetNodeAugmentImpl(IGuiObject *pgoi);
// The augment's identifier; a handle that is not an augment is a code guard
// and the empty identifier.
IDENT guiGetAugmentIdentifier(IGuiObject *pgoi);
// The object's handle when it is an augment handle; otherwise null.
IGuiObjectAugment *guiGetAugmentInterface(CGuiObject *pgo);
