/*
 * Starts, awaits and releases processes through the OS layer, and reads the environment. Both ways
 * of starting build a null-terminated vector of pointers first. A handle from sysStartProcess is
 * the caller's to wait for or release, while sysRunShellCommand does its own waiting.
 */
#include "core/system/process.h"

#include "core/log/console.h"
#include "os/os_environment.h"
#include "os/os_process.h"

namespace {
// argv for the OS layer: the given texts and a terminating null.
void BuildVector(CStaticStackArray<const CHAR *> &apstr, const CHAR *strFirst, const CStaticStackArray<CString> &astr) {
  apstr.SetGrowStep(16);
  // A null strFirst means that the strings already begin with the program, as in
  // sysRunShellCommand.
  if (strFirst != nullptr) apstr.Push() = strFirst;
  // The vector only borrows these texts, so the strings must stay unchanged while it is in use.
  for (INDEX i = 0; i < astr.Count(); i++) apstr.Push() = astr[i].Text();
  apstr.Push() = nullptr;
}
}  // namespace

SQUAD sysStartProcess(const CHAR *strProgram, const CStaticStackArray<CString> &astrArgs) {
  if (strProgram == nullptr) strProgram = "";
  CStaticStackArray<const CHAR *> apstrArgs;
  BuildVector(apstrArgs, strProgram, astrArgs);
  std::string strError;
  const SQUAD hProcess = osStartProcess(strProgram, &apstrArgs[0], strError);
  if (hProcess < 0) {
    conError("sysStartProcess(\"%1\") - '%2'\n", strProgram, strError.c_str());
    return -1;
  }
  return hProcess;
}

SLONG sysWaitForProcess(SQUAD hProcess) { return osWaitForProcess(hProcess); }

void sysReleaseProcess(SQUAD hProcess) { osReleaseProcess(hProcess); }

SLONG sysRunShellCommand(const CStaticStackArray<CString> &astrCommand, const CHAR *strOutputFile) {
  // Without this check the program name would be the terminating null.
  if (astrCommand.Count() == 0) return -1;
  CStaticStackArray<const CHAR *> apstrArgs;
  BuildVector(apstrArgs, nullptr, astrCommand);
  std::string strError;
  const SQUAD hProcess = osStartProcess(apstrArgs[0], &apstrArgs[0], strError, strOutputFile, TRUE);
  if (hProcess < 0) return -1;
  return osWaitForProcess(hProcess);
}

CString sysGetEnv(const CHAR *strName) {
  const char *strValue = strName != nullptr ? osGetEnv(strName) : nullptr;
  return CString(strValue != nullptr ? strValue : "");
}

void sysExit(SLONG slExitCode) { osExitProcess(slExitCode); }
