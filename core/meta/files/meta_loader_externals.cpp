/*
 * Resolves a reference to an object of another resource file and enters the result in the loader's
 * object table. The indices and the entry are checked first. A dependency without a loaded file is
 * then served through the stock; otherwise its file is searched, then the replacement list, and
 * last a new object is made. What cannot be resolved becomes an error of the current reader.
 */
#include "core/meta/files/meta_loader_externals.h"

#include "core/errors/exception.h"
#include "core/files/replace_history.h"
#include "core/log/console.h"
#include "core/meta/types/create_by_name.h"
#include "core/meta/types/data_type.h"
#include "core/meta/files/meta_loader.h"
#include "core/meta/files/meta_loader_resources.h"
#include "core/meta/files/meta_reader.h"
#include "core/meta/files/stored_type.h"
#include "core/meta/types/type_derivation.h"

namespace {
// The found type passes when it is the expected type or its twin, or when it or its own twin
// derives from the expected type. Null on either side is refused.
BOOL IsAcceptedAs(CDataType *pdtFound, CDataType *pdtExpected) {
  if (pdtFound == nullptr || pdtExpected == nullptr) return FALSE;
  return pdtFound == pdtExpected || pdtExpected->dt_pdtTwin == pdtFound ||
         CDataType::IsDerivedFrom(pdtFound, pdtExpected) || CDataType::IsDerivedFrom(pdtFound->dt_pdtTwin, pdtExpected);
}

// A resource obtained through the stock, stored under its most-derived type.
void StoreObtained(SLONG slObject, CDataType *pdtStored, INDEX iLoadMode, const CString &strFileName, INDEX iID) {
  CMetaReader &mr = mdGetCurrentMetaReader();
  // Table entries start out as null types, so one that was not filled in is caught here.
  if (pdtStored == nullptr) mr.Error("Invalid resource data type.");
  const CMetaPointer mp = mdObtainResourceByID(mdGetCurrentType(pdtStored), iLoadMode, strFileName, iID);
  mdSetLoaderObject(slObject, mp.mp_pdtType, mp.mp_pvObject);
}
}  // namespace

void mdBindExternalObject(std::vector<CMetaDependency> &admDependencies, SLONG slObject, SLONG slFile, SLONG slResID,
                          SLONG slType) {
  CMetaReader &mr = mdGetCurrentMetaReader();
  if (slFile < 0 || size_t(slFile) >= admDependencies.size()) mr.ErrorF("Invalid resource file index %1", slFile);
  // Called only for its index check: mdGetLoaderObject accepts -1 and gives a null object, which
  // would pass the duplicate test below.
  mdIsLoaderObjectExternal(slObject);
  if (mdGetLoaderObject(slObject).mp_pvObject != nullptr) mr.ErrorF("Object %1 is defined twice", slObject);
  CMetaDependency &md = admDependencies[size_t(slFile)];
  CDataType *pdtExpected = mdGetLoaderType(slType);

  if (md.md_prf == nullptr) {
    // A dependency may lack its file only when it is flagged MDRF_PROXY_BOUND (0x20000).
    if (!(md.md_slFlags & 0x20000)) mr.Error("Internal error occured while loading resource files.");
    StoreObtained(slObject, pdtExpected, 1, md.md_strFileName, slResID);
    return;
  }

  const CMetaPointer mpFound = mdFindResourceByID(md.md_prf, slResID);
  if (mpFound.mp_pvObject != nullptr) {
    if (!IsAcceptedAs(mpFound.mp_pdtType, pdtExpected)) {
      mr.ErrorF("Wrong type of external object. Resource %1:%2 (%3) should have been %4.", md.md_strFileName, slResID,
                mpFound.mp_pdtType != nullptr ? mpFound.mp_pdtType->dt_idName.GetText() : "",
                pdtExpected != nullptr ? pdtExpected->dt_idName.GetText() : "");
    }
    // The entry gets the type that was found, which may be derived from the expected one.
    mdSetLoaderObject(slObject, mpFound.mp_pdtType, mpFound.mp_pvObject);
    return;
  }

  // Missing: the replacement list may name where it went.
  const CString strKey = strPrintF("%1|%2", md.md_strFileName, slResID);
  // For file "a" and ID 5 the key is "a|5"; a result of "b|7" leads to ID 7 of file "b", and an
  // unchanged key means there is no replacement.
  const CString strReplaced = filApplyReplacements(strKey);
  if (strReplaced != strKey) {
    const char *pchBar = std::strchr(strReplaced.Text(), '|');
    const CString strNewFile =
        pchBar != nullptr ? CString(strReplaced.Text(), INDEX(pchBar - strReplaced.Text())) : strReplaced;
    // A replacement without a bar is taken whole as the file name, and the ID stays -1.
    INDEX iNewID = -1;
    if (pchBar != nullptr) strScanF(pchBar + 1, "%1", &iNewID);
    StoreObtained(slObject, pdtExpected, 3, strNewFile, iNewID);
    return;
  }

  // Otherwise a new object of the expected type stands in for it.
  CDataType *pdtCurrent = mdGetCurrentType(pdtExpected);
  const char *strTypeName = pdtCurrent != nullptr ? pdtCurrent->dt_idName.GetText() : "";
  CResource *pres = pdtCurrent != nullptr ? mdCreateObjectByTypeName(pdtCurrent->dt_idName) : nullptr;
  if (pres == nullptr) mr.ErrorF("Resource %1:%2 (%3) not found.", md.md_strFileName, slResID, strTypeName);
  // The new object joins the dependency's file, not the one being read, unless creating it has
  // already put it in a file.
  if (!mdIsResourceInFile(pres)) {
    mdAddResourceToFile(md.md_prf, pres);
  }
  const CMetaPointer mpSubstitute = mdGetDynamicPointer(pdtCurrent, pres);
  mdSetLoaderObject(slObject, mpSubstitute.mp_pdtType, mpSubstitute.mp_pvObject);
  // Only reported on the console: the read goes on with the substitute.
  conError("Resource %1:%2 (%3) not found.\n", md.md_strFileName, slResID, strTypeName);
}
