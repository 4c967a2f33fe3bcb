/*
 * Keeps a list of display texts for resource classes, held in one heap array that exists between
 * the service's start and stop. Registering appends an entry, and unregistering needs the same
 * five texts to find it again. Lookups compare class names as text first and turn to the type
 * registry only for questions of inheritance. Results are copied out, so callers hold no reference
 * into the array.
 */
#include "core/resources/browse_info.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/type_registry.h"
#include "core/modules/service.h"
#include "core/text/compare.h"

namespace {
CStaticStackArray<CResourceBrowseInfo> *res_parbiRegistry = nullptr;

BOOL SameText(const CString &str, const char *strOther) { return strCompareNoCase(str.Text(), strOther) == 0; }
}  // namespace

SVC_SERVICE(Core, res_svcResourceBrowseInfo, "ResourceBrowseInfo", "Application", 0, 100, SST_AUTOMATIC,
            &resStartBrowseInfo, &resStopBrowseInfo)

void resStartBrowseInfo(void) {
  // A second start keeps the entries already registered.
  if (res_parbiRegistry != nullptr) return;
  res_parbiRegistry = new CStaticStackArray<CResourceBrowseInfo>;
  res_parbiRegistry->SetGrowStep(16);
}

void resStopBrowseInfo(void) {
  delete res_parbiRegistry;
  // Null makes the functions below return at their guards, and lets a later start build a new,
  // empty registry.
  res_parbiRegistry = nullptr;
}

void resRegisterFileType(const char *strClassName, const char *strDescription, const char *strPatterns,
                         const char *strCreatableClasses, const char *strDisplayName) {
  if (CODEGUARD_FAILS(res_parbiRegistry != nullptr)) return;
  // Duplicates are not checked: registering the same texts twice gives two entries, which take two
  // removals.
  CResourceBrowseInfo &rbi = res_parbiRegistry->Push();
  rbi.rbi_strClassName = strClassName;
  rbi.rbi_strDescription = strDescription;
  rbi.rbi_strPatterns = strPatterns;
  rbi.rbi_strCreatableClasses = strCreatableClasses;
  rbi.rbi_strDisplayName = strDisplayName;
}

void resUnregisterFileType(const char *strClassName, const char *strDescription, const char *strPatterns,
                           const char *strCreatableClasses, const char *strDisplayName) {
  if (CODEGUARD_FAILS(res_parbiRegistry != nullptr)) return;
  CStaticStackArray<CResourceBrowseInfo> &arbi = *res_parbiRegistry;
  for (INDEX i = 0; i < arbi.Count(); i++) {
    const CResourceBrowseInfo &rbi = arbi[i];
    if (SameText(rbi.rbi_strClassName, strClassName) && SameText(rbi.rbi_strDescription, strDescription) &&
        SameText(rbi.rbi_strPatterns, strPatterns) && SameText(rbi.rbi_strCreatableClasses, strCreatableClasses) &&
        SameText(rbi.rbi_strDisplayName, strDisplayName)) {
      arbi.RemoveAt(i);
      // Stops here, as the removal has changed the array being walked.
      return;
    }
  }
}

BOOL resFindFileType(const char *strClassName, CResourceBrowseInfo &rbiOut, BOOL bNearestBase) {
  // The general texts go in before the first check, so every FALSE return leaves them in place.
  // The display name is not set and keeps what the caller had there.
  rbiOut.rbi_strClassName = strClassName;
  rbiOut.rbi_strDescription = "All resources";
  rbiOut.rbi_strPatterns = "*.*";
  rbiOut.rbi_strCreatableClasses = "*";
  if (CODEGUARD_FAILS(res_parbiRegistry != nullptr)) return FALSE;
  const CStaticStackArray<CResourceBrowseInfo> &arbi = *res_parbiRegistry;
  for (INDEX i = 0; i < arbi.Count(); i++) {
    if (SameText(arbi[i].rbi_strClassName, strClassName)) {
      rbiOut = arbi[i];
      return TRUE;
    }
  }
  if (!bNearestBase) return FALSE;
  CDataType *pdt = mdFindDataTypeByName(strClassName);
  if (pdt == nullptr) return FALSE;
  // Runs backwards so that the latest registration wins. If a base was registered first and a
  // class derived from it second, a type below both gets the second entry.
  for (INDEX i = arbi.Count() - 1; i >= 0; i--) {
    CDataType *pdtEntry = mdFindDataTypeByName(arbi[i].rbi_strClassName.Text());
    // An entry whose class name has no known type cannot be a base and is passed over.
    if (pdtEntry != nullptr && CDataType::IsDerivedFrom(pdt, pdtEntry)) {
      rbiOut = arbi[i];
      return TRUE;
    }
  }
  return FALSE;
}

void resListDerivedFileTypes(const char *strClassName, CStaticStackArray<CResourceBrowseInfo> &arbiOut) {
  if (CODEGUARD_FAILS(res_parbiRegistry != nullptr)) return;
  CDataType *pdtBase = mdFindDataTypeByName(strClassName);
  const CStaticStackArray<CResourceBrowseInfo> &arbi = *res_parbiRegistry;
  for (INDEX i = 0; i < arbi.Count(); i++) {
    CDataType *pdtEntry = mdFindDataTypeByName(arbi[i].rbi_strClassName.Text());
    // The class itself is left out here, so that the list holds proper subclasses.
    if (pdtEntry == nullptr || pdtEntry == pdtBase) continue;
    if (CDataType::IsDerivedFrom(pdtEntry, pdtBase)) arbiOut.Push(arbi[i]);
  }
}

void resListFileTypes(CStaticStackArray<CResourceBrowseInfo> &arbiOut) {
  if (CODEGUARD_FAILS(res_parbiRegistry != nullptr)) return;
  const CStaticStackArray<CResourceBrowseInfo> &arbi = *res_parbiRegistry;
  // Appends without clearing, so entries already in the caller's array stay in front.
  for (INDEX i = 0; i < arbi.Count(); i++) arbiOut.Push(arbi[i]);
}
