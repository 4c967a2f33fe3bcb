#pragma once
// Source control through the command-line client "p4", found along PATH: the
// commands on files, the report of what the client answered, and the status
// of files that decides which commands the resource tools offer.
//
// The client runs from an argument vector, never through a shell, with no
// terminal: its tagged output ("-s") and its error lines go to one shared
// file that is read back after it ends.

#include "core/containers/static_stack_array.h"
#include "core/meta/types/meta_pointer.h"
#include "core/strings/string.h"

enum P4FileStatus : SLONG {
  P4S_UNKNOWN = 0,  // no answer could be matched
  P4S_NOT_IN_DEPOT = 1,
  P4S_IN_DEPOT = 2,  // known to the depot, not opened by this client
  P4S_OPENED = 3,    // opened by this client
  P4S_LOCKED_ELSEWHERE = 4,
};

// Where the client's last answer is kept (a virtual path).
constexpr const char *P4_OUTPUT_FILE = "Temp/PerforceLastInfo.txt";
// The change description of "submit": without one the client would wait for
// an editor nobody sees.
constexpr const char *P4_SUBMIT_DESCRIPTION = "Submitted from Quorvel Editor 2.0";

// Runs the command on the files (native paths, passed as they are) and waits
// for it; with bReport the answer is logged afterwards.
void p4RunCommand(const CString &strCommand, const CStaticStackArray<CString> &astrFiles, BOOL bReport);
// Each name as " \"name\"", joined: how a command is shown in the log.
CString p4QuoteFileList(const CStaticStackArray<CString> &astrFiles);
// Logs the answer in the output file (a native path) without its exit
// lines; an empty answer is logged as a failure.
void p4ReportResults(const CString &strOutputFile);
// One status per file, in the order of the names; all unknown when the
// answer does not match the names.
void p4GetFileStatuses(const CStaticStackArray<CString> &astrFiles, CStaticStackArray<P4FileStatus> &aps);

// Each is TRUE for an empty list.
BOOL p4AreAllInDepot(const CStaticStackArray<P4FileStatus> &aps);
BOOL p4AreAllNotInDepot(const CStaticStackArray<P4FileStatus> &aps);
BOOL p4AreAllClosed(const CStaticStackArray<P4FileStatus> &aps);
BOOL p4AreAllOpened(const CStaticStackArray<P4FileStatus> &aps);

// The resource actions: the command on the file of a resource that is its
// file's main resource.
void p4RunOnResource(const char *strCommand, const CMetaPointer &mpObject);
BOOL p4CanRunOnResource(const CMetaPointer &mpObject);
// Registers the seven actions on every resource.
void p4RegisterCommands(void);
