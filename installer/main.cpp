// The Setup executable's entry: the installer and the uninstaller in one.

#include "core/ident/ident.h"
#include "core/log/console.h"
#include "core/modules/command_line.h"
#include "core/modules/service.h"
#include "engine/core/engine_startup.h"
#include "installer/startup.h"

namespace {
// The console channel of the installer's log file, and the one of the
// standard output that shows more than information lines.
constexpr INDEX INS_LOG_CHANNEL = 3;
constexpr INDEX INS_STDOUT_CHANNEL = 1;
}  // namespace

int main(int argc, char **argv) {
  // Run from a terminal, the log is what the user sees of the run: standard
  // output takes the plain log lines too, not only the information and
  // error lines it takes by default.
  conSetChannelMask(INS_STDOUT_CHANNEL, conGetChannelMask(INS_STDOUT_CHANNEL) | CMT_LOG);
  // The installer runs no scripts; their interface starts only on request.
  svcSetStartTypeOverride(IDENT::FromText("Service.ScriptInterface"), SST_MANUAL);
  const CString strCommandLine = corJoinArguments(argc - 1, argv + 1);
  const SLONG slExitCode =
      engRunApplication(&insApplicationCallback, strCommandLine, 0, "nozips attachedzip norootdir");
  conCloseLogFile(INS_LOG_CHANNEL);
  insRemoveRestartedCopy();
  return slExitCode;
}
