/*
 * Turns a box around the camera into a fog entry for the view being collected. Collect first
 * limits the settings, then carries the camera into the box's own space and lets GetStrength say
 * how deep inside it is. A positive strength is pushed with the colour and range onto the parent
 * view's fog list. The limits must come first, since GetStrength divides by the fade distance.
 */
#include "engine/render/haze.h"

#include <algorithm>
#include <cmath>

#include "core/meta/types/declare.h"
#include "engine/render/object_culling.h"
#include "engine/render/render_commands.h"
#include "engine/render/view_settings.h"

CHazeEffectRenderable::CHazeEffectRenderable(void) { SetFlags(ASF_HIGHPRIORITY); }

// Measures the straight distance from the point to the shrunk box, so the fade is rounded at the
// corners. With a box from 0 to 10 on each axis and a fade of 2, the shrunk box runs from 2 to 8;
// a point at (1, 5, 5) is 1 away and gets 0.5.
FLOAT CHazeEffectRenderable::GetStrength(const Vector3f &vLocal) const {
  const FLOAT f = re_fFadeDistance;
  FLOAT afMin[3] = {re_boxInfluence.x0 + f, re_boxInfluence.y0 + f, re_boxInfluence.z0 + f};
  FLOAT afMax[3] = {re_boxInfluence.x1 - f, re_boxInfluence.y1 - f, re_boxInfluence.z1 - f};
  FLOAT fDistanceSq = 0.0f;
  for (INDEX i = 0; i < 3; i++) {
    // A box thinner than twice the fade distance collapses to its middle.
    if (afMin[i] > afMax[i]) afMin[i] = afMax[i] = (afMin[i] + afMax[i]) * 0.5f;
    const FLOAT fOut = std::max({afMin[i] - vLocal[i], vLocal[i] - afMax[i], 0.0f});
    fDistanceSq += fOut * fOut;
  }
  return 1.0f - std::clamp(std::sqrt(fDistanceSq) / f, 0.0f, 1.0f);
}

void CHazeEffectRenderable::Collect(void) {
  if (!ren_rs.HasFlags(RSF_HAZE)) return;
  CEffectRenCmd *pec = CreateEffectRenCmd();
  if (pec == nullptr) return;
  pec->SetSortKey(0x20000);
  re_fFar = std::max(re_fFar, std::max(re_fNear, 0.01f));
  re_fFadeDistance = std::max(re_fFadeDistance, 0.001f);
  // The transpose of a rotation is its inverse, so this undoes the placement.
  const Matrix33f mRT = mthTransposeMatrix33(mthQuatToMatrix(as_qvAbsPlacement.q));
  const FLOAT fStrength = GetStrength(mRT * (renGetCameraPosition() - as_qvAbsPlacement.v));
  // The negated test turns NaN away as well.
  if (!(fStrength > 0.0f) || pec->rc_pvrcParent == nullptr) return;
  CFogContribution &fc = pec->rc_pvrcParent->vrc_afcFog.Push();
  fc.fc_iRed = INDEX(re_colHaze >> 16 & 0xFF);
  fc.fc_iGreen = INDEX(re_colHaze >> 8 & 0xFF);
  fc.fc_iBlue = INDEX(re_colHaze & 0xFF);
  fc.fc_iAlpha = INDEX(re_colHaze >> 24 & 0xFF);
  fc.fc_fStart = re_fNear;
  fc.fc_fEnd = re_fFar;
  fc.fc_fFar = re_fFarClip;
  fc.fc_fStrength = fStrength;
  fc.fc_fWeight = mthLength(re_boxInfluence.Max() - re_boxInfluence.Min());
}

MD_DECLARATIONS(Engine) {
  MD_ENUM(RenderingEffectFamily, 0)
    MD_VALUE(REF_DUMMY, "Dummy")
  MD_END_ENUM()

  MD_CLASS(CRenderingEffect, CAspect, 2)
  MD_END_CLASS()

  MD_CLASS(CHazeEffect, CRenderingEffect, 4)
  MD_END_CLASS()

  MD_CLASS(CHazeEffectRenderable, CRenderable, 3)
    MD_MEMBER(Box3f, re_boxInfluence, 1, 0)
    MD_MEMBER(FLOAT, re_fFadeDistance, 2, 0)
    MD_MEMBER(COLOR, re_colHaze, 3, 0)
    MD_MEMBER(FLOAT, re_fNear, 4, 0)
    MD_MEMBER(FLOAT, re_fFar, 5, 0)
    MD_MEMBER(FLOAT, re_fFarClip, 6, 0)
  MD_END_CLASS()
}
