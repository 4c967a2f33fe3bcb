/*
 * Holds the out-of-line code and type declarations of the resource records; its one working part
 * hands shared objects to bound controls by index.
 */
#include "gui/dialogs/resources/resource_records.h"

#include "core/meta/types/declare.h"
#include "core/resources/resource.h"

CSharedObjectListRoot::~CSharedObjectListRoot(void) { solr_apsoObjects.Clear(); }

INDEX CSharedObjectListRoot::GetObjectCount(void) const { return solr_apsoObjects.sa_ctCount; }

CMetaPointer CSharedObjectListRoot::GetObject(INDEX iObject) const {
  if (iObject < 0 || iObject >= solr_apsoObjects.sa_ctCount) return CMetaPointer();
  // A reference to the slot, not a copy: what Resolve returns is stored back into the array, so
  // later calls start from the resolved object.
  Ptr<CSmartObject> &pso = solr_apsoObjects.sa_pArray[iObject];
  if (pso != nullptr && (pso->so_ulFlags & RSF_RESOLVE)) pso = pso->Resolve();
  // Covers both an empty slot and a null from Resolve; the caller gets an empty pointer, as for an
  // index out of range.
  if (pso == nullptr) return CMetaPointer();
  return CMetaPointer(pso->mdGetDataType(), pso.Get());
}

CWorkPanelPreferences::~CWorkPanelPreferences(void) {}

void CWorkPanelPreferences::SetDefaults(void) {}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CLoadedResource, 1)
    MD_MEMBER(BOOL, lr_bAborted, 1, 0)
    MD_MEMBER(BOOL, lr_bLoading, 2, 0)
    MD_MEMBER(Ptr<CResource>, lr_prs, 3, 0)
    MD_MEMBER(CString, lr_strRootFN, 4, 0)
    MD_MEMBER(CString, lr_strCurrentFN, 5, 0)
  MD_END_CLASS()
  // Offers its objects to the bound controls, and stores nothing.
  MD_CLASS(CSharedObjectListRoot, CDataPathRoot, 1)
  MD_END_CLASS()
  MD_CLASS(CResourceOBIData, CCustomData, 1)
  MD_END_CLASS()
  MD_CLASS(CWorkPanelPreferences, CBasePreferences, 4)
  MD_END_CLASS()
}
