#pragma once
// The colours a colour swatches control offers, as its value.

#include "core/color/color.h"
#include "core/containers/static_stack_array.h"
#include "core/meta/types/type_variable.h"

class CColorSwatches {
public:
  CStaticStackArray<COLOR> cs_acolColors;

  CColorSwatches(void) { cs_acolColors.SetGrowStep(16); }
};
