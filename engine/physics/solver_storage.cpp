/*
 * Holds the growing number storage of the solver. Both containers allocate and free through the
 * same two helpers, which keep the memory accounting per FLOAT balanced. A resize that fits leaves
 * the old values in place, so a caller that needs zeros must clear after it.
 */
#include "engine/physics/solver_storage.h"

#include <algorithm>

#include "core/memory/memory.h"
#include "core/meta/types/type_variable.h"

namespace {
// Zeroed storage charged to FLOAT; nothing for no elements.
FLOAT *NewFloats(INDEX ct) {
  if (ct == 0) return nullptr;
  FLOAT *pf = static_cast<FLOAT *>(memAllocateArray(sizeof(FLOAT) * size_t(ct), ct, mdGetType<FLOAT>()));
  std::fill(pf, pf + ct, 0.0f);
  return pf;
}

void FreeFloats(FLOAT *&pf) {
  // The accounting call takes the pointer, so it runs while the block still exists. Nulling the
  // caller's pointer makes a repeated call do nothing.
  if (pf != nullptr) {
    memAccountFreeArray(pf, mdGetType<FLOAT>());
    memFreeArray(pf);
  }
  pf = nullptr;
}

constexpr QuatVect IDENTITY_PLACEMENT = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
}  // namespace

CFloatVector::~CFloatVector() { FreeFloats(fv_pfData); }

void CFloatVector::Resize(INDEX ctCount) {
  if (ctCount < 0) return;
  fv_ctCount = ctCount;
  // Sizes 10, 4, then 8 allocate once and keep room for 10. The initial -1 lets even a first
  // Resize(0) through, which records 0 and allocates nothing.
  if (fv_ctAllocated < ctCount) {
    FreeFloats(fv_pfData);
    fv_pfData = NewFloats(ctCount);
    fv_ctAllocated = ctCount;
  }
}

void CFloatVector::Clear(void) { Fill(0.0f); }

void CFloatVector::Fill(FLOAT f) {
  if (fv_pfData != nullptr) std::fill(fv_pfData, fv_pfData + fv_ctAllocated, f);
}

void CFloatVector::FillUsed(FLOAT f) {
  if (fv_pfData != nullptr) std::fill(fv_pfData, fv_pfData + fv_ctCount, f);
}

CFloatMatrix::~CFloatMatrix() { FreeFloats(fm_pfData); }

void CFloatMatrix::Resize(INDEX ctRows, INDEX ctColumns) {
  if (ctRows < 0 || ctColumns < 0) return;
  // Rounds up to a multiple of four: 5 columns give a stride of 8, and 8 stay 8. Only the total is
  // compared with the storage, so 2 x 12 reuses the 24 elements of 3 x 5 under a new stride, and
  // old values then appear at other positions.
  const INDEX ctStride = (ctColumns + 3) & ~3;
  if (fm_ctAllocated < ctStride * ctRows) {
    FreeFloats(fm_pfData);
    fm_pfData = NewFloats(ctStride * ctRows);
    fm_ctAllocated = ctStride * ctRows;
  }
  fm_ctStride = ctStride;
  fm_ctRows = ctRows;
  fm_ctColumns = ctColumns;
}

void CFloatMatrix::Clear(void) {
  if (fm_pfData != nullptr) std::fill(fm_pfData, fm_pfData + fm_ctRows * fm_ctStride, 0.0f);
}

Matrix33f CFloatMatrix::GetBlock33(INDEX iRow, INDEX iColumn) const {
  Matrix33f m;
  // No range check here: iRow + 2 and iColumn + 2 must lie inside the matrix.
  for (INDEX r = 0; r < 3; r++) {
    for (INDEX c = 0; c < 3; c++) m(r, c) = At(iRow + r, iColumn + c);
  }
  return m;
}

void CFloatMatrix::SetBlock33(INDEX iRow, INDEX iColumn, const FLOAT *pfValues) {
  for (INDEX r = 0; r < 3; r++) {
    for (INDEX c = 0; c < 3; c++) At(iRow + r, iColumn + c) = pfValues[r * 3 + c];
  }
}

QuatVect CFloatMatrix::GetPlacement(INDEX iRow) const {
  // A matrix that was never sized has no columns, so it also reads as the identity and its null
  // data is not touched.
  if (fm_ctColumns < 7 || iRow < 0 || iRow >= fm_ctRows) return IDENTITY_PLACEMENT;
  const FLOAT *pf = Row(iRow);
  return {{pf[3], pf[4], pf[5], pf[6]}, {pf[0], pf[1], pf[2]}};
}

void CFloatMatrix::SetPlacement(INDEX iRow, const QuatVect &qv) {
  if (fm_ctColumns < 7 || iRow < 0 || iRow >= fm_ctRows) return;
  FLOAT *pf = Row(iRow);
  pf[0] = qv.v.x;
  pf[1] = qv.v.y;
  pf[2] = qv.v.z;
  pf[3] = qv.q.x;
  pf[4] = qv.q.y;
  pf[5] = qv.q.z;
  pf[6] = qv.q.w;
}
