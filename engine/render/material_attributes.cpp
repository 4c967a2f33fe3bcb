#include "engine/render/material_attributes.h"

// Neutral until material attributes exist.
void mtrInitDefaultMaterialAttributes(void) {}
