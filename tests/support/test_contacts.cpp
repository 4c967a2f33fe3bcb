/*
 * Keeps a list of body pairs and turns it into contact joints on each update, reading only the
 * bodies' current placements. The pairs last as long as the object, while the joints live until
 * the next update, a clear or the destructor. Bodies are held by plain pointer, so they must
 * outlive the updates that use them. Every surface is treated as level, with its normal straight
 * up.
 */
#include "tests/support/test_contacts.h"

#include <cmath>

#include "core/memory/memory.h"
#include "engine/physics/body.h"
#include "engine/physics/contact_joint.h"
#include "tests/support/joint_links.h"

CTestContacts::~CTestContacts() { Clear(); }

void CTestContacts::AddBoxOnGround(CBody *pbo, const Vector3f &vHalfSize, FLOAT fGroundY) {
  // The radius of -1 marks the pair as a box; a null lower body means the ground.
  tc_aPairs.push_back({pbo, vHalfSize, -1.0f, nullptr, {0, 0, 0}, fGroundY});
}

void CTestContacts::AddSphereOnGround(CBody *pbo, FLOAT fRadius, FLOAT fGroundY) {
  tc_aPairs.push_back({pbo, {0, 0, 0}, fRadius, nullptr, {0, 0, 0}, fGroundY});
}

void CTestContacts::AddBoxOnBox(CBody *pboUpper, const Vector3f &vHalfUpper, CBody *pboLower,
                                const Vector3f &vHalfLower) {
  tc_aPairs.push_back({pboUpper, vHalfUpper, -1.0f, pboLower, vHalfLower, 0.0f});
}

void CTestContacts::Clear(void) {
  // Newest first: each is then at the head of its bodies' lists, and leaving
  // them does not walk past the others.
  for (size_t i = tc_apjoContacts.size(); i-- > 0;) {
    CContactJoint *pjo = tc_apjoContacts[i];
    pjo->Detach();
    memDeleteObject(pjo);
  }
  tc_apjoContacts.clear();
}

CContactJoint *CTestContacts::MakeContact(CBody *pboSrc, CBody *pboDst, const Vector3f &vPoint,
                                          const Vector3f &vSurfaceNormal, FLOAT fDepth) {
  // The caller owns the new joint. Update keeps its joints in the list from which Clear detaches
  // and deletes them.
  CContactJoint *pjo = new (mdGetType<CContactJoint>()) CContactJoint;
  pjo->jo_vPosition = vPoint;
  // The destination (the surface) separates from the source (the body)
  // against the surface's normal.
  pjo->jo_vNormal = -vSurfaceNormal;
  pjo->jo_fDepth = fDepth;
  // Only positions are subtracted, with no turn into the body's frame, so the offsets stay in
  // world axes. Without a destination body the world's origin takes its place.
  pjo->jo_vInSrc = vPoint - pboSrc->as_qvAbsPlacement.v;
  pjo->jo_vInDst = pboDst != nullptr ? vPoint - pboDst->as_qvAbsPlacement.v : vPoint;
  tstLinkJoint(pjo, pboSrc, pboDst);
  return pjo;
}

void CTestContacts::Update(void) {
  // This comes before the sleep check, so a pair that has fallen asleep also loses its old
  // contacts.
  Clear();
  for (const Pair &p : tc_aPairs) {
    const QuatVect &qv = p.p_pboUpper->as_qvAbsPlacement;
    if (!p.p_pboUpper->HasFlags(ASF_ACTIVE) && (p.p_pboLower == nullptr || !p.p_pboLower->HasFlags(ASF_ACTIVE))) {
      continue;  // asleep on something asleep: nothing to hold
    }
    // A sphere's bottom or a box's eight corners, kept on the stack: this
    // runs for every pair every step.
    Vector3f avPoints[8];
    INDEX ctPoints = 0;
    if (p.p_fRadius >= 0.0f) {
      avPoints[ctPoints++] = qv.v - Vector3f{0.0f, p.p_fRadius, 0.0f};
    } else {
      const Matrix33f mR = mthQuatToMatrix(qv.q);
      for (INDEX i = 0; i < 8; i++) {
        // The three low bits of i choose the signs: i = 5 is the corner +x, -y, +z.
        const Vector3f vLocal = {(i & 1) ? p.p_vHalfUpper.x : -p.p_vHalfUpper.x,
                                 (i & 2) ? p.p_vHalfUpper.y : -p.p_vHalfUpper.y,
                                 (i & 4) ? p.p_vHalfUpper.z : -p.p_vHalfUpper.z};
        avPoints[ctPoints++] = qv.v + mR * vLocal;
      }
    }
    FLOAT fSurface = p.p_fGroundY;
    if (p.p_pboLower != nullptr) {
      const Vector3f vLower = p.p_pboLower->as_qvAbsPlacement.v;
      // The lower body's rotation is not read, so its top is right only while it stands unturned.
      fSurface = vLower.y + p.p_vHalfLower.y;
    }
    for (INDEX iPoint = 0; iPoint < ctPoints; iPoint++) {
      const Vector3f &v = avPoints[iPoint];
      // With the ground at 0 and the default margin, a corner at 0.005 still gets a contact, of
      // depth -0.005; one at 0.02 gets none.
      if (v.y > fSurface + tc_fMargin) continue;
      if (p.p_pboLower != nullptr && tc_bWithinLowerFace) {
        const Vector3f vLower = p.p_pboLower->as_qvAbsPlacement.v;
        if (std::fabs(v.x - vLower.x) > p.p_vHalfLower.x || std::fabs(v.z - vLower.z) > p.p_vHalfLower.z) continue;
      }
      const Vector3f vOnSurface = {v.x, fSurface, v.z};
      tc_apjoContacts.push_back(MakeContact(p.p_pboUpper, p.p_pboLower, vOnSurface, {0, 1, 0}, fSurface - v.y));
    }
  }
}
