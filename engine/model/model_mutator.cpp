/*
 * Sets up a mutator, deletes the attached children it owns and declares its members to the
 * metadata system.
 */
#include "engine/model/model_mutator.h"

#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "engine/model/model_configuration.h"
#include "engine/render/shader_preset.h"

CModelMutator::CModelMutator(void) { mm_cmiChildren.SetGrowStep(16); }

CModelMutator::~CModelMutator() {
  for (INDEX i = 0; i < mm_cmiChildren.Count(); i++) {
    // The container holds plain pointers, some of which may be null, so the children are deleted
    // one by one before Clear drops the pointers to them.
    if (mm_cmiChildren[i] != nullptr) mdDeleteObject(mdGetType<CModelConfigChild>(), mm_cmiChildren[i]);
  }
  mm_cmiChildren.Clear();
  mm_pmtrMaterial = nullptr;
}

// clang-format off
MD_DECLARATIONS(Engine) {
  MD_STRUCT(CModelMutator, 3)
    MD_MEMBER(BOOL, mm_bForceTranslucent, 4, 0)
    MD_MEMBER(BOOL, mm_bCombineMaterials, 1, 0)
    MD_MEMBER(BOOL, mm_bNoHierarchyMaterials, 5, 0)
    MD_MEMBER(Ptr<CShaderPreset>, mm_pmtrMaterial, 2, 0)
    MD_MEMBER(CDynamicContainer<CModelConfigChild>, mm_cmiChildren, 3, SMF_OWNED)
  MD_END_CLASS()
}
// clang-format on
