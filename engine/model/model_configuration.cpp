#include "engine/model/model_configuration.h"

#include "core/meta/types/declare.h"

MD_DECLARATIONS(Engine) {
  MD_CLASS(CModelConfiguration, CResource, 1)
    MD_MEMBER(Box3f, mc_boxBoundingBox, 1, 0)
    MD_MEMBER(FLOAT, mc_fFadeOutStart, 6, 0)
    MD_MEMBER(FLOAT, mc_fMaxDistance, 12, 0)
  MD_END_CLASS()
}
