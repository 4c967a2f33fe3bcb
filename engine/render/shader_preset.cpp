/*
 * Gives each shader configuration an argument block of its own and cuts a preset's list of
 * configurations down to the wanted platforms. Blocks are cloned through their run-time type, so
 * copying a configuration clones the block, moving hands it over and destruction deletes it. Hooks
 * registered in the declarations at the end replace the block when the shader is changed and reset
 * the preset's bone limit after reading or a change.
 */
#include "engine/render/shader_preset.h"

#include <cstring>
#include <utility>

#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "engine/render/resolve_in_place.h"

static_assert(sizeof(EPlatform) == sizeof(ULONG), "platform masks are read as 32 bits");

CShaderArgs *shaCloneArgs(const CShaderArgs *psa) {
  if (psa == nullptr) return nullptr;
  // The new object is made from the run-time type of the source, so a derived argument class keeps
  // its own members without this function knowing the class.
  CObject *pobj = static_cast<CObject *>(mdCreateObject(psa->mdGetDataType()).mp_pvObject);
  CShaderArgs *psaNew = dynamic_cast<CShaderArgs *>(pobj);
  if (psaNew == nullptr) {
    // An object of another kind is deleted here, as nobody else holds it, and the caller gets null
    // as for a null source.
    if (pobj != nullptr) memDeleteObject(pobj);
    return nullptr;
  }
  psaNew->CopyFrom(*psa);
  return psaNew;
}

namespace {
void DeleteArgs(CShaderArgs *&psa) {
  if (psa != nullptr) memDeleteObject(psa);
  psa = nullptr;
}

// The configuration's arguments follow its shader: a new shader brings a
// copy of its default block, no shader no block.
ULONG ConfigAfterChange(CDataType *, void *pvObject, CDataType *, void *pvMember) {
  CShaderConfig &sc = *static_cast<CShaderConfig *>(pvObject);
  // A change to the arguments or the platform must not reset the block, or edited values would be
  // lost.
  if (pvMember != &sc.sc_pshShader) return 0;
  renResolveInPlace(sc.sc_pshShader);
  CShader *psh = sc.sc_pshShader.Get();
  if (psh == nullptr || psh->sh_psaDefault == nullptr) {
    DeleteArgs(sc.sc_pspParams);
    return 0;
  }
  CShaderArgs *psaNew = shaCloneArgs(psh->sh_psaDefault);
  DeleteArgs(sc.sc_pspParams);
  sc.sc_pspParams = psaNew;
  return 0;
}

// Model rendering reads the preset's bone-matrix limit per surface.
void PresetAfterRead(CDataType *, void *pvObject) {
  static_cast<CShaderPreset *>(static_cast<CObject *>(pvObject))->mtr_iMaxBoneMatrices = 255;
}

ULONG PresetAfterChange(CDataType *pdt, void *pvObject, CDataType *, void *) {
  PresetAfterRead(pdt, pvObject);
  return 0;
}
}  // namespace

CShaderConfig::CShaderConfig(const CShaderConfig &sc)
    : sc_pshShader(sc.sc_pshShader), sc_pspParams(shaCloneArgs(sc.sc_pspParams)), sc_plaPlatform(sc.sc_plaPlatform) {}

// The source is left with a null block, so its destructor has nothing to delete and the block
// keeps one owner.
CShaderConfig::CShaderConfig(CShaderConfig &&sc) noexcept
    : sc_pshShader(sc.sc_pshShader),
      sc_pspParams(std::exchange(sc.sc_pspParams, nullptr)),
      sc_plaPlatform(sc.sc_plaPlatform) {}

CShaderConfig &CShaderConfig::operator=(const CShaderConfig &sc) {
  if (this == &sc) return *this;
  // The clone is made before the old block goes and before the shader is assigned.
  CShaderArgs *psaNew = shaCloneArgs(sc.sc_pspParams);
  DeleteArgs(sc_pspParams);
  sc_pspParams = psaNew;
  sc_pshShader = sc.sc_pshShader;
  sc_plaPlatform = sc.sc_plaPlatform;
  return *this;
}

CShaderConfig &CShaderConfig::operator=(CShaderConfig &&sc) noexcept {
  if (this == &sc) return *this;
  DeleteArgs(sc_pspParams);
  sc_pspParams = std::exchange(sc.sc_pspParams, nullptr);
  sc_pshShader = sc.sc_pshShader;
  sc_plaPlatform = sc.sc_plaPlatform;
  return *this;
}

CShaderConfig::~CShaderConfig() { DeleteArgs(sc_pspParams); }

void CShaderPreset::PrepareForPlatforms(INDEX iPlatformMask) {
  CStaticArray<CShaderConfig> &asc = sc_ascShaderConfigs;
  // Going from the end, a removal shifts only entries already looked at. With platform bits 1, 2,
  // 1 and mask 1, index 1 is removed, the last entry moves into its place, and index 0 is still
  // tested.
  for (INDEX i = asc.Count() - 1; i >= 0; i--) {
    // Read as bits: a file may hold platform bits this build has no name for.
    ULONG ulPlatforms;
    std::memcpy(&ulPlatforms, &asc[i].sc_plaPlatform, sizeof(ulPlatforms));
    if (ulPlatforms & ULONG(iPlatformMask)) continue;
    // Moving passes the blocks down without cloning; the last entry ends up without one before it
    // is cut off.
    for (INDEX j = i; j + 1 < asc.Count(); j++) asc[j] = std::move(asc[j + 1]);
    asc.Resize(asc.Count() - 1);
  }
}

void CShaderPreset::Finalize(INDEX iPlatformMask, const CString &strFileName) {
  CResource::Finalize(iPlatformMask, strFileName);
  PrepareForPlatforms(iPlatformMask);
}

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CShaderConfig, 2)
    MD_MEMBER(Ptr<CShader>, sc_pshShader, 1, SMF_DELETE | SMF_BROWSE | SMF_AUTOEXPAND, "Shader")
    MD_MEMBER(CShaderArgs *, sc_pspParams, 2, SMF_OWNED, "Arguments")
    MD_MEMBER(EPlatform, sc_plaPlatform, 3, 0, "Platform")
    MD_OPERATION(MDF_CHANGENOTIFY, &ConfigAfterChange)
  MD_END_CLASS()

  MD_CLASS(CShaderPreset, CResource, 3)
    MD_CAPTION("ShaderPreset")
    MD_MEMBER(CStaticArray<CShaderConfig>, sc_ascShaderConfigs, 1,
              SMF_NEW | SMF_RESIZE | SMF_REARRANGE | SMF_AUTOEXPAND, "Configurations")
    MD_MEMBER(Ptr<CMaterialAttributes>, mtr_pmaAttributes, 2, SMF_NONE | SMF_BROWSE, "Material attributes")
    MD_MEMBER(INDEX, mtr_iMaxBoneMatrices, 3, 0)
    MD_OPERATION(MDF_AFTERREAD, &PresetAfterRead)
    MD_OPERATION(MDF_CHANGENOTIFY, &PresetAfterChange)
  MD_END_CLASS()
}
