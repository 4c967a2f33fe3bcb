/*
 * Gives the stock tools a shared way to order files, look up names and word a resource line, so
 * that their output agrees.
 */
#include "core/resources/stock_listing.h"

#include <algorithm>

#include "core/format/print.h"
#include "core/meta/types/data_type.h"
#include "core/resources/resource.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "core/text/compare.h"

void resListSortedStockFiles(CDynamicContainer<CResourceFile> &cprf) {
  resListStockFiles(cprf);
  // Taking the address of the first element below needs a container that is not empty, and one
  // file is already in order.
  if (cprf.Count() < 2) return;
  CResourceFile **pprf = &cprf[0];
  std::stable_sort(pprf, pprf + cprf.Count(), [](const CResourceFile *prfA, const CResourceFile *prfB) {
    return strCompareNoCase(prfA->GetFileName().Text(), prfB->GetFileName().Text()) < 0;
  });
}

// A plain linear scan, so the list need not be sorted; checking a whole stock costs files times
// names.
BOOL resIsFileNameListed(const CStaticStackArray<CString> &astrFiles, const CString &strFile) {
  for (INDEX i = 0; i < astrFiles.Count(); i++) {
    if (strCompareNoCase(astrFiles[i].Text(), strFile.Text()) == 0) return TRUE;
  }
  return FALSE;
}

CString resDescribeStockResource(CResource *pres, const char *strNoType) {
  const CDataType *pdt = pres->mdGetDataType();
  const CString strType = pdt != nullptr ? CString(pdt->GetName().GetText()) : CString(strNoType);
  return strPrintF("Type = '%1', RefCount = '%2', Name = '%3', ID = '%4'", strType, pres->GetRefCount(),
                   pres->GetName(), pres->rs_iID);
}
