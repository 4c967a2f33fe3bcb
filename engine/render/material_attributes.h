#pragma once
// Physical material attributes of surfaces and the engine-wide default; the
// service that makes presets and attributes loadable.

#include "core/meta/types/type_variable.h"
#include "core/objects/ptr.h"
#include "core/resources/resource.h"
#include "core/types.h"

class CMaterialAttributes : public CResource {
public:
  MD_DECLARE_TYPE()
  FLOAT ma_fBuoyancyDensity = 1000.0f;
  FLOAT ma_fFriction = 0.707f;
  FLOAT ma_fRollingFriction = 0.1f;
  FLOAT ma_fBounce = 0.54772198f;  // the float 0x3F0C3782
};

// Empty before engine start-up.
extern Ptr<CMaterialAttributes> mtr_pmaDefaultAttributes;

// Creates the default material attributes (buoyancy density 1000, friction
// 0.707, rolling friction 0.1, bounce 0.5477). Engine start-up calls it once.
void mtrInitDefaultMaterialAttributes(void);

// Start and stop of the "MaterialAttributes" service: the file types of
// presets and attributes, and the creation of new presets by type name.
void mtrStartMaterialService(void);
void mtrStopMaterialService(void);
// A preset with one configuration of the default shader drawing a white,
// lit, textured pass; the creation callback of "CShaderPreset".
CResource *mtrNewShaderPreset(IDENT idTypeName);
