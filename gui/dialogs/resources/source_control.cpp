/*
 * Builds command lines for the "p4" client, runs them with the output sent to one file, and reads
 * that file back either as a report for the log or as one status for each named file. p4RunCommand
 * is the step both uses share; p4ReportResults and p4GetFileStatuses are the two readers. A
 * further command replaces the answer, so whoever needs it must read it before running another.
 * The resource actions come from one table of captions and commands, and each goes through
 * p4RunOnResource to p4RunCommand.
 */
#include "gui/dialogs/resources/source_control.h"

#include <cstring>
#include <utility>

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/meta/types/data_type.h"
#include "core/modules/service.h"
#include "core/paths/paths.h"
#include "core/resources/resource.h"
#include "core/system/process.h"
#include "gui/core/meta_functions.h"

using QuorvelEngine::CException;

namespace {
const char *const P4_CLIENT = "p4";

// Drops what an earlier command answered, so that a client that does not
// start cannot seem to answer with it. FALSE when the old answer stays.
BOOL RemoveOldOutput(void) {
  // A file that is not there counts as removed, so the first run of all can go ahead.
  if (!filFileExistsOnDisk(P4_OUTPUT_FILE)) return TRUE;
  try {
    filDeleteFile(P4_OUTPUT_FILE);
  } catch (CException &ex) {
    conError("%1\n", ex.GetMessage());
    return FALSE;
  }
  return TRUE;
}

// The answer's lines, in order; a read failure is warned about and keeps the
// lines read before it. The file bounds the reading.
void ReadOutputLines(const CString &strOutputFile, CStaticStackArray<CString> &astrLines) {
  try {
    CStream strm;
    // The callers hand over a native path, while the stream is opened here by a virtual one.
    strm.Open(filNativeToVirtualPath(strOutputFile.Text()).Text(), "r");
    while (!strm.IsAtEOF()) astrLines.Push() = strm.ReadLine();
  } catch (CException &ex) {
    conWarning("%1\n", ex.GetMessage());
  }
}

BOOL IsBlank(CHAR ch) { return ch == ' ' || ch == '\t'; }

// The blank-separated words of a line, in order.
void SplitWords(const CString &strLine, CStaticStackArray<CString> &astrWords) {
  const CHAR *pch = strLine.Text();
  while (*pch != 0) {
    while (IsBlank(*pch)) pch++;
    const CHAR *pchStart = pch;
    while (*pch != 0 && !IsBlank(*pch)) pch++;
    // Blanks at the end of a line lead here with nothing between the two pointers, so "a  b "
    // gives "a" and "b" and no empty third word.
    if (pch > pchStart) astrWords.Push() = CString(pchStart, INDEX(pch - pchStart));
  }
}

// What one word of the tagged file-status answer changes.
void TakeStatusWord(const CString &strWord, CStaticStackArray<P4FileStatus> &aps, BOOL &bLocked) {
  // "error:" and "depotFile" each start the entry of a further file; the other words only change
  // the last entry. The words "depotFile", "binary+l", "otherOpen0" in this order add P4S_IN_DEPOT
  // and then turn it into P4S_LOCKED_ELSEWHERE.
  if (strWord == "error:") {
    aps.Push() = P4S_NOT_IN_DEPOT;
  } else if (strWord == "depotFile") {
    aps.Push() = P4S_IN_DEPOT;
    // The lock mark belongs to one file; without the reset the next file would inherit it from the
    // one before.
    bLocked = FALSE;
  } else if (strWord == "binary+l") {
    bLocked = TRUE;
  } else if (aps.Count() == 0) {
    // Before the first entry there is nothing to change, and the index Count() - 1 below would be
    // -1.
    return;
  } else if (strWord == "action") {
    aps[aps.Count() - 1] = P4S_OPENED;
  } else if (strWord == "otherOpen0" && bLocked) {
    aps[aps.Count() - 1] = P4S_LOCKED_ELSEWHERE;
  }
}

// Stops at the first status that fails. The test is a plain function pointer, so the lambdas
// passed in must capture nothing.
BOOL AllAre(const CStaticStackArray<P4FileStatus> &aps, BOOL (*pfTest)(P4FileStatus)) {
  for (INDEX i = 0; i < aps.Count(); i++) {
    if (!pfTest(aps[i])) return FALSE;
  }
  return TRUE;
}

// The static_casts to CResource in this file rely on this test: both pointers set, and a type
// derived from CResource.
BOOL IsResourcePointer(const CMetaPointer &mp) {
  return mp.mp_pdtType != nullptr && mp.mp_pvObject != nullptr &&
         CDataType::IsDerivedFrom(mp.mp_pdtType, mdGetType<CResource>());
}

struct ResourceAction {
  const char *ra_strCaption;
  const char *ra_strCommand;
};

// A row's position becomes the template argument of RunAction, and CT_ACTIONS is computed from the
// table, so a row added here is registered without further changes.
const ResourceAction _araActions[] = {
    {"P4 open for &edit", "edit"},         {"P4 open for &add", "add"}, {"P4 open for &delete", "delete"},
    {"P4 &sync to head revision", "sync"}, {"P4 &revert", "revert"},    {"P4 &submit", "submit"},
    {"P4 &properties", "fstat"},
};
constexpr INDEX CT_ACTIONS = INDEX(sizeof(_araActions) / sizeof(_araActions[0]));

// A registered function is not told which row it stands for, so each row gets its own instance
// with the index compiled in. TRUE is returned whatever the client answered.
template <INDEX iAction> ULONG RunAction(const CMetaPointer &mpObject, const CMetaPointer &) {
  p4RunOnResource(_araActions[iAction].ra_strCommand, mpObject);
  return TRUE;
}

BOOL CanRunAction(const CMetaPointer &mpObject, const CMetaPointer &) { return p4CanRunOnResource(mpObject); }

// The fold over the comma operator makes one registration per index, in the order of the table.
template <INDEX... aiAction>
void RegisterActions(std::integer_sequence<INDEX, aiAction...>) {
  (guiRegisterMetaFunction(mdGetType<CResource>(), _araActions[aiAction].ra_strCaption, &RunAction<aiAction>,
                           &CanRunAction),
   ...);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcPerforce, "Perforce", "DovuvaDUZ", 2, 100, SST_AUTOMATIC, &p4RegisterCommands, nullptr)

CString p4QuoteFileList(const CStaticStackArray<CString> &astrFiles) {
  CString strList;
  for (INDEX i = 0; i < astrFiles.Count(); i++) strList += strPrintF(" \"%1\"", astrFiles[i]).Text();
  return strList;
}

void p4RunCommand(const CString &strCommand, const CStaticStackArray<CString> &astrFiles, BOOL bReport) {
  const CString strOutput = filVirtualToNativePath(P4_OUTPUT_FILE);
  const CString strFolder = strGetPath(P4_OUTPUT_FILE);
  // The client's output is sent into this folder, so it has to exist before the run.
  if (!filFileExists(strFolder.Text())) filCreateDirectoryPath(strFolder.Text());
  if (!RemoveOldOutput()) return;

  CStaticStackArray<CString> astrArgs;
  astrArgs.Push() = P4_CLIENT;
  // Puts a tag such as "error:" or "exit:" before the lines of the answer; TakeStatusWord and
  // p4ReportResults look for these tags.
  astrArgs.Push() = "-s";
  astrArgs.Push() = strCommand;
  if (strCommand == "submit") {
    astrArgs.Push() = "-d";
    astrArgs.Push() = P4_SUBMIT_DESCRIPTION;
  }
  // A name from a custom tree or a listing may begin with "-" and would
  // reach the client as an option; "./" names the same file and never is one.
  for (INDEX i = 0; i < astrFiles.Count(); i++) {
    astrArgs.Push() = astrFiles[i].CharAt(0) == '-' ? "./" + astrFiles[i] : astrFiles[i];
  }
  conLog("%1 -s %2%3\n", P4_CLIENT, strCommand, p4QuoteFileList(astrFiles));
  // A failed start is logged but does not end the function: a report that was asked for still
  // follows.
  if (sysRunShellCommand(astrArgs, strOutput.Text()) < 0) {
    conError("The source-control client \"%1\" could not be started.\n", P4_CLIENT);
  }
  if (bReport) p4ReportResults(strOutput);
}

void p4ReportResults(const CString &strOutputFile) {
  CStaticStackArray<CString> astrLines;
  ReadOutputLines(strOutputFile, astrLines);
  CString strResult;
  for (INDEX i = 0; i < astrLines.Count(); i++) {
    CString &strLine = astrLines[i];
    // A line that is just "exit: 0" or "exit: 1" becomes empty here and is skipped below. Another
    // exit code stays in the report.
    strRemovePrefix(strLine, "exit: 0");
    strRemovePrefix(strLine, "exit: 1");
    if (strLine.IsEmpty()) continue;
    strResult += strLine.Text();
    strResult += "\n";
  }
  conInfo("\nResults of perforce command:\n%1", strResult);
  if (strResult.IsEmpty()) conError("Operation is not successfull!\n");
}

void p4GetFileStatuses(const CStaticStackArray<CString> &astrFiles, CStaticStackArray<P4FileStatus> &aps) {
  aps.Clear();
  // No report is logged, since the answer is parsed right here.
  p4RunCommand("fstat", astrFiles, FALSE);
  CStaticStackArray<CString> astrLines;
  ReadOutputLines(filVirtualToNativePath(P4_OUTPUT_FILE), astrLines);
  // Kept outside the loop over the lines because the words about one file are spread over several
  // of them.
  BOOL bLocked = FALSE;
  for (INDEX iLine = 0; iLine < astrLines.Count(); iLine++) {
    CStaticStackArray<CString> astrWords;
    SplitWords(astrLines[iLine], astrWords);
    for (INDEX iWord = 0; iWord < astrWords.Count(); iWord++) TakeStatusWord(astrWords[iWord], aps, bLocked);
  }
  // Only the number of entries is checked, not the names. Three names with two entries found give
  // three times P4S_UNKNOWN, as nothing tells which file the missing entry belongs to.
  if (aps.Count() == astrFiles.Count()) return;
  conError("Error while parsing perforce results.\n");
  aps.Clear();
  for (INDEX i = 0; i < astrFiles.Count(); i++) aps.Push() = P4S_UNKNOWN;
}

BOOL p4AreAllInDepot(const CStaticStackArray<P4FileStatus> &aps) {
  // Files opened here or locked elsewhere count as being in the depot too.
  return AllAre(aps, [](P4FileStatus ps) -> BOOL { return ps != P4S_UNKNOWN && ps != P4S_NOT_IN_DEPOT; });
}

BOOL p4AreAllNotInDepot(const CStaticStackArray<P4FileStatus> &aps) {
  return AllAre(aps, [](P4FileStatus ps) -> BOOL { return ps == P4S_NOT_IN_DEPOT; });
}

BOOL p4AreAllClosed(const CStaticStackArray<P4FileStatus> &aps) {
  // Stricter than p4AreAllInDepot: a file opened here or locked elsewhere makes it FALSE.
  return AllAre(aps, [](P4FileStatus ps) -> BOOL { return ps == P4S_IN_DEPOT; });
}

BOOL p4AreAllOpened(const CStaticStackArray<P4FileStatus> &aps) {
  return AllAre(aps, [](P4FileStatus ps) -> BOOL { return ps == P4S_OPENED; });
}

void p4RunOnResource(const char *strCommand, const CMetaPointer &mpObject) {
  if (CODEGUARD_FAILS(IsResourcePointer(mpObject))) return;
  CResource *pres = static_cast<CResource *>(mpObject.mp_pvObject);
  if (!pres->IsMainResource()) {
    conWarning("This is not default resource.\n");
    return;
  }
  CStaticStackArray<CString> astrFiles;
  // The client knows nothing of virtual paths, so the name is converted before it becomes an
  // argument.
  astrFiles.Push() = filVirtualToNativePath(pres->GetFileName().Text());
  p4RunCommand(strCommand, astrFiles, TRUE);
}

BOOL p4CanRunOnResource(const CMetaPointer &mpObject) {
  if (CODEGUARD_FAILS(IsResourcePointer(mpObject))) return FALSE;
  return static_cast<CResource *>(mpObject.mp_pvObject)->IsMainResource();
}

void p4RegisterCommands(void) { RegisterActions(std::make_integer_sequence<INDEX, CT_ACTIONS>()); }
