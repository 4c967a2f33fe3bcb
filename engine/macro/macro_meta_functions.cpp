/*
 * Answers spatial questions about two entities given by handle, and names the last event sender,
 * through function pointers that other code calls. Each spatial query resolves both handles first
 * and returns a fixed value if either is gone. The hooks must be filled before use and are null
 * again once cleared.
 */
#include "engine/macro/macro_meta_functions.h"

#include <cmath>

#include "core/handles/handles.h"
#include "core/hooks.h"
#include "core/math/quaternion.h"
#include "engine/macro/macro_interpreter.h"
#include "engine/world/entity.h"

namespace {
// The entities' handles arrive checked against the declared entity type, so
// a resolving handle names an entity.
CEntity *EntityOf(ULONG hen) { return static_cast<CEntity *>(hdlHandleToPointer(hen)); }

// Rᵀd: a world vector in the frame of the rotation q.
Vector3f ToFrame(const Quaternion4f &q, const Vector3f &d) {
  // Needs a unit quaternion. The sums below run down the columns, which applies the inverse
  // rotation: for 90 degrees about y, world (1, 0, 0) becomes (0, 0, 1).
  const FLOAT x = q.x, y = q.y, z = q.z, w = q.w;
  const FLOAT r00 = 1.0f - 2.0f * (y * y + z * z), r01 = 2.0f * (x * y - w * z), r02 = 2.0f * (x * z + w * y);
  const FLOAT r10 = 2.0f * (x * y + w * z), r11 = 1.0f - 2.0f * (x * x + z * z), r12 = 2.0f * (y * z - w * x);
  const FLOAT r20 = 2.0f * (x * z - w * y), r21 = 2.0f * (y * z + w * x), r22 = 1.0f - 2.0f * (x * x + y * y);
  return {r00 * d.x + r10 * d.y + r20 * d.z, r01 * d.x + r11 * d.y + r21 * d.z, r02 * d.x + r12 * d.y + r22 * d.z};
}
}  // namespace

ULONG macGetEventSender(void) { return mac_hobLastEventSender; }

FLOAT macGetDistance(ULONG henSrc, ULONG henDst) {
  CEntity *penSrc = EntityOf(henSrc);
  CEntity *penDst = EntityOf(henDst);
  // A real distance is never negative, so -1 tells a missing entity from two at the same place.
  if (penSrc == nullptr || penDst == nullptr) return -1.0f;
  const Vector3f d = penDst->GetPlacement().v - penSrc->GetPlacement().v;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

Vector3f macGetRelDistance3D(ULONG henSrc, ULONG henDst) {
  CEntity *penSrc = EntityOf(henSrc);
  CEntity *penDst = EntityOf(henDst);
  if (penSrc == nullptr || penDst == nullptr) return {0.0f, 0.0f, 0.0f};
  const QuatVect qvSrc = penSrc->GetPlacement();
  return ToFrame(qvSrc.q, penDst->GetPlacement().v - qvSrc.v);
}

Vector3f macGetViewAngle(ULONG henWatcher, ULONG henTarget) {
  CEntity *penWatcher = EntityOf(henWatcher);
  CEntity *penTarget = EntityOf(henTarget);
  if (penWatcher == nullptr || penTarget == nullptr) return {0.0f, 0.0f, 0.0f};
  const QuatVect qvWatcher = penWatcher->GetPlacement();
  Vector3f d = penTarget->GetPlacement().v - qvWatcher.v;
  FLOAT fScale = 1.0f / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // At zero distance the scale is infinite, and zero times infinity would give NaN; the cap keeps
  // the direction a zero vector.
  if (!(fScale <= 3e38f)) fScale = 3e38f;
  d = {d.x * fScale, d.y * fScale, d.z * fScale};
  const Vector3f l = ToFrame(qvWatcher.q, d);
  // Rounding can push l.y just past 1, where asin gives NaN, hence the clamp.
  const FLOAT fPitch = std::asin(std::fmax(-1.0f, std::fmin(1.0f, l.y)));
  // Heading 0 looks along -z, and a target at local -x gives +90. Nearly straight up or down, x
  // and z are too small to give a steady heading, so it is 0.
  const FLOAT fHeading = (l.y > 0.99f || l.y < -0.99f) ? 0.0f : std::atan2(-l.x, -l.z);
  return {fHeading * 57.295776f, fPitch * 57.295776f, 0.0f};
}

void macFillMetaFunctionHooks(void) {
  stb_pfGetEventSender = &macGetEventSender;
  stb_pfGetDistance = &macGetDistance;
  stb_pfGetRelDistance3D = &macGetRelDistance3D;
  stb_pfGetViewAngle = &macGetViewAngle;
}

void macClearMetaFunctionHooks(void) {
  stb_pfGetEventSender = nullptr;
  stb_pfGetDistance = nullptr;
  stb_pfGetRelDistance3D = nullptr;
  stb_pfGetViewAngle = nullptr;
}
