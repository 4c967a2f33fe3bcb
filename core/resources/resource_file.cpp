#include "core/resources/resource_file.h"

#include "core/meta/type_variable.h"

CResourceFile::CResourceFile(void) {
  rf_crsShared.SetGrowStep(16);
  rf_crsExposed.SetGrowStep(16);
}

CResourceFile::~CResourceFile() {}

CDataType *CResourceFile::mdGetDataType(void) const { return md_pdtTypeOf<CResourceFile>; }

void CResourceFile::SetFileName(const char *strFileName) { rf_strFileName = strFileName; }
const char *CResourceFile::GetFileNameText(const CResourceFile *prf) {
  return prf != nullptr ? prf->rf_strFileName.str_pchBuffer : "";
}
BOOL CResourceFile::IsInternal(void) const { return rf_strFileName.str_pchBuffer[0] == '<'; }
void CResourceFile::AddResource(CResource *pres, INDEX iDesiredID) {
  rf_crsShared.Add(pres);
  pres->rs_prf = this;
  pres->rs_iID = iDesiredID == -1 ? rf_iNextFreeID++ : iDesiredID;
  pres->OnAddedToFile();
}
void CResourceFile::AddNamedResource(INDEX iID, const char *strName, CResource *pres) {
  if (rf_crsShared.Count() == 0 && iID != -1) rf_iDefaultID = iID;
  rf_crsShared.Add(pres);
  pres->rs_prf = this;
  pres->rs_iID = iID;
  pres->rs_idName = IDENT::FromText(strName);
}
Ptr<CResource> CResourceFile::FindResourceByName(const char *) { return Ptr<CResource>(); }
Ptr<CResource> CResourceFile::FindResourceByID(INDEX) { return Ptr<CResource>(); }
Ptr<CResource> CResourceFile::GetDefaultResource(void) { return FindResourceByID(rf_iDefaultID); }
void CResourceFile::ExposeResource(CResource *) {}
void CResourceFile::UnexposeResource(CResource *) {}
void CResourceFile::UnexposeAll(void) {}
void CResourceFile::Save(void) {}
BOOL CResourceFile::HasChangedOnDisk(void) { return FALSE; }
BOOL CResourceFile::IsModified(void) { return FALSE; }
BOOL CResourceFile::CanBeReferenced(void) { return TRUE; }
void CResourceFile::ListResources(CDynamicContainer<CResource> &crsOut) { crsOut = rf_crsShared; }
