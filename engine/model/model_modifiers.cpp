/*
 * Updates an instance's shader modifiers in list order; a null instance or one without a list is
 * left alone.
 */
#include "engine/model/model_instance.h"
#include "engine/render/shader_modifier.h"

void CModelInstance::UpdateModifiers(CModelInstance *pmi, const Matrix34f &mPlacement) {
  if (pmi == nullptr || pmi->mi_psmlModifiers == nullptr) return;
  CDynamicContainer<CShaderModifier> &csm = pmi->mi_psmlModifiers->sml_csmModifiers;
  for (INDEX i = 0; i < csm.Count(); i++) csm[i]->UpdateInstance(pmi, mPlacement);
}
