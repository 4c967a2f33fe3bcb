#pragma once
// A sun-like light: it shines along the negated z axis of its placement on
// the objects inside its influence box (given in its own frame). It may carry
// a baked shadow buffer, a global-illumination cube and the harmonics cached
// from that cube.

#include "core/objects/ptr.h"
#include "engine/render/light_source.h"

class CCubeGISHC;
class CShadowBuffer;
class CTexture;

class CDirectionalLightSource : public CLightSource {
public:
  MD_DECLARE_TYPE()
  Box3f ls_boxInfluence = {3e38f, 3e38f, 3e38f, -3e38f, -3e38f, -3e38f};  // empty
  FLOAT ls_fDiffuseBias = 1.0f;                                           // exponent of the diffuse term in light maps
  Ptr<CTexture> ls_ptxGICube;
  FLOAT ls_fGIScale = 1.0f;
  // The cube's change count when its harmonics were last computed.
  SQUAD ls_sqCubeChanges = -1;
  FLOAT ls_fGINormalSkew = 1.0f;
  Ptr<CShadowBuffer> ls_psbDepth;
  Ptr<CCubeGISHC> ls_pcgiSHC;

  CDirectionalLightSource(void);
  ~CDirectionalLightSource() override;

  Box3f GetLocalBox(void) override;
  BOOL BakeLightMap(CBakeTarget &bt, CTextureBakerLightMap &tblm) override;
  BOOL AddToObjectLighting(void) override;

  // The direction the light travels, in world space.
  Vector3f GetDirection(void) const;
  // Projects the global-illumination cube again when it changed since the
  // last projection (or never was projected).
  void UpdateGIHarmonics(void);
};
