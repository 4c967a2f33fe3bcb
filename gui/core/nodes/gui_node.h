#pragma once
// GUI nodes: the rectangles of the GUI tree. Every panel, decorator, layout
// node, control and the root node is a node: a GUI object with a parent,
// ordered children (index 0 the front-most), a placement relative to its
// parent, computed boxes, a scrollable logical area, an identifier and state
// flags.
//
// Coordinate spaces of a node N (pixels, y downwards): N's own space has its
// origin at the top-left of N's box, and N's client box is given in it. N's
// client-logical space is the scrollable area: its point p lies at own-space
// p + client.min - physical offset. An ordinary child's absolute box is in
// N's client-logical space, a non-client child's (decorators) in N's own
// space; the root's box is in screen pixels.

#include "core/containers/dynamic_container.h"
#include "core/math/box.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/input/input_event_types.h"
#include "gui/core/nodes/node_coords.h"

class CDrawPort;
class CGuiNode;

enum GNodeFlags : ULONG {
  GNF_HIDDEN = 1,       // hidden by its own state
  GNF_HIDDENBP = 2,     // hidden because an ancestor is hidden
  GNF_CUSTOMPAINT = 4,  // the parent's paint skips it
  GNF_INITIALIZED = 8,
  GNF_QUEUED_INV = 0x20000000u,  // in the repaint queue
  GNF_QUEUED_RES = 0x40000000u,  // in the resize queue
  GNF_QUEUED_SRT = 0x80000000u,  // in the child-order queue
};

class CGNodePrivate {
public:
  CGuiNode *gnp_pgnParent = nullptr;
  Box2l gnp_boxClient = GUI_INVALID_BOX;    // in the node's own space
  Box2l gnp_boxAbsolute = GUI_INVALID_BOX;  // in the parent's space (see above)
  CGNodeRect gnp_rcRelative;                // the placement
  Vector2l gnp_vLogicalSize = GUI_INVALID_SIZE;
  Vector2l gnp_vPhysicalOffset = {0, 0};
  IDENT gnp_idIdentifier;
  ULONG gnp_ulFlags = 0;  // GNodeFlags
  CDynamicContainer<CGuiNode> gnp_cgnChildNodes;

  CGNodePrivate(void);
  CGNodePrivate(const CGNodePrivate &) = delete;
  CGNodePrivate &operator=(const CGNodePrivate &) = delete;
};

// The handle base of nodes.
class IGuiNode : public IGuiObject {
public:
  MD_DECLARE_TYPE()
  ~IGuiNode(void) override = 0;

  CGuiNode *GetParent(void);
  IDENT GetIdentifier(void);
  void SetIdentifier(IDENT id);
  BOOL IsHidden(void);
  void SetPlacement(const CGNodeRect &rc);
  void SetPlacementBox(SLONG slX0, SLONG slY0, SLONG slX1, SLONG slY1);
  void SetPlacementCodes(const Box2l &boxCodes);
  void SetClientSize(const Vector2l &vSize);
  void GetAbsoluteBox(Box2l &boxOut);
  void GetClientBox(Box2l &boxOut);
  void GetTranslatedBox(Box2l &boxOut);
  void GetDesiredSize(Vector2l &vOut);
  void GetOwnDesiredSize(Vector2l &vOut);
  void Show(void);
  void Hide(void);
  void SetParent(CGuiNode *pgnParent);
  void Invalidate(void);
  void InvalidateLayout(void);
  BOOL Close(BOOL bForce);
};

// The implementation base of nodes.
class CGuiNode : public CGuiObject {
public:
  MD_DECLARE_TYPE()
  CGNodePrivate *gn_pgnp;  // owned

  CGuiNode(void);
  ~CGuiNode(void) override = 0;

  // Terminates the children and leaves the parent; TRUE.
  BOOL OnTerminate(void) override;

  virtual void OnCreate(void);
  virtual void OnInitialize(void);
  // Each visible child may carve its area out of the parent's client box.
  virtual void AdjustParentClientBox(Box2l &boxClient);
  // The placement resolved against the parent (zero boxes without one).
  virtual void ComputeBox(Box2l &boxOut);
  virtual void ComputeLogicalSize(Vector2l &vOut, const Box2l &boxClient);
  virtual void ClampPhysicalOffset(Vector2l &vOut, const Box2l &boxClient, const Vector2l &vLogical,
                                   const Vector2l &vRequested);
  // The child-order priority.
  virtual SLONG GetPriority(void);
  virtual BOOL IsNonClient(void);
  // (-1, -1): no preference.
  virtual void GetDesiredSize(Vector2l &vOut);
  virtual BOOL Idle(void);
  virtual BOOL PreIdle(void);
  virtual BOOL Update(void);
  // TRUE: refused, the node stays open.
  virtual BOOL Close(void);
  // The port covers the node's box in its own space.
  virtual BOOL Paint(CDrawPort *pdp);
  // The point is in the node's own space.
  virtual BOOL Mouse(MouseEventType met, const Vector2l &vPoint);
  virtual BOOL PreMouse(MouseEventType met, const Vector2l &vPoint);
  virtual BOOL Keyboard(KeyboardEventType ket, SLONG slKey, SLONG slRepeat);
  virtual void OnParentSet(CGuiNode *pgnParent);
  virtual void OnParentUnset(CGuiNode *pgnParent);
  virtual BOOL OnIdle(void);
  virtual BOOL OnPreIdle(void);
  virtual BOOL OnUpdate(void);
  virtual BOOL OnResized(void);
  virtual BOOL OnClose(void);
  virtual BOOL PaintContent(CDrawPort *pdpClient);
  virtual BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint);
  virtual BOOL OnMouseNC(MouseEventType met, const Vector2l &vPoint);
  virtual BOOL OnPreMouse(MouseEventType met, const Vector2l &vClientPoint);
  virtual BOOL OnPreMouseNC(MouseEventType met, const Vector2l &vPoint);
  virtual BOOL OnKeyboard(KeyboardEventType ket, SLONG slKey, SLONG slRepeat);
};

// The default of OnMouse: TRUE for every type but the wheel, a data drag
// passing over and an info-tip request.
BOOL guiIsConsumedMouseEvent(MouseEventType met);
