/*
 * Gives the two skinning settings their starting values and declares them as variables.
 */
#include "engine/model/skinning_settings.h"

#include "core/meta/types/declare.h"

BOOL mdl_bHardwareSkinning = 1;
INDEX mdl_iMaxWeightsPerVertex = 2;

MD_DECLARATIONS(Engine) {
  MD_VARIABLE(BOOL, mdl_bHardwareSkinning, 0)
  MD_VARIABLE(INDEX, mdl_iMaxWeightsPerVertex, 0)
}
