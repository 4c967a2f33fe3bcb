#pragma once
// The row that meshes, model configurations and anim sets give the resource
// stock's "ModelRelated.csv": sixteen columns, each value formatted to the
// width of its header.

#include "core/resources/resource.h"
#include "core/strings/string.h"
#include "core/types.h"

// The per-LOD columns, each a concatenation of "[lod:value]" entries.
enum : INDEX {
  MRC_SURFACES = 0,
  MRC_VERTICES = 1,
  MRC_TRIANGLES = 2,
  MRC_SHADERS = 3,
  MRC_WEIGHTS = 4,
  MRC_TANGENTS = 5,
  MRC_UVMAPS = 6,
  MRC_COLORMAPS = 7,
  MRC_PERLODCOUNT = 8,
};

struct ModelRelatedRow {
  DOUBLE mrr_fSizeKB = 0.0;
  INDEX mrr_ctAttachments = 0;
  INDEX mrr_ctMeshes = 0;
  INDEX mrr_ctLODs = 0;
  CString mrr_astrPerLOD[MRC_PERLODCOUNT];
  INDEX mrr_ctSkeletonLODs = 0;
  CString mrr_strSkeletonBones;
  INDEX mrr_ctAnimSets = 0;
  DOUBLE mrr_fAnimationsSize = 0.0;
};

// Sets the file name and the header; the values from the row, or an empty
// value line without one.
void mdlFillModelRelatedUsage(CResourceUsageInfo &rui, const ModelRelatedRow *pmrr);
// The resource's memory use in bytes, 0 when it cannot be measured.
DOUBLE mdlMeasureResourceBytes(CResource *pres);
