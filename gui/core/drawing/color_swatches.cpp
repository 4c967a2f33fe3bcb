/*
 * Declares CColorSwatches and its colour array to the meta type system.
 */
#include "gui/core/drawing/color_swatches.h"

#include "core/meta/types/declare.h"

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CColorSwatches, 1)
    MD_MEMBER(CStaticStackArray<COLOR>, cs_acolColors, 1, 0)
  MD_END_CLASS()
}
