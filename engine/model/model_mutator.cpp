#include "engine/model/model_mutator.h"

#include "core/meta/types/declare.h"

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CModelMutator, 3)
    MD_MEMBER(BOOL, mm_bForceTranslucent, 4, 0)
  MD_END_CLASS()
}
