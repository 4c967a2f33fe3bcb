#pragma once
// Decorators: nodes that frame their host (their parent) from its non-client
// area: borders, title bars, scroll bars, holder strips, column headers.
// During the host's layout each shown decorator, in child order, records the
// working box it is offered and may take a strip off it; what remains is the
// host's client box. Decorators are placed, painted and hit in the host's
// full area, and their desired sizes add to the host's.
//
// Each kind X has a handle I<X>Decorator and an implementation
// C<X>Decorator, registered under "Decorator.<X>" by its own service, made
// by guiCreate<X>Decorator with guiCreateNodeOfKind and found by
// guiGet<X>Decorator with guiFindChildOfKind. Handle operations are
// static functions taking the handle: a null or foreign handle is a report
// of that operation and the neutral answer.

#include "core/errors/code_guard.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/type_registry.h"

// Priorities of the child order (highest first): post decorators claim
// before decorators, decorators before ordinary nodes.
constexpr SLONG GUI_POST_DECORATOR_PRIORITY = 1000000;
constexpr SLONG GUI_DECORATOR_PRIORITY = 200000;

class IBaseDecorator : public IGuiNode {
public:
  MD_DECLARE_TYPE()
  ~IBaseDecorator(void) override = 0;
};

class CBaseDecorator : public CGuiNode {
public:
  MD_DECLARE_TYPE()
  // The working box the host's last layout offered, in the host's own
  // space; the empty box until the first one.
  Box2l bd_boxPhysical = GUI_INVALID_BOX;

  ~CBaseDecorator(void) override = 0;

  // Records the offered box and takes nothing of it.
  void AdjustParentClientBox(Box2l &boxClient) override;
  // The placement resolved inside the offered box.
  void ComputeBox(Box2l &boxOut) override;
  SLONG GetPriority(void) override;
  BOOL IsNonClient(void) override;

protected:
  // Whether the host offered a box yet.
  BOOL HasPhysicalBox(void) const;
};

// The decorator's geometry is its host's client box: a change of it lays
// out the host (and so the decorator) again.
void guiInvalidateDecoratorLayout(CGuiNode *pgnDecorator);
// Sorts the host's children by priority at once, so that the next layout
// offers the box to its decorators in their order.
void guiSortDecoratorHost(CGuiNode *pgnDecorator);

// A placement resolved inside a box offered by the host's layout (the
// empty box until one was offered): the decorators' way of placing.
void guiResolveInOfferedBox(CGuiNode *pgn, const Box2l &boxOffered, Box2l &boxOut);
// The placement of a strip of the thickness along the side of the offered
// box; FALSE (nothing written) for a value that is no side.
BOOL guiGetStripPlacement(GNodeSide gns, SLONG slSize, CGNodeRect &rcOut);
// Takes the strip off the side of the box; no side takes nothing.
void guiTakeStrip(Box2l &box, GNodeSide gns, SLONG slSize);

// The full-area placement: the decorator covers its whole offered box.
inline const CGNodeRect &guiDecoratorFullArea(void) { return grcFullArea; }

// Creates a decorator of the kind under the parent: the object, kept only
// when its handle is of class I, with its creation open (closed on every
// way out, an exception included); its on-create and parent; then fSet
// (handle, node) applies the identifier, placement and the kind's settings
// in the kind's order; last the initialisation. Null after a report when
// nothing of class I could be made.
template <class I, class Set> I *guiCreateNodeOfKind(CGuiNode *pgnParent, IDENT idKind, Set fSet) {
  I *pi = guiCreateObjectOfClass<I>(idKind);
  if (pi != nullptr) guiBeginObjectCreation(pi);
  CGuiObjectCreation goc(pi);
  if (CODEGUARD_FAILS(pi != nullptr)) return nullptr;
  CGuiNode *pgn = guiGetNode(pi);
  guiCallNodeOnCreate(pgn);
  guiSetNodeParent(pgn, pgnParent);
  fSet(pi, pgn);
  if (pgn->IsNonClient()) guiSortDecoratorHost(pgn);
  guiInitializeNode(pgn);
  return pi;
}

// The child of the node with the identifier under the search flags
// (GFC_RECURSIVE, GFC_INCLUDE_HIDDEN) as handle I; null when there is none
// or it is of another class. A null node is the core search's report.
template <class I> I *guiFindChildOfKind(CGuiNode *pgn, IDENT idIdentifier, ULONG ulFlags) {
  CGuiNode *pgnFound = guiFindChild(pgn, idIdentifier, ulFlags);
  if (pgnFound == nullptr) return nullptr;
  IGuiObject *pgoi = guiGetObjectInterface(pgnFound);
  return guiIsObjectOfType(pgoi, mdGetType<I>()) ? static_cast<I *>(pgoi) : nullptr;
}

// The kind's type record: no base type, no end of creation.
template <class C, class I>
void guiRegisterNodeKind(IDENT idKind, GuiCreationBracket pfBeginCreation = &guiNoCreationBracket,
                         GuiClassSetUp pfClassSetUp = &guiNoClassSetUp) {
  guiRegisterObjectType(
      idKind, IDENT(), [](void) -> CGuiObject * { return new (mdGetType<C>()) C; },
      [](void) -> IGuiObject * { return new (mdGetType<I>()) I; }, pfBeginCreation, nullptr, pfClassSetUp);
}
