#include "engine/render/view_settings.h"

#include "core/meta/types/declare.h"

BOOL efx_bFog = TRUE;

MD_DECLARATIONS(Engine) {
  MD_VARIABLE(BOOL, efx_bFog, MGF_COMPLETION)
}
