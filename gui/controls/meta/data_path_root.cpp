#include "gui/controls/meta/data_path_root.h"
#include "core/meta/types/declare.h"
#include "core/resources/resource.h"
#include "gui/controls/basic/base_control.h"

namespace {
constexpr INDEX DPR_GROW_STEP = 16;
}  // namespace

CDataPathRoot::CDataPathRoot(void) : dpr_ctModifications(0), dpr_iChangeStamp(-1) {
  dpr_iChangeStamp++;
  dpr_cbcBound.SetGrowStep(DPR_GROW_STEP);
}

CDataPathRoot::~CDataPathRoot(void) {
  // Clearing a control's path takes it off this list, by moving the last entry
  // into its place; going from the last entry down visits every control once,
  // even when a clear takes more than one control off.
  for (INDEX i = dpr_cbcBound.Count() - 1; i >= 0; i--) {
    if (i >= dpr_cbcBound.Count()) continue;
    dpr_cbcBound[i]->ClearDataPath();
  }
  dpr_cbcBound.Clear();
}

void CDataPathRoot::MarkChanged(void) {
  dpr_ctModifications++;
  dpr_iChangeStamp++;
}

ULONG CDataPathRoot::GetObjectFlags(INDEX) const { return 0; }

CResourceFile *CDataPathRoot::GetObjectFile(INDEX iObject) const {
  CResource *pres = GetObjectResource(iObject);
  if (pres == nullptr) return nullptr;
  return pres->GetOwnerFile();
}

CResource *CDataPathRoot::GetObjectResource(INDEX) const { return nullptr; }

INDEX CDataPathRoot::GetChangeStamp(void) const { return dpr_iChangeStamp; }

INDEX CDataPathRoot::GetModificationCount(void) const { return dpr_ctModifications; }

CDataPathObjectList::CDataPathObjectList(CDataType *pdtElement) : dpol_pdtElement(pdtElement) {
  dpol_apvObjects.SetGrowStep(DPR_GROW_STEP);
}

INDEX CDataPathObjectList::GetObjectCount(void) const { return dpol_apvObjects.Count(); }

CMetaPointer CDataPathObjectList::GetObject(INDEX iObject) const {
  if (iObject < 0 || iObject >= dpol_apvObjects.Count()) return CMetaPointer();
  return CMetaPointer(dpol_pdtElement, dpol_apvObjects[iObject]);
}

void CDataPathObjectList::AddObject(void *pvObject) {
  dpol_apvObjects.Push(pvObject);
  MarkChanged();
}

void CDataPathObjectList::RemoveAll(void) {
  if (dpol_apvObjects.Count() == 0) return;
  dpol_apvObjects.Clear();
  MarkChanged();
}

// The roots' common base, so that the roots declared to the metadata can name
// it; it has no members of its own to show. Nor has the list root: what it
// offers belongs to its owner.
MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CDataPathRoot, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(CDataPathObjectList, CDataPathRoot, 1)
  MD_END_CLASS()
}
