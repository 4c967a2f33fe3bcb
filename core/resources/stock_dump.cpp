/*
 * Produces the two diagnostic views of the resource stock, a text listing and a set of CSV tables,
 * both under the stock mutex. The listing goes straight from the files to the console while a log
 * channel is open to catch it. The CSV dump works in stages: it collects one row per shared
 * resource into a static array, sorts the rows by type and size, clears the old folder and then
 * writes the tables. Each row carries its own table name and column line, so the writer needs
 * nothing but the sorted rows.
 */
#include "core/resources/stock_dump.h"

#include <algorithm>
#include <cstring>

#include "core/containers/static_stack_array.h"
#include "core/errors/exception.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/meta/types/data_type.h"
#include "core/paths/paths.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "core/text/compare.h"
#include "core/threads/mutex.h"

using QuorvelEngine::CException;

namespace {
// The channel that dumps write their files through.
constexpr INDEX SD_DUMP_CHANNEL = 5;

const char *TypeName(const CResource *pres) {
  const CDataType *pdt = pres->mdGetDataType();
  return pdt != nullptr ? pdt->GetName().GetText() : "";
}

// Null slots are skipped in the listing but still count in the "shared" figure, so that number can
// exceed the lines printed below it.
void PrintFile(CResourceFile *prf) {
  conInfo("%1%2: (%3 shared)\n", prf->rf_strFileName, prf->IsModified() ? " [modified]" : "",
          prf->rf_crsShared.Count());
  for (INDEX i = 0; i < prf->rf_crsShared.Count(); i++) {
    CResource *pres = prf->rf_crsShared[i];
    if (pres == nullptr) continue;
    conInfo(" %1(%2 references): %3 %4 %5\n", strFmt(pres->rs_iID, "2"), strFmt(pres->GetRefCount(), "3"),
            TypeName(pres), pres->GetName(), pres->HasChanges() ? "*" : "");
  }
}

// The rows of the dump being made; the stock mutex guards them.
CStaticStackArray<CStockDumpRow> &DumpRows(void) {
  static CStaticStackArray<CStockDumpRow> asdr;
  return asdr;
}

// "Temp/StockDumps/" and the first world file's name, or "Common/".
CString DumpFolder(const CDynamicContainer<CResourceFile> &cprf) {
  // The first world file in stock order decides the folder, so with several worlds loaded the
  // order of the stock matters.
  for (INDEX i = 0; i < cprf.Count(); i++) {
    const CString &strFile = cprf[i]->rf_strFileName;
    if (strCompareNoCase(strGetFileExt(strFile.Text()).Text(), ".wld") == 0) {
      return CString("Temp/StockDumps/") + strGetFileName(strFile.Text()) + "/";
    }
  }
  return CString("Temp/StockDumps/Common/");
}

void AddRows(CResourceFile *prf, CStaticStackArray<CStockDumpRow> &asdr) {
  const CString strShortName = strGetFileName(prf->rf_strFileName.Text());
  for (INDEX i = 0; i < prf->rf_crsShared.Count(); i++) {
    CResource *pres = prf->rf_crsShared[i];
    if (pres == nullptr) continue;
    // A fresh info object for each resource keeps one resource's figures out of the next one's
    // row.
    CResourceUsageInfo rui;
    pres->GetUsageInfo(rui);
    CStockDumpRow &sdr = asdr.Push();
    sdr.sdr_strCSVFile = rui.rui_strCSVFile;
    sdr.sdr_strTypeName = TypeName(pres);
    sdr.sdr_strHeader = strPrintF("%1, %2, ", strFmt("TypeName", "25"), strFmt("FileName", "25")) + rui.rui_strHeader +
                        ",   Refs, Complete file path";
    // The row starts at the FileName column although the header starts at TypeName; WriteRows puts
    // the type name in front. A column added here needs its match in the header above.
    sdr.sdr_strRow = strPrintF("%1, ", strFmt(strShortName, "25")) + rui.rui_strValues + ", " +
                     strPrintF("%1,", strFmt(pres->GetRefCount(), "6")) + strPrintF(" %1,", prf->rf_strFileName) +
                     pres->GetName();
    // Values that do not begin with a number sort as 0.
    INDEX iSizeKey = 0;
    // Values such as "1024, 3" give the key 1024.
    strScanF(rui.rui_strValues.Text(), "%1,", &iSizeKey);
    sdr.sdr_iSizeKey = iSizeKey;
  }
}

// Types compare by case-sensitive strcmp; within a type, keys 5, 300 and 20 come out as 300, 20,
// 5. Equal rows must give FALSE both ways, as std::sort demands, and their order is then
// unspecified.
BOOL RowBefore(const CStockDumpRow &sdrA, const CStockDumpRow &sdrB) {
  const int iType = strcmp(sdrA.sdr_strTypeName.Text(), sdrB.sdr_strTypeName.Text());
  if (iType != 0) return iType < 0;
  return sdrA.sdr_iSizeKey > sdrB.sdr_iSizeKey;
}

// Writes the sorted rows, each table opened once per run of its rows; a
// table met again later is appended to without a second header.
void WriteRows(const CString &strFolder, const CStaticStackArray<CStockDumpRow> &asdr) {
  CStream strm;
  CString strOpen;
  for (INDEX i = 0; i < asdr.Count(); i++) {
    const CStockDumpRow &sdr = asdr[i];
    const CString strTarget = strFolder + sdr.sdr_strCSVFile;
    if (i == 0 || strcmp(strTarget.Text(), strOpen.Text()) != 0) {
      strm.Close();
      strOpen = strTarget;
      // Rows are sorted by type, not by table. If types A and C share one table and B has another,
      // the shared table is opened for A, closed for B and opened again for C; opening it with "w"
      // the second time would wipe A's rows.
      if (filFileExistsOnDisk(strTarget.Text())) {
        strm.Open(strTarget.Text(), "a");
      } else {
        strm.Open(strTarget.Text(), "w");
        if (res_bEditorMode) strm.PrintF("WARNING! Dumped from editor!\n");
        strm.PrintF("%1\n", sdr.sdr_strHeader);
      }
    }
    strm.PrintF("%1, %2\n", strFmt(sdr.sdr_strTypeName, "25"), sdr.sdr_strRow);
  }
  strm.Close();
}
}  // namespace

void resDumpStock(void) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  // The log file has to be open before the first conInfo and stay open until the last file is
  // printed, or lines would be missing from it.
  conOpenLogFileSafe(SD_DUMP_CHANNEL, "Temp/StockDump.txt", "w");
  conDisableChannelPrefix(SD_DUMP_CHANNEL);
  conInfo("Stock dump:\n");
  CDynamicContainer<CResourceFile> cprf;
  resListStockFiles(cprf);
  for (INDEX i = 0; i < cprf.Count(); i++) PrintFile(cprf[i]);
  conCloseLogFile(SD_DUMP_CHANNEL);
}

// Holds the stock mutex through the writing too, because the row array is shared by all calls.
void resDumpStockCSV(void) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  CStaticStackArray<CStockDumpRow> &asdr = DumpRows();
  asdr.Clear();
  CDynamicContainer<CResourceFile> cprf;
  resListStockFiles(cprf);
  const CString strFolder = DumpFolder(cprf);
  conLog("Dumping stock to: %1\n", filVirtualToNativePath(strFolder.Text()));

  // A failure ends the dump with its error; the rows are freed either way.
  try {
    // Gathering comes before the old folder is deleted, so an exception here leaves the previous
    // tables in place.
    for (INDEX i = 0; i < cprf.Count(); i++) AddRows(cprf[i], asdr);
    // Taking the address of the first row needs at least one row, and a single row needs no
    // sorting.
    if (asdr.Count() > 1) std::sort(&asdr[0], &asdr[0] + asdr.Count(), &RowBefore);
    try {
      // A failed delete is reported and the dump goes on; WriteRows then appends to whichever
      // tables are still there, without a new header.
      if (filDirectoryExists(strFolder.Text())) filDeleteDirectoryTree(strFolder.Text());
    } catch (const CException &ex) {
      conError("%1\n", ex.GetMessage());
    }
    WriteRows(strFolder, asdr);
  } catch (const CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
  asdr.Clear();
}
