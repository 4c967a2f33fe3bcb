#pragma once
// A directional light's baked shadow: the depth of its shadow casters seen
// along the light with an orthographic projection, 16 bits a texel, which
// darkens the objects that stand behind them. The baker renderable, a child
// of the light, renders it whenever it is updated.

#include "core/containers/static_array.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "core/meta/types/type_variable.h"
#include "core/resources/resource.h"
#include "engine/render/renderable.h"

class CShadowBuffer : public CResource {
public:
  MD_DECLARE_TYPE()
  INDEX sb_pixWidth = 0;
  INDEX sb_pixHeight = 0;
  // World space to the light's clip space (projection x light view).
  Matrix44f sb_mLightProjection = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  // Row by row, the first row at the top of the light's view (clip y = +1);
  // 65535 where nothing was drawn.
  CStaticArray<UWORD> sb_auwContent;

  // Size 0 x 0, the identity projection, no content.
  void Clear(void);
  // Nearest texels, when either side exceeds the maximum.
  void Downsample(INDEX iMaxSize);
  // Keeps the buffer within the occlusion-map limit outside the editor.
  virtual void LimitSize(void);
  // Prepares the buffer for a reduced target: below level 1 (or above it),
  // at most 256 a side.
  virtual void ReduceForTarget(INDEX iLevel);

  // TRUE with the shadow factor K (0.1 in full shadow, 1 in the open) at a
  // world point inside the light's projection; FALSE outside it or without
  // content.
  BOOL GetShadowFactor(const Vector3f &vPoint, FLOAT &fK) const;
};

// Renders its parent directional light's shadow buffer when updated. Its box
// is large enough that every view collects it.
class CShadowBufferBaker : public CRenderable {
public:
  MD_DECLARE_TYPE()
  Box3f GetLocalBox(void) override;
  BOOL TestRay(void) override;
  void UpdateShaderModifiers(void) override;
};
