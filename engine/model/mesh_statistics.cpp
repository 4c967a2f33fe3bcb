/*
 * Turns a render mesh into the text columns of a usage row. For each level and each per-level
 * column one number is computed by walking sections and surfaces, then appended as a bracketed
 * entry.
 */
#include "engine/model/mesh_statistics.h"

#include "core/format/print.h"
#include "engine/model/render_mesh.h"
#include "engine/render/shader_preset.h"

namespace {
INDEX LODValue(CRenderMeshLOD &rml, INDEX iField) {
  // Map columns count the names gathered for the whole level instead of summing over surfaces.
  if (iField == MRC_UVMAPS || iField == MRC_COLORMAPS) {
    CStaticStackArray<IDENT> aid;
    if (iField == MRC_UVMAPS) {
      rml.CollectUVMapNames(aid);
    } else {
      rml.CollectColorMapNames(aid);
    }
    return aid.Count();
  }
  INDEX ct = 0;
  for (INDEX iSec = 0; iSec < rml.GetSectionCount(); iSec++) {
    CRenderMeshSection &rmsec = *rml.GetSection(iSec);
    if (iField == MRC_SURFACES) ct += rmsec.GetSurfaceCount();
    // The surface column already has its number from the section, so the inner walk is skipped for
    // it.
    for (INDEX iSrf = 0; iSrf < rmsec.GetSurfaceCount() && iField != MRC_SURFACES; iSrf++) {
      CRenderMeshSurface &rms = *rmsec.GetSurface(iSrf);
      if (iField == MRC_VERTICES) ct += rms.rms_ctVertices;
      if (iField == MRC_TRIANGLES) ct += rms.rms_ctTriangles;
      if (iField == MRC_WEIGHTS) ct += rms.GetWeightCount();
      if (iField == MRC_TANGENTS) ct += rms.GetTangentCount();
      if (iField == MRC_SHADERS) {
        CShaderPreset *psp = rms.GetShaderPreset();
        if (psp != nullptr) ct += psp->sc_ascShaderConfigs.Count();
      }
    }
  }
  return ct;
}
}  // namespace

void mdlAddRenderMeshStatistics(CRenderMesh *prm, ModelRelatedRow &mrr) {
  if (prm == nullptr) return;
  // The level count is overwritten while the texts grow, so a second mesh replaces the first one's
  // count.
  mrr.mrr_ctLODs = prm->GetLODCount();
  for (INDEX iLOD = 0; iLOD < prm->GetLODCount(); iLOD++) {
    for (INDEX iField = 0; iField < MRC_PERLODCOUNT; iField++) {
      // Levels with 24 and 12 vertices give "[0:24][1:12]".
      mrr.mrr_astrPerLOD[iField] += strPrintF("[%1:%2]", iLOD, LODValue(*prm->GetLOD(iLOD), iField)).Text();
    }
  }
}
