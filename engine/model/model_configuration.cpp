#include "engine/model/model_configuration.h"

#include "core/meta/types/declare.h"

MD_DECLARATIONS(Engine) {
  MD_CLASS(CModelConfiguration, CResource, 1)
  MD_END_CLASS()
}
