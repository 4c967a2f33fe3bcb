#pragma once
// The material mutator of a model instance: it changes the materials the
// instance is drawn with.

#include "core/types.h"

class CModelMutator {
public:
  // The renderer draws the instance with the fading (translucent) commands.
  BOOL mm_bForceTranslucent = FALSE;
};
