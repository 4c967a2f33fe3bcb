#pragma once
// The rows that model resources give the stock's "ModelRelated.csv": one
// header and one value line of sixteen fields, every field at its own width.

#include "core/resources/resource.h"
#include "core/strings/string.h"
#include "core/types.h"

class CRenderMesh;

// Per-level fields are "[level:value]" entries run together.
enum ModelStatsLODField : INDEX {
  MSF_SURFACES = 0,
  MSF_VERTICES,
  MSF_TRIANGLES,
  MSF_SHADERS,
  MSF_WEIGHTS,
  MSF_TANGENTS,
  MSF_UVMAPS,
  MSF_COLORMAPS,
  MSF_COUNT,
};

struct CModelStatistics {
  DOUBLE ms_dSizeKB = 0.0;
  INDEX ms_ctAttachments = 0;
  INDEX ms_ctMeshes = 0;
  INDEX ms_ctLODs = 0;
  CString ms_astrPerLOD[MSF_COUNT];
  INDEX ms_ctSkeletonLODs = 0;
  CString ms_strSkeletonBones;
  INDEX ms_ctAnimSets = 0;
  DOUBLE ms_dAnimationsSizeKB = 0.0;
};

// Appends an entry per render level to the per-level fields and takes the
// level count.
void mdlAddRenderMeshStatistics(CRenderMesh *prm, CModelStatistics &ms);
// The memory the object and what it owns take, in KB; 0 when measuring fails.
DOUBLE mdlMeasureKB(CObject *pobj);
// The file name and header always; the values unless bHeaderOnly.
void mdlFillModelUsageInfo(const CModelStatistics &ms, BOOL bHeaderOnly, CResourceUsageInfo &rui);
