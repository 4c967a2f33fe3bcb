#pragma once
// Contacts made the simplest way, in place of collision detection: boxes and
// spheres resting on a ground plane (y = a height) or boxes on the top face
// of another, unturned box. Each update replaces last step's contact joints
// by new ones from the bodies' current placements: one per box corner (or
// sphere bottom) that lies below the surface, with a unit normal and offsets
// in world axes.

#include <vector>

#include "core/math/vector.h"
#include "core/types.h"

class CBody;
class CContactJoint;

class CTestContacts {
public:
  CTestContacts(void) = default;
  ~CTestContacts();
  CTestContacts(const CTestContacts &) = delete;
  CTestContacts &operator=(const CTestContacts &) = delete;

  void AddBoxOnGround(CBody *pbo, const Vector3f &vHalfSize, FLOAT fGroundY);
  void AddSphereOnGround(CBody *pbo, FLOAT fRadius, FLOAT fGroundY);
  void AddBoxOnBox(CBody *pboUpper, const Vector3f &vHalfUpper, CBody *pboLower, const Vector3f &vHalfLower);
  // Contacts are made where a corner lies less than this above the surface.
  FLOAT tc_fMargin = 0.01f;
  // Box on box: only corners above the lower box's top face, or anywhere on
  // the plane of that face.
  BOOL tc_bWithinLowerFace = TRUE;

  // Forgets the old contacts without waking anything and makes new ones.
  void Update(void);
  INDEX Count(void) const { return INDEX(tc_apjoContacts.size()); }
  CContactJoint *Contact(INDEX i) const { return tc_apjoContacts[size_t(i)]; }
  void Clear(void);

  // One contact joint of a body (source) against a surface point of another
  // body or of the world, normal pointing from the surface into the body's
  // side reversed, as the rows expect.
  static CContactJoint *MakeContact(CBody *pboSrc, CBody *pboDst, const Vector3f &vPoint,
                                    const Vector3f &vSurfaceNormal, FLOAT fDepth);

private:
  struct Pair {
    CBody *p_pboUpper;
    Vector3f p_vHalfUpper;
    FLOAT p_fRadius;    // below 0 for a box
    CBody *p_pboLower;  // null: the ground
    Vector3f p_vHalfLower;
    FLOAT p_fGroundY;
  };
  std::vector<Pair> tc_aPairs;
  std::vector<CContactJoint *> tc_apjoContacts;
};
