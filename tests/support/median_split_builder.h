#pragma once
// Builds collision meshes for tests: positions and indices as given, one
// plain surface, and a split tree made by cutting the triangles' centres at
// the median of the longest axis. A triangle that crosses a split is listed
// at the node that splits; the others go down to leaves of at most ctLeaf.

#include <vector>

#include "core/math/vector.h"
#include "core/types.h"
#include "engine/model/collision_mesh.h"

void tstBuildCollisionMesh(CCollisionMesh &cm, const std::vector<Vector3f> &avPositions,
                           const std::vector<ULONG> &aulIndices, BOOL b32Bit, INDEX ctLeaf = 8);

// The split word of a node that cuts the mesh box on the axis at the
// fraction (0..1).
UWORD tstSplitWord(INDEX iAxis, FLOAT fFraction);

class CModelInstance;

// An instance of a new configuration whose one mesh owns the collision mesh
// and a render mesh of one level; mdlDeleteModelInstance frees it all.
CModelInstance *tstNewModelWithCollisionMesh(CCollisionMesh *pcm);
// A new collision mesh (owned by whoever takes it into a mesh).
CCollisionMesh *tstNewCollisionMesh(void);
