/*
 * Fills the header and value lines of a resource usage table from one row of model statistics, and
 * measures the memory of a resource. Header and values run through the same sixteen-slot format
 * with the same column widths, so the two lines stay aligned. Without a row the header is still
 * produced.
 */
#include "engine/model/model_related_row.h"

#include "core/errors/exception.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/meta/walk/walker.h"

namespace {
// clang-format off
struct ColumnWidth { const char *cw_strHeader; const char *cw_strWidth; };
// The order is that of the arguments in the row format. Entries 4 to 11 follow the MRC_ constants,
// so a per-LOD value sits at 4 plus its constant: MRC_WEIGHTS is 4, so its width is in entry 8.
const ColumnWidth mdl_acwColumns[16] = {
  {"Size [KB]", "9"},         {"Attachments", "12"},       {"Meshes", "7"},            {"LODs", "7"},
  {"Surfaces [LOD:n]", "41"}, {"Vertices [LOD:n]", "42"},  {"Triangles [LOD:n]", "43"}, {"Shaders [LOD:n]", "41"},
  {"Weights [LOD:n]", "41"},  {"Tangents [LOD:n]", "42"},  {"UVMaps [LOD:n]", "40"},    {"ColorMaps [LOD:n]", "43"},
  {"Skeleton LODs", "14"},    {"Skeleton Bones [LOD:(MaxDist)-NBones]", "62"},          {"AnimSets", "9"},
  {"Animations Size", "16"},
};
// clang-format on
const char *const mdl_strRowFormat = "%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,%14,%15,%16";

template <typename T> CString Column(INDEX i, const T &value) {
  return strPrintF("%1", strFmt(value, mdl_acwColumns[i].cw_strWidth));
}
}  // namespace

void mdlFillModelRelatedUsage(CResourceUsageInfo &rui, const ModelRelatedRow *pmrr) {
  rui.rui_strCSVFile = "ModelRelated.csv";
  CString astrHeader[16];
  for (INDEX i = 0; i < 16; i++) astrHeader[i] = Column(i, mdl_acwColumns[i].cw_strHeader);
  rui.rui_strHeader =
      strPrintF(mdl_strRowFormat, astrHeader[0], astrHeader[1], astrHeader[2], astrHeader[3], astrHeader[4],
                astrHeader[5], astrHeader[6], astrHeader[7], astrHeader[8], astrHeader[9], astrHeader[10],
                astrHeader[11], astrHeader[12], astrHeader[13], astrHeader[14], astrHeader[15]);
  if (pmrr == nullptr) {
    rui.rui_strValues = "";
    return;
  }
  const ModelRelatedRow &r = *pmrr;
  const CString *astrLOD = r.mrr_astrPerLOD;
  // The two sizes bypass Column: their formats repeat the widths 9 and 16 of the table with a
  // precision added, so a width changed there must be changed here too.
  rui.rui_strValues = strPrintF(
      mdl_strRowFormat, strFmt(r.mrr_fSizeKB, "9.2"), Column(1, r.mrr_ctAttachments), Column(2, r.mrr_ctMeshes),
      Column(3, r.mrr_ctLODs), Column(4, astrLOD[MRC_SURFACES]), Column(5, astrLOD[MRC_VERTICES]),
      Column(6, astrLOD[MRC_TRIANGLES]), Column(7, astrLOD[MRC_SHADERS]), Column(8, astrLOD[MRC_WEIGHTS]),
      Column(9, astrLOD[MRC_TANGENTS]), Column(10, astrLOD[MRC_UVMAPS]), Column(11, astrLOD[MRC_COLORMAPS]),
      Column(12, r.mrr_ctSkeletonLODs), Column(13, r.mrr_strSkeletonBones), Column(14, r.mrr_ctAnimSets),
      strFmt(r.mrr_fAnimationsSize, "16.2"));
}

DOUBLE mdlMeasureResourceBytes(CResource *pres) {
  if (pres == nullptr) return 0.0;
  // A failed measurement is logged and counted as 0, so the caller carries on; exceptions of other
  // types still pass through.
  try {
    return DOUBLE(mdGetObjectMemoryUsage(pres));
  } catch (const QuorvelEngine::CException &ex) {
    conWarning("%1\n", ex.GetMessage());
    return 0.0;
  }
}
