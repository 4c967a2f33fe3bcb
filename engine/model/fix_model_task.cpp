/*
 * Recomputes a model configuration's fade distances when the main-thread queue runs the task;
 * resources of other types are ignored.
 */
#include "engine/model/fix_model_task.h"

#include "core/meta/types/declare.h"
#include "engine/model/model_configuration.h"

void CFixModelPostTask::Execute(CResource *pres) {
  CModelConfiguration *pmc = dynamic_cast<CModelConfiguration *>(pres);
  if (pmc != nullptr) pmc->ComputeFadeDistances();
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CFixModelPostTask, CResourceTask, 1)
  MD_END_CLASS()
}
