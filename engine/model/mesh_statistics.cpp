#include "engine/model/mesh_statistics.h"

#include "core/errors/exception.h"
#include "core/format/print.h"
#include "core/meta/walk/walker.h"
#include "engine/model/render_mesh.h"
#include "engine/render/shader_preset.h"

namespace {
// clang-format off
const char *const msh_astrHeaders[16] = {
  "Size [KB]", "Attachments", "Meshes", "LODs", "Surfaces [LOD:n]", "Vertices [LOD:n]", "Triangles [LOD:n]",
  "Shaders [LOD:n]", "Weights [LOD:n]", "Tangents [LOD:n]", "UVMaps [LOD:n]", "ColorMaps [LOD:n]",
  "Skeleton LODs", "Skeleton Bones [LOD:(MaxDist)-NBones]", "AnimSets", "Animations Size"};
const char *const msh_astrWidths[16] = {
  "9", "12", "7", "7", "41", "42", "43", "41", "41", "42", "40", "43", "14", "62", "9", "16"};
// clang-format on

CString Joined(const CString (&astr)[16]) {
  CString str = astr[0];
  for (INDEX i = 1; i < 16; i++) str = str + "," + astr[i];
  return str;
}

INDEX LODValue(CRenderMeshLOD &rml, INDEX iField) {
  if (iField == MSF_UVMAPS || iField == MSF_COLORMAPS) {
    CStaticStackArray<IDENT> aid;
    if (iField == MSF_UVMAPS) {
      rml.CollectUVMapNames(aid);
    } else {
      rml.CollectColorMapNames(aid);
    }
    return aid.Count();
  }
  INDEX ct = 0;
  for (INDEX iSec = 0; iSec < rml.GetSectionCount(); iSec++) {
    CRenderMeshSection &rmsec = *rml.GetSection(iSec);
    if (iField == MSF_SURFACES) ct += rmsec.GetSurfaceCount();
    for (INDEX iSrf = 0; iSrf < rmsec.GetSurfaceCount() && iField != MSF_SURFACES; iSrf++) {
      CRenderMeshSurface &rms = *rmsec.GetSurface(iSrf);
      if (iField == MSF_VERTICES) ct += rms.rms_ctVertices;
      if (iField == MSF_TRIANGLES) ct += rms.rms_ctTriangles;
      if (iField == MSF_WEIGHTS) ct += rms.GetWeightCount();
      if (iField == MSF_TANGENTS) ct += rms.GetTangentCount();
      if (iField == MSF_SHADERS) {
        CShaderPreset *psp = rms.GetShaderPreset();
        if (psp != nullptr) ct += psp->sc_ascShaderConfigs.Count();
      }
    }
  }
  return ct;
}
}  // namespace

void mdlAddRenderMeshStatistics(CRenderMesh *prm, CModelStatistics &ms) {
  if (prm == nullptr) return;
  ms.ms_ctLODs = prm->GetLODCount();
  for (INDEX iLOD = 0; iLOD < prm->GetLODCount(); iLOD++) {
    for (INDEX iField = 0; iField < MSF_COUNT; iField++) {
      ms.ms_astrPerLOD[iField] += strPrintF("[%1:%2]", iLOD, LODValue(*prm->GetLOD(iLOD), iField)).Text();
    }
  }
}

DOUBLE mdlMeasureKB(CObject *pobj) {
  try {
    return DOUBLE(mdGetObjectMemoryUsage(pobj)) / 1024.0;
  } catch (const QuorvelEngine::CException &) {
    return 0.0;
  }
}

void mdlFillModelUsageInfo(const CModelStatistics &ms, BOOL bHeaderOnly, CResourceUsageInfo &rui) {
  rui.rui_strCSVFile = "ModelRelated.csv";
  CString astr[16];
  for (INDEX i = 0; i < 16; i++) astr[i] = strPrintF("%1", strFmt(msh_astrHeaders[i], msh_astrWidths[i]));
  rui.rui_strHeader = Joined(astr);
  if (bHeaderOnly) {
    rui.rui_strValues = "";
    return;
  }
  const char *const *astrW = msh_astrWidths;
  astr[0] = strPrintF("%1", strFmt(ms.ms_dSizeKB, "9.2"));
  astr[1] = strPrintF("%1", strFmt(ms.ms_ctAttachments, astrW[1]));
  astr[2] = strPrintF("%1", strFmt(ms.ms_ctMeshes, astrW[2]));
  astr[3] = strPrintF("%1", strFmt(ms.ms_ctLODs, astrW[3]));
  for (INDEX i = 0; i < MSF_COUNT; i++) astr[4 + i] = strPrintF("%1", strFmt(ms.ms_astrPerLOD[i], astrW[4 + i]));
  astr[12] = strPrintF("%1", strFmt(ms.ms_ctSkeletonLODs, astrW[12]));
  astr[13] = strPrintF("%1", strFmt(ms.ms_strSkeletonBones, astrW[13]));
  astr[14] = strPrintF("%1", strFmt(ms.ms_ctAnimSets, astrW[14]));
  astr[15] = strPrintF("%1", strFmt(ms.ms_dAnimationsSizeKB, "16.2"));
  rui.rui_strValues = Joined(astr);
}
