#include "core/resources/resource.h"

#include "core/meta/type_variable.h"
#include "core/resources/resource_file.h"

CResourceCustomData::~CResourceCustomData() {}

CResource::~CResource() {}

void CResource::OnUnreferenced(void) {
  if (IsInFile()) return;
  delete this;
}

CSmartObject *CResource::Resolve(void) { return this; }
void CResource::RequestLoad(void) {}
BOOL CResource::IsLoaded(void) { return TRUE; }
CString CResource::GetInfoText(void) { return CString(); }
void CResource::GetUsageInfo(CResourceUsageInfo &rui) {
  rui.rui_strHeader = "Size [KB]";
  rui.rui_strCSVFile = "Unsorted.csv";
}
void CResource::GetSourceFileName(CString &strFileName) {
  if (IsInFile()) strFileName = rs_prf->rf_strFileName;
}
void CResource::Precache(void) {}
void CResource::OnAddedToFile(void) {}
void CResource::Finalize(INDEX, const CString &) {}
BOOL CResource::CanBeReferenced(void) { return TRUE; }
CString CResource::GetThumbnailName(void) { return CString(); }

CResourceFile *CResource::GetFile(void) const { return rs_iID != -1 ? rs_prf : nullptr; }
BOOL CResource::IsInFile(void) const { return rs_iID != -1 && rs_prf != nullptr; }
BOOL CResource::IsExposed(void) const { return rs_iExposeID != -1 && rs_prfOwner != nullptr; }
CString CResource::GetName(void) const { return CString(rs_idName.GetText()); }
CString CResource::GetFileName(void) const {
  const CResourceFile *prf = GetFile();
  return prf != nullptr ? prf->rf_strFileName : CString();
}
CResourceFile *CResource::GetOwnerFile(void) { return rs_prf != nullptr ? rs_prf : rs_prfOwner; }
CString CResource::GetOwnerFileName(void) {
  CResourceFile *prf = GetOwnerFile();
  return prf != nullptr ? prf->rf_strFileName : CString();
}
void CResource::SetName(const char *strName) { rs_idName = IDENT::FromText(strName); }
void CResource::AddChangeCount(INDEX iDelta) { rs_sqChangeCount += SQUAD(iDelta); }
BOOL CResource::IsCurrentInFile(void) { return FALSE; }

CDataType *CDummyResource::mdGetDataType(void) const { return md_pdtTypeOf<CDummyResource>; }

CResource *resCloneResource(CResource *) { return nullptr; }
