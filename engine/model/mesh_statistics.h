#pragma once
// The per-level columns a render mesh gives the "ModelRelated.csv" row
// (engine/model/model_related_row.h).

#include "engine/model/model_related_row.h"

class CRenderMesh;

// Appends an entry per render level to the per-level columns and takes the
// level count.
void mdlAddRenderMeshStatistics(CRenderMesh *prm, ModelRelatedRow &mrr);
