#pragma once
// Diagnostic dumps of the resource stock: a text listing of every file and
// its shared resources, and CSV tables of the resources' usage figures for
// spreadsheets. Both run under the stock mutex.

#include "core/strings/string.h"
#include "core/types.h"

// One row of a CSV dump before the rows are sorted and written.
class CStockDumpRow {
public:
  CString sdr_strCSVFile;   // the table the row goes to, within the dump folder
  CString sdr_strTypeName;  // the resource's data type
  INDEX sdr_iSizeKey = 0;   // the first usage value as an integer; bigger rows first
  CString sdr_strRow;
  CString sdr_strHeader;  // the table's column line
};

// Every file and its shared resources as information lines, also written
// without type prefixes to "Temp/StockDump.txt" through log channel 5.
void resDumpStock(void);
// The shared resources' usage rows into CSV tables under "Temp/StockDumps/",
// in the subfolder of the first world file in the stock ("Common/" without
// one); the old tables of that folder are removed first.
void resDumpStockCSV(void);
