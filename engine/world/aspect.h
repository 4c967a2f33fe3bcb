#pragma once
// The placement tree: everything that has a position in a world is an aspect.
// An aspect knows its parent, its children (a singly linked list), its
// placement relative to the parent, its cached world placement and the entity
// that owns it. A parent does not own its children: deleting an aspect leaves
// its children where they were, as roots; DeleteTree deletes a subtree.

#include "core/math/quaternion.h"
#include "core/math/vector.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/types.h"

class CEntity;

// Bits 0 to 2 belong to the base class; the subclasses define their own bits
// from 0x10000 upward in the same word.
enum AspectFlags : ULONG {
  ASF_INITIALIZED = 0x1,    // receives propagated placements and sweep tests
  ASF_ACTIVE = 0x2,         // active in its domain (set by subclasses)
  ASF_ADDEDTODOMAIN = 0x4,  // registered with a domain (set by subclasses)
};

class CAspect : public CObject {
public:
  CAspect *as_pasParent = nullptr;  // null at a root
  CAspect *as_pasFirstChild = nullptr;
  CAspect *as_pasNextSibling = nullptr;
  QuatVect as_qvRelPlacement;  // the world placement at a root
  QuatVect as_qvAbsPlacement;  // cached world placement
  CEntity *as_penOwner = nullptr;
  AspectFlags as_ulFlags = AspectFlags(0);

  // Detached, identity placements, no owner, no flags.
  CAspect(void);
  // Detaches from the parent and leaves every child a root at its world
  // placement.
  ~CAspect() override;
  CAspect(const CAspect &) = delete;
  CAspect &operator=(const CAspect &) = delete;

  CDataType *mdGetDataType(void) const override = 0;
  // Clears ASF_ADDEDTODOMAIN and calls OnPlacementChanged.
  virtual void Initialize(void);
  // Recomputes the cached world placement, flags untouched.
  virtual void UpdateAbsPlacement(void);
  // Re-parents keeping the world placement; null detaches. An aspect linked
  // under an active parent is activated.
  virtual void SetParent(CAspect *pasNewParent);
  // Sets ASF_INITIALIZED and recomputes the cached world placement.
  // Subclasses notify their domain first.
  virtual void OnPlacementChanged(void);
  // Called before a re-parenting changes anything.
  virtual void OnParentChanged(CAspect *pasOldParent, CAspect *pasNewParent);
  // Moves the children from the previous to the new world placement.
  virtual void PropagatePlacement(const QuatVect &qvPrevious, const QuatVect &qvNew);
  // The sweep test of the integrator's tunnelling protection: the caller sets
  // the fraction to 1 and the hit to none; an aspect that finds an obstacle
  // sooner lowers the fraction and stores what it hit. The base forwards the
  // test to its initialised children.
  virtual void PropagatePlacementLerp(const QuatVect &qvStart, const QuatVect &qvEnd, FLOAT *pfHitFraction,
                                      void *pvHit);
  // The parent's, or zero at a root.
  virtual Vector3f GetVelocity(void);
  virtual Vector3f GetAngularVelocity(void);
  // The base passes these on to every child.
  virtual void Activate(void);
  virtual void Deactivate(void);
  virtual void Refresh(void);

  // Sets the relative placement, updates the world placement and, once
  // initialised, propagates the move.
  void SetRelPlacement(const QuatVect &qvRelative);
  // Deletes the aspect and its subtree of the same owner; children of other
  // owners are detached.
  void DeleteTree(void);

  BOOL HasFlags(ULONG ulFlags) const { return (as_ulFlags & ulFlags) != 0; }
  void SetFlags(ULONG ulFlags) { as_ulFlags = AspectFlags(as_ulFlags | ulFlags); }
  void ClearFlags(ULONG ulFlags) { as_ulFlags = AspectFlags(as_ulFlags & ~ulFlags); }

private:
  // Unlinks from the parent, keeping the world placement as the relative one.
  void Unlink(void);
};

// The world placement of an aspect, composed from the root down without
// reading cached placements. FALSE, and the output untouched, when the parent
// chain loops.
BOOL aspComputeAbsPlacement(const CAspect *pas, QuatVect &qvAbs);

// Deletes a counted array of aspects made through the engine heap: destroys
// every element and frees the block; null is ignored.
void memDeleteTrackedObject(CAspect *pasArray);
