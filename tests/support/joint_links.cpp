/*
 * Sets a joint's two body pointers, links it where a body exists, and enables it last.
 */
#include "tests/support/joint_links.h"

#include "engine/physics/body.h"
#include "engine/physics/joint.h"

void tstLinkJoint(CJoint *pjo, CBody *pboSrc, CBody *pboDst) {
  pjo->jo_pboSrc = pboSrc;
  pjo->jo_pboDst = pboDst;
  if (pboSrc != nullptr) {
    pjo->jo_pjoNextInSrc = pboSrc->bo_pjoFirst;
    pboSrc->bo_pjoFirst = pjo;
  }
  // Linking one body twice would make the joint its own successor and the list endless.
  if (pboDst != nullptr && pboDst != pboSrc) {
    pjo->jo_pjoNextInDst = pboDst->bo_pjoFirst;
    pboDst->bo_pjoFirst = pjo;
  }
  pjo->SetFlags(JOF_ENABLED);
}
