#pragma once
// Precaching a model instance before it is drawn, shadowed, hit by a ray or
// asked for a bone: its hierarchy is flattened into the precache tables
// (engine/model/precache_tables.h), levels of detail are chosen by distance,
// meshes culled and faded, the anim queue evaluated into bone placements and
// morph weights, and the bone and model matrices computed. The bone
// matrices are kept in the instance's cache record, so a second use at the
// same animation time skips the evaluation. Callers run mdlResetPrecache
// when done.

#include "core/ident/ident.h"
#include "core/math/matrix.h"
#include "core/types.h"
#include "engine/model/precache_matrices.h"
#include "engine/model/precache_tables.h"

class CModelInstance;

extern BOOL mdl_bAllowAnimations;

// Everything drawing needs; the distance chooses levels of detail and fades.
void PrecacheModelData(CModelInstance *pmi, const Matrix34f &mPlacement, FLOAT fDistance);
// What a bone query needs: unless the cache record can be reused, only the
// chain from the named bone to the root is evaluated and no meshes are kept.
void PrecacheModelDataForBone(CModelInstance *pmi, IDENT idBone, const Matrix34f &mPlacement, FLOAT fDistance);

// The steps, for the precaching functions above.
void mdlAddRootRecords(const Matrix34f &mPlacement);
// Appends the instance and its children; the new model's index, or -1 when
// it hangs on a bone its parent does not have.
INDEX mdlGatherModel(CModelInstance *pmi, CModelConfigChild *pmcc, INDEX iParentModel, FLOAT fLODDistance,
                     FLOAT fFadeDistance);
void mdlEvaluateModelBones(INDEX iModel);
void mdlEvaluateAllBones(void);
