#pragma once
// The matrices of precached models: each bone's skinning matrix (kept in the
// current cache record), each bone's placement in its model, each model's
// placement in the world and each weight map's matrix.

#include "core/math/matrix.h"
#include "core/types.h"

// Fills the current cache record's transforms: rest-pose model space to the
// posed space of each bone's model.
void mdlComputeBoneMatrices(void);
// The bone's posed placement in its model's space.
void mdlGetBoneAbsoluteMatrix(INDEX iBone, Matrix34f &m);
// Each model's placement from its parent's, the bone it hangs on, its
// offset and its stretch.
void mdlComputeModelMatrices(void);
// One matrix per weight map: its bone's skinning matrix, the identity for
// a map no bone has.
void mdlComputeWeightMapMatrices(void);
