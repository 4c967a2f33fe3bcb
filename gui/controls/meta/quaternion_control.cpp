/*
 * Shows each edited quaternion as three angle cells and turns edited cells back into quaternions.
 * BuildStyle binds one text box to each of the three lists, and Rebuild fills those lists with the
 * addresses of freshly computed cells. ReadValue drives both directions: it compares the objects
 * with the cached quaternions and the cells with the objects, then either rebuilds the cells or
 * calls WriteValue. An outside change wins over edited cells, since it is tested first.
 */
#include "gui/controls/meta/quaternion_control.h"

#include "core/errors/code_guard.h"
#include "core/math/euler.h"
#include "core/meta/types/declare.h"
#include "gui/controls/meta/common_value_type.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/text/edit_control.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/nodes/layout_helpers.h"

namespace {
constexpr FLOAT RAD_TO_DEG = 57.295776f;
constexpr FLOAT DEG_TO_RAD = 0.017453292f;

// Heading, pitch and bank in degrees, each rounded to FLOAT.
Vector3f ToDegrees(const Quaternion4f &q) {
  // mthQuatToEuler works in radians. ReadValue compares results of this function exactly, so the
  // cells must be filled through it too.
  const Vector3f v = mthQuatToEuler(q);
  return {v.x * RAD_TO_DEG, v.y * RAD_TO_DEG, v.z * RAD_TO_DEG};
}

BOOL IsQuaternion(CDataType *pdt) { return pdt != nullptr && pdt == mdGetType<Quaternion4f>(); }

}  // namespace

CQuaternionControl::CQuaternionControl(void)
    : qc_dpolHeading(mdGetType<FLOAT>()), qc_dpolPitch(mdGetType<FLOAT>()), qc_dpolBank(mdGetType<FLOAT>()) {}

// The roots are members, so they go (detaching the boxes) before the cells.
CQuaternionControl::~CQuaternionControl(void) = default;

void CQuaternionControl::GetStyleIdent(IDENT &idOut) { idOut = IDENT::FromText("Quaternion4f control"); }

void CQuaternionControl::BuildStyle(IDENT) {
  CDataPathObjectList *apdpol[3] = {&qc_dpolHeading, &qc_dpolPitch, &qc_dpolBank};
  for (INDEX i = 0; i < 3; i++) {
    // Each box takes a third of the width: for i = 1 the box runs from 1/3 to 2/3 over the full
    // height.
    const Box2l box = guiEncodeRatioBox(FLOAT(i) / 3.0f, 0.0f, FLOAT(i + 1) / 3.0f, 1.0f);
    CBaseControl *pbc = guiCreateControl(this, IDENT::FromText("Control.TextBox_Thin_SL"), box, IDENT());
    if (pbc == nullptr) continue;
    // Blank until a read offers cells: a box without objects keeps its text.
    if (guiIsObjectOfType(pbc, mdGetType<CEditControl>())) static_cast<CEditControl *>(pbc)->SetText("");
    CDataPath dp;
    dp.InitWithRoot(apdpol[i]);
    guiSetControlDataPath(pbc, dp, "");
  }
}

void CQuaternionControl::OnDataChanged(void) { ReadValue(); }

// Drops only the addresses the lists hold; the cells and cached quaternions stay in their vectors.
void CQuaternionControl::EmptyRoots(void) {
  qc_dpolHeading.RemoveAll();
  qc_dpolPitch.RemoveAll();
  qc_dpolBank.RemoveAll();
}

// Returns TRUE only when the cells were rebuilt from the objects.
BOOL CQuaternionControl::ReadValue(void) {
  CStaticStackArray<CMetaPointer> amp;
  bc_pdpDataPath->ResolveAllInto(amp);
  if (!IsQuaternion(guiGetCommonValueType(amp))) {
    EmptyRoots();
    return FALSE;
  }
  // With another object count the cells no longer pair up by index, so only an equal count allows
  // the comparison.
  if (amp.Count() == INDEX(qc_apqCached.size())) {
    BOOL bChangedOutside = FALSE;
    for (INDEX i = 0; i < amp.Count(); i++) {
      if (amp[i].mp_pvObject == nullptr) continue;
      if (!(*static_cast<const Quaternion4f *>(amp[i].mp_pvObject) == *qc_apqCached[i])) bChangedOutside = TRUE;
    }
    if (!bChangedOutside) {
      // The objects are unchanged, so a cell that differs from its object's angles was edited: a
      // heading of 0 typed over with 90 gives 90 != 0. WriteValue leaves the cache alone, so the
      // next read sees the new quaternion as a change and rebuilds the cells from it.
      for (INDEX i = 0; i < amp.Count(); i++) {
        if (amp[i].mp_pvObject == nullptr) continue;
        const Vector3f v = ToDegrees(*static_cast<const Quaternion4f *>(amp[i].mp_pvObject));
        if (v.x != *qc_apfHeading[i] || v.y != *qc_apfPitch[i] || v.z != *qc_apfBank[i]) {
          WriteValue();
          return FALSE;
        }
      }
      return FALSE;
    }
  }
  Rebuild(amp);
  return TRUE;
}

void CQuaternionControl::Rebuild(const CStaticStackArray<CMetaPointer> &amp) {
  // The lists point into the cells, so they must be emptied before clear() frees those.
  EmptyRoots();
  qc_apfHeading.clear();
  qc_apfPitch.clear();
  qc_apfBank.clear();
  qc_apqCached.clear();
  for (INDEX i = 0; i < amp.Count(); i++) {
    qc_apqCached.push_back(std::make_unique<Quaternion4f>(Quaternion4f{0.0f, 0.0f, 0.0f, 0.0f}));
    qc_apfHeading.push_back(std::make_unique<FLOAT>(0.0f));
    qc_apfPitch.push_back(std::make_unique<FLOAT>(0.0f));
    qc_apfBank.push_back(std::make_unique<FLOAT>(0.0f));
    // A null object keeps its zeroed cells, so index i means the same object in every vector, but
    // no box gets to see them.
    if (amp[i].mp_pvObject == nullptr) continue;
    const Quaternion4f &q = *static_cast<const Quaternion4f *>(amp[i].mp_pvObject);
    *qc_apqCached[i] = q;
    const Vector3f v = ToDegrees(q);
    *qc_apfHeading[i] = v.x;
    *qc_apfPitch[i] = v.y;
    *qc_apfBank[i] = v.z;
    qc_dpolHeading.AddObject(qc_apfHeading[i].get());
    qc_dpolPitch.AddObject(qc_apfPitch[i].get());
    qc_dpolBank.AddObject(qc_apfBank[i].get());
  }
}

void CQuaternionControl::WriteValue(void) {
  CStaticStackArray<CMetaPointer> amp;
  bc_pdpDataPath->ResolveAllInto(amp);
  const size_t ct = size_t(amp.Count());
  const BOOL bSized = qc_apfHeading.size() == ct && qc_apfPitch.size() == ct && qc_apfBank.size() == ct;
  // The loop below indexes the cells by object, so their counts must match the resolved objects.
  if (CODEGUARD_FAILS(IsQuaternion(guiGetCommonValueType(amp)) && bSized)) return;
  for (INDEX i = 0; i < amp.Count(); i++) {
    if (amp[i].mp_pvObject == nullptr) continue;
    const Vector3f v = {*qc_apfHeading[i] * DEG_TO_RAD, *qc_apfPitch[i] * DEG_TO_RAD, *qc_apfBank[i] * DEG_TO_RAD};
    const Quaternion4f qNew = mthEulerToQuat(v);
    // An object whose value would not change is neither notified nor written.
    if (qNew == *static_cast<const Quaternion4f *>(amp[i].mp_pvObject)) continue;
    // The notification goes out before the object changes, and guiDataPathWrite follows once the
    // new value is in place.
    guiDataPathNotify(*bc_pdpDataPath, i);
    *static_cast<Quaternion4f *>(amp[i].mp_pvObject) = qNew;
    guiDataPathWrite(*bc_pdpDataPath, i);
  }
}

CGuiNode *guiNewQuaternionControl(void) {
  return guiNewControlPair<CQuaternionControl, IBaseControl>(IDENT::FromText("Control.Quaternion"));
}

// clang-format off
MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CQuaternionControl, CBaseControl, 1)
  MD_END_CLASS()
}
