#pragma once
// Model configurations: the model resource ("*.mdl"). It names what a model
// is made of (skeleton, meshes with their material overrides, animations,
// mechanisms, destruction, attached children) and the distances at which the
// renderer fades it out and stops drawing it, which it derives from its
// meshes' levels and materials after every read and copy.

#include "core/containers/dynamic_container.h"
#include "core/containers/static_array.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/math/box.h"
#include "core/math/quaternion.h"
#include "core/meta/types/target_platforms.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/objects/ptr.h"
#include "core/resources/resource.h"
#include "engine/model/anim_host.h"
#include "engine/model/mesh.h"
#include "engine/model/model_instance.h"
#include "engine/model/skeleton.h"

class CDestructionHolder;
class CMechanismTemplateHolder;
class CModelConfiguration;
class CShaderPreset;

// A material override of some surfaces of a mesh.
struct CMeshModifier {
  IDENT mm_idSurface;                        // empty: every surface
  IDENT mm_idMeshLOD;                        // empty: every level
  EPlatform mm_ulPlatforms = EPlatform(-1);  // where the override applies
  Ptr<CShaderPreset> mm_pmtrMaterial;

  // "lod:surface", an empty name shown as "<any>".
  CString mdGetName(void) const;
};

// In priority order: the first match wins.
struct CMeshModifierList {
  CStaticStackArray<CMeshModifier> mml_ammModifiers;
};

// One mesh of a configuration.
struct CMeshInstance {
  Ptr<CMesh> mshi_spMesh;
  CMeshModifierList *mshi_pmmlModifiers = nullptr;  // owned; may be null

  CMeshInstance(void) = default;
  ~CMeshInstance();
  // A move takes the modifier list along, so it is deleted once.
  CMeshInstance(CMeshInstance &&mshi) noexcept;
  CMeshInstance &operator=(CMeshInstance &&mshi) noexcept;
  CMeshInstance(const CMeshInstance &) = delete;
  CMeshInstance &operator=(const CMeshInstance &) = delete;
};

// A model attached to a bone of its parent (or to the parent itself).
struct CModelConfigChild {
  IDENT mcc_idName = IDENT::FromText("Unnamed");
  BOOL mcc_bHidden = FALSE;
  IDENT mcc_idTargetBone;  // empty: the parent model itself
  QuatVect mcc_qvTargetOffset = {MTH_IDENTITYQUAT, {0.0f, 0.0f, 0.0f}};
  CModelInstance mcc_miChild;

  // The name, with " (hidden)" when hidden.
  CString mdGetName(void) const;
};

// The configuration's anim host: it reports loaded bytes to, and names in
// messages, the configuration that owns it.
class CModelAnimHost : public CAnimHost {
public:
  MD_DECLARE_TYPE()
  CModelConfiguration *mah_pmcOwner = nullptr;  // set by the owner after making, reading or copying it

  void Notify(INDEX iArgument) override;
  CResource *GetOwner(void) override;
};

// Tools' data of a configuration; only owned and deleted here.
class CCustomModelData : public CObject {
public:
  MD_DECLARE_TYPE()
};

// Editors' data of a configuration; nothing in the engine makes one.
class CEditModelConfig : public CObject {
public:
  MD_DECLARE_TYPE()
};

class CModelConfiguration : public CResource {
public:
  MD_DECLARE_TYPE()
  Ptr<CSkeleton> mc_psklSkeletion;  // may be null
  CStaticArray<CMeshInstance> mc_amshMeshes;
  CModelAnimHost *mc_pmahAnimHost = nullptr;  // owned
  Ptr<CMechanismTemplateHolder> mc_pmthMechanisms;
  Ptr<CDestructionHolder> mc_pdhDestructions;
  CDynamicContainer<CModelConfigChild> mc_cmiChildren;                      // owned
  CCustomModelData *mc_pcmdCustomData = nullptr;                            // owned
  Box3f mc_boxBoundingBox = {-0.55f, -0.55f, -0.55f, 0.55f, 0.55f, 0.55f};  // in model space
  // Derived from the meshes and children (ComputeFadeDistances).
  FLOAT mc_fFadeOutStart = 3.0e38f;
  FLOAT mc_fFadeOutEnd = 3.0e38f;
  FLOAT mc_fMaxDistance = 3.0e38f;          // beyond it the model is not drawn
  CEditModelConfig *mc_pemcEdit = nullptr;  // owned edit data

  CModelConfiguration(void);
  ~CModelConfiguration() override;

  // The material (proxy resolved) of the first modifier of the mesh that
  // matches the level and surface names; null when none does.
  CShaderPreset *FindMaterial(INDEX iMesh, IDENT idLOD, IDENT idSurface);
  // Derives the fade-out and maximum distances, storing each mesh's own in
  // its render mesh and running the children's computations on the way.
  void ComputeFadeDistances(void);
  // TRUE while its own fade computation runs (a child showing it again
  // would never end).
  BOOL IsComputingFades(void) const;
  // Points the anim host back at this configuration.
  void AdoptAnimHost(void);

  // The row of "ModelRelated.csv".
  void GetUsageInfo(CResourceUsageInfo &rui) override;
  // The meshes' source files, quoted, then the holding file's name.
  using CResource::GetSourceFileName;
  void GetSourceFileName(CString &strText) override;
  // Drops the material overrides the platforms of the mask do not use.
  void Finalize(INDEX iPlatform, const CString &strName) override;
};

// Asking the metadata system for a "CModelConfiguration" by class name gives
// one showing the default mesh.
CResource *mdlNewModelConfiguration(IDENT idTypeName);

// The start and stop of "Service.ModelConfig".
void mdlStartModelConfigService(void);
void mdlStopModelConfigService(void);
