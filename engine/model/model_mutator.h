#pragma once
// The material mutator of a model instance: it changes the materials the
// instance is drawn with and attaches extra children to it.

#include "core/containers/dynamic_container.h"
#include "core/objects/ptr.h"
#include "core/types.h"

class CShaderPreset;
struct CModelConfigChild;

class CModelMutator {
public:
  // The renderer draws the instance with the fading (translucent) commands.
  BOOL mm_bForceTranslucent = FALSE;
  // Each surface is drawn with its own material and then with the mutator's.
  BOOL mm_bCombineMaterials = FALSE;
  // An attached child keeps its own mutator instead of the root's.
  BOOL mm_bNoHierarchyMaterials = FALSE;
  Ptr<CShaderPreset> mm_pmtrMaterial;                   // null: surfaces keep their own
  CDynamicContainer<CModelConfigChild> mm_cmiChildren;  // owned; attached like a configuration's

  CModelMutator(void);
  ~CModelMutator();
  CModelMutator(const CModelMutator &) = delete;
  CModelMutator &operator=(const CModelMutator &) = delete;
};
