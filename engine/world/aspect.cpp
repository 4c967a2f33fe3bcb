/*
 * Maintains a tree of placements in which each aspect stores its position relative to its parent
 * and a cached world position. Moving an aspect recomputes its own cache and pushes the change
 * down through its children, while linking and unlinking rewrite the relative placement so that
 * the world one stays put. Those link operations rely on the cache being current, whereas
 * aspComputeAbsPlacement rebuilds it from the relative placements alone. Hooks at the end restore
 * the cache after an aspect is copied or read.
 */
#include "engine/world/aspect.h"

#include <vector>

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/generic_operations.h"
#include "engine/world/entity.h"
#include "engine/world/placement.h"

CAspect::CAspect(void) : as_qvRelPlacement(ASP_IDENTITYPLACEMENT), as_qvAbsPlacement(ASP_IDENTITYPLACEMENT) {}

CAspect::~CAspect() {
  Unlink();
  // The child list is taken off first, then each child's next pointer is read before its links are
  // cleared. A child's new relative placement is its world placement, composed from this aspect's
  // cached one, because it becomes a root.
  CAspect *pasChild = as_pasFirstChild;
  as_pasFirstChild = nullptr;
  while (pasChild != nullptr) {
    CAspect *pasNext = pasChild->as_pasNextSibling;
    pasChild->as_qvRelPlacement = aspComposePlacement(as_qvAbsPlacement, pasChild->as_qvRelPlacement);
    pasChild->as_pasParent = nullptr;
    pasChild->as_pasNextSibling = nullptr;
    pasChild = pasNext;
  }
}

void CAspect::Initialize(void) {
  // This also runs on a fresh copy, whose flags may carry the source's registration although the
  // copy itself has not been registered.
  ClearFlags(ASF_ADDEDTODOMAIN);
  OnPlacementChanged();
}

// When the parent chain loops, the computation fails and the cached placement keeps its old value.
void CAspect::UpdateAbsPlacement(void) { aspComputeAbsPlacement(this, as_qvAbsPlacement); }

void CAspect::Unlink(void) {
  CAspect *pasParent = as_pasParent;
  if (pasParent == nullptr) return;
  // At a root the relative placement is the world placement, so the cached value is moved over
  // before the parent link goes.
  as_qvRelPlacement = as_qvAbsPlacement;
  if (pasParent->as_pasFirstChild == this) {
    pasParent->as_pasFirstChild = as_pasNextSibling;
  } else {
    // Siblings are linked one way, so the predecessor has to be searched for from the first child.
    for (CAspect *pas = pasParent->as_pasFirstChild; pas != nullptr; pas = pas->as_pasNextSibling) {
      if (pas->as_pasNextSibling == this) {
        pas->as_pasNextSibling = as_pasNextSibling;
        break;
      }
    }
  }
  as_pasParent = nullptr;
  as_pasNextSibling = nullptr;
}

void CAspect::SetParent(CAspect *pasNewParent) {
  OnParentChanged(as_pasParent, pasNewParent);
  // From here as_qvRelPlacement holds the world placement in either case: Unlink stores it there
  // for a linked aspect, and a root has it there already. The conversion to the new parent below
  // depends on this.
  Unlink();
  if (pasNewParent == nullptr) return;
  as_pasNextSibling = pasNewParent->as_pasFirstChild;
  pasNewParent->as_pasFirstChild = this;
  as_pasParent = pasNewParent;
  // The world placement stays; only its expression relative to the parent
  // changes, so the cached world placement is left alone.
  as_qvRelPlacement = aspRelativePlacement(pasNewParent->as_qvAbsPlacement, as_qvRelPlacement);
  if (pasNewParent->HasFlags(ASF_ACTIVE)) Activate();
}

void CAspect::OnPlacementChanged(void) {
  SetFlags(ASF_INITIALIZED);
  aspComputeAbsPlacement(this, as_qvAbsPlacement);
}

void CAspect::OnParentChanged(CAspect *, CAspect *) {}

void CAspect::PropagatePlacement(const QuatVect &qvPrevious, const QuatVect &qvNew) {
  for (CAspect *pas = as_pasFirstChild; pas != nullptr; pas = pas->as_pasNextSibling) {
    const BOOL bInitialized = pas->HasFlags(ASF_INITIALIZED);
    // If the parent moves from x = 10 to x = 15 unrotated, a child at relative x = 2 goes from 12
    // to 17, and those two values are passed on to its own children. An uninitialised child still
    // gets its new world placement, but the move stops there.
    pas->as_qvAbsPlacement = aspComposePlacement(qvNew, pas->as_qvRelPlacement);
    if (bInitialized) {
      pas->PropagatePlacement(aspComposePlacement(qvPrevious, pas->as_qvRelPlacement), pas->as_qvAbsPlacement);
    }
  }
}

void CAspect::PropagatePlacementLerp(const QuatVect &qvStart, const QuatVect &qvEnd, FLOAT *pfHitFraction,
                                     void *pvHit) {
  for (CAspect *pas = as_pasFirstChild; pas != nullptr; pas = pas->as_pasNextSibling) {
    if (!pas->HasFlags(ASF_INITIALIZED)) continue;
    // The same fraction and hit pointers go down every branch, so one result is gathered for the
    // whole subtree. No placement is changed.
    pas->PropagatePlacementLerp(aspComposePlacement(qvStart, pas->as_qvRelPlacement),
                                aspComposePlacement(qvEnd, pas->as_qvRelPlacement), pfHitFraction, pvHit);
  }
}

Vector3f CAspect::GetVelocity(void) {
  // The question climbs the parent chain until an override answers it or the root yields zero.
  return as_pasParent != nullptr ? as_pasParent->GetVelocity() : Vector3f{0.0f, 0.0f, 0.0f};
}

Vector3f CAspect::GetAngularVelocity(void) {
  return as_pasParent != nullptr ? as_pasParent->GetAngularVelocity() : Vector3f{0.0f, 0.0f, 0.0f};
}

// A child may re-link itself while it is told, so the next one is read first.
void CAspect::Activate(void) {
  for (CAspect *pas = as_pasFirstChild; pas != nullptr;) {
    CAspect *pasNext = pas->as_pasNextSibling;
    pas->Activate();
    pas = pasNext;
  }
}

void CAspect::Deactivate(void) {
  for (CAspect *pas = as_pasFirstChild; pas != nullptr;) {
    CAspect *pasNext = pas->as_pasNextSibling;
    pas->Deactivate();
    pas = pasNext;
  }
}

void CAspect::Refresh(void) {
  for (CAspect *pas = as_pasFirstChild; pas != nullptr;) {
    CAspect *pasNext = pas->as_pasNextSibling;
    pas->Refresh();
    pas = pasNext;
  }
}

void CAspect::SetRelPlacement(const QuatVect &qvRelative) {
  const QuatVect qvParent = as_pasParent != nullptr ? as_pasParent->as_qvAbsPlacement : ASP_IDENTITYPLACEMENT;
  // The old world placement must be worked out before the relative one is overwritten, since
  // propagation needs both ends of the move.
  const QuatVect qvPrevious = aspComposePlacement(qvParent, as_qvRelPlacement);
  as_qvRelPlacement = qvRelative;
  as_qvAbsPlacement = aspComposePlacement(qvParent, qvRelative);
  if (HasFlags(ASF_INITIALIZED)) PropagatePlacement(qvPrevious, as_qvAbsPlacement);
}

void CAspect::DeleteTree(void) {
  for (CAspect *pas = as_pasFirstChild; pas != nullptr;) {
    CAspect *pasNext = pas->as_pasNextSibling;
    // Deleting or detaching a child changes the sibling links, which is why the next child was
    // read beforehand. A child with another owner survives as a root at its current world
    // placement.
    if (pas->as_penOwner == as_penOwner) {
      pas->DeleteTree();
    } else {
      pas->SetParent(nullptr);
    }
    pas = pasNext;
  }
  // The object is gone after this line, so neither this method nor its caller may touch it again.
  memDeleteObject(this);
}

BOOL aspComputeAbsPlacement(const CAspect *pas, QuatVect &qvAbs) {
  if (pas == nullptr) return FALSE;
  // A damaged file may link a parent chain into a loop: the chain is checked
  // (two walkers, one twice as fast) before it is followed.
  const CAspect *pasSlow = pas;
  // For two aspects that are each other's parent, the slow walker goes A, B, A while the fast one
  // stays on A, so they meet after two steps. On a sound chain the fast walker runs off the root
  // first.
  const CAspect *pasFast = pas;
  while (pasFast != nullptr && pasFast->as_pasParent != nullptr) {
    pasSlow = pasSlow->as_pasParent;
    pasFast = pasFast->as_pasParent->as_pasParent;
    if (pasSlow == pasFast) return FALSE;
  }
  std::vector<const CAspect *> apasChain;
  for (const CAspect *pasUp = pas; pasUp != nullptr; pasUp = pasUp->as_pasParent) apasChain.push_back(pasUp);
  QuatVect qv = apasChain.back()->as_qvRelPlacement;
  // The chain runs from the aspect up to the root, so it is composed from the back: with three
  // entries, entry 2 is the start, then 1 and 0 follow. A lone root skips the loop and yields its
  // relative placement.
  for (size_t i = apasChain.size() - 1; i-- > 0;) qv = aspComposePlacement(qv, apasChain[i]->as_qvRelPlacement);
  qvAbs = qv;
  return TRUE;
}

void memDeleteTrackedObject(CAspect *pasArray) { mdDeleteTypedObject(pasArray, mdGetType<CAspect>()); }

namespace {
// The untyped address is taken as that of the CObject base, and the second cast then finds the
// aspect from it.
CAspect *AspectOf(void *pv) { return static_cast<CAspect *>(static_cast<CObject *>(pv)); }
void AspectAfterCopy(CDataType *, void *pv) { AspectOf(pv)->Initialize(); }
// Unlike the copy hook, this leaves the flags as they were read.
void AspectAfterRead(CDataType *, void *pv) { AspectOf(pv)->UpdateAbsPlacement(); }
}  // namespace

MD_DECLARATIONS(Engine) {
  MD_ENUM(AspectFlags, 1)
    MD_VALUE(ASF_INITIALIZED, "Initialized")
    MD_VALUE(ASF_ACTIVE, "Active")
    MD_VALUE(ASF_ADDEDTODOMAIN, "Added to domain")
  MD_END_ENUM()

  MD_STRUCT(CAspect, 3)
    MD_MEMBER(CAspect *, as_pasParent, 1, 0)
    MD_MEMBER(CAspect *, as_pasFirstChild, 2, 0)
    MD_MEMBER(CAspect *, as_pasNextSibling, 3, 0)
    MD_MEMBER(QuatVect, as_qvRelPlacement, 4, 0)
    MD_MEMBER(QuatVect, as_qvAbsPlacement, 7, 0)
    MD_MEMBER(CEntity *, as_penOwner, 5, 0)
    MD_MEMBER(AspectFlags, as_ulFlags, 6, 0)
    MD_OPERATION(MDF_AFTERCOPY, &AspectAfterCopy)
    MD_OPERATION(MDF_AFTERREAD, &AspectAfterRead)
  MD_END_CLASS()
}
