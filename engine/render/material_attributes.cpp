/*
 * Registers the file types of shader presets and material attributes, builds new presets on
 * request and creates the default attributes. Starting the service registers both types and the
 * creation callback, and stopping takes them back in reverse order. The default attributes come
 * from a separate call and do not depend on the service.
 */
#include "engine/render/material_attributes.h"

#include "core/meta/types/create_by_name.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/resources/browse_info.h"
#include "engine/render/default_shader_args.h"
#include "engine/render/resolve_in_place.h"
#include "engine/render/shader_preset.h"
#include "platform/textures/texture.h"

Ptr<CMaterialAttributes> mtr_pmaDefaultAttributes;

namespace {
const char *const mtr_astrPresetType[5] = {"CShaderPreset", "Material attributes", "*.mtr", "CShaderPreset",
                                           "ShaderPreset"};
const char *const mtr_astrAttributesType[5] = {"CMaterialAttributes", "Material attributes", "", "CMaterialAttributes",
                                               "MaterialAttributes"};
}  // namespace

void mtrInitDefaultMaterialAttributes(void) {
  mtr_pmaDefaultAttributes = new (mdGetType<CMaterialAttributes>()) CMaterialAttributes;
  CMaterialAttributes *pma = renResolveInPlace(mtr_pmaDefaultAttributes);
  // These four values repeat the member initialisers of the class, so a changed default has to be
  // changed in both places.
  pma->ma_fBuoyancyDensity = 1000.0f;
  pma->ma_fFriction = 0.707f;
  pma->ma_fBounce = 0.54772198f;
  pma->ma_fRollingFriction = 0.1f;
}

// Ignores the type name. When a part cannot be made, the preset is returned with what it has so
// far: one configuration without a shader, or a shader without parameters.
CResource *mtrNewShaderPreset(IDENT) {
  CShaderPreset *psp = new (mdGetType<CShaderPreset>()) CShaderPreset;
  psp->sc_ascShaderConfigs.New(1);
  CShaderConfig &sc = psp->sc_ascShaderConfigs[0];
  CResource *pres = mdCreateObjectByTypeName(IDENT::FromText("CShader"));
  // Holds the new object while its type is tested, so that one of another type is not left without
  // an owner.
  Ptr<CResource> pHold = pres;
  CShader *psh = dynamic_cast<CShader *>(pres);
  if (psh == nullptr) return psp;
  sc.sc_pshShader = psh;
  if (psh->sh_psaDefault == nullptr) return psp;
  // The preset gets its own copy of the arguments; writing the values below into the shader's
  // default block would change it for its other users.
  sc.sc_pspParams = shaCloneArgs(psh->sh_psaDefault);
  CDefaultShaderArgs *pdsa = dynamic_cast<CDefaultShaderArgs *>(sc.sc_pspParams);
  if (pdsa == nullptr) return psp;
  pdsa->dsa_savcFrontFill.value = 0xFFFFFFFF;
  pdsa->dsa_savcFrontWire.value = 0;
  pdsa->dsa_savbUnlit.value = 0;
  pdsa->dsa_savUVMap.value = IDENT::FromText("Default");
  CResource *presTexture = mdCreateObjectByTypeName(IDENT::FromText("CTexture"));
  Ptr<CResource> pHoldTexture = presTexture;
  // An object that is no texture is not assigned, and the texture argument keeps its cloned
  // default.
  if (dynamic_cast<CTexture *>(presTexture) != nullptr) pdsa->dsa_savTexture.value = presTexture;
  pdsa->dsa_savfStretchU.value = 10.0f;
  pdsa->dsa_savfStretchV.value = 10.0f;
  return psp;
}

void mtrStartMaterialService(void) {
  const char *const *a = mtr_astrPresetType;
  resRegisterFileType(a[0], a[1], a[2], a[3], a[4]);
  const char *const *b = mtr_astrAttributesType;
  resRegisterFileType(b[0], b[1], b[2], b[3], b[4]);
  mdRegisterCreateCallback(IDENT::FromText("CShaderPreset"), &mtrNewShaderPreset);
}

void mtrStopMaterialService(void) {
  mdUnregisterCreateCallback(IDENT::FromText("CShaderPreset"), &mtrNewShaderPreset);
  // Uses the same string tables as the start, so both calls name the same types.
  const char *const *b = mtr_astrAttributesType;
  resUnregisterFileType(b[0], b[1], b[2], b[3], b[4]);
  const char *const *a = mtr_astrPresetType;
  resUnregisterFileType(a[0], a[1], a[2], a[3], a[4]);
}

SVC_SERVICE(Engine, mtr_svcMaterialAttributes, "MaterialAttributes", "Application", 11, 100, SST_AUTOMATIC,
            &mtrStartMaterialService, &mtrStopMaterialService)

MD_DECLARATIONS(Engine) {
  MD_CLASS(CMaterialAttributes, CResource, 7)
    MD_MEMBER(FLOAT, ma_fBuoyancyDensity, 1, 0, "Buoyancy density")
    MD_MEMBER(FLOAT, ma_fFriction, 2, 0, "Friction")
    MD_MEMBER(FLOAT, ma_fRollingFriction, 3, 0, "Rolling friction")
    MD_MEMBER(FLOAT, ma_fBounce, 4, 0, "Bounce")
  MD_END_CLASS()
}
