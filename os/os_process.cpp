#include "os/os_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char **environ;

SQUAD osStartProcess(const char *strProgram, const char *const *apstrArgs, std::string &strError,
                     const char *strOutputFile, BOOL bNoTerminal) {
  pid_t pid = 0;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (bNoTerminal) posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (strOutputFile != nullptr) {
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, strOutputFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (bNoTerminal) posix_spawn_file_actions_adddup2(&fa, STDOUT_FILENO, STDERR_FILENO);
  }
  // posix_spawn takes the vector as non-const for historical reasons; it does
  // not change it.
  const int iError = posix_spawnp(&pid, strProgram, &fa, nullptr, const_cast<char *const *>(apstrArgs), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (iError != 0) {
    strError = std::strerror(iError);
    return -1;
  }
  return pid;
}

SLONG osWaitForProcess(SQUAD slProcess) {
  if (slProcess <= 0) return -1;
  int iStatus = 0;
  pid_t pidDone;
  while ((pidDone = waitpid(pid_t(slProcess), &iStatus, 0)) < 0 && errno == EINTR) {}
  if (pidDone != pid_t(slProcess)) return -1;
  if (WIFEXITED(iStatus)) return WEXITSTATUS(iStatus);
  if (WIFSIGNALED(iStatus)) return 128 + WTERMSIG(iStatus);
  return -1;
}

void osReleaseProcess(SQUAD slProcess) {
  // A wait for this one child only: a process-wide SIGCHLD handler reaping
  // every child would take the exit codes that other waits are after.
  if (slProcess > 0) std::thread([slProcess] { osWaitForProcess(slProcess); }).detach();
}

BOOL osStartDetachedProcess(const char *strProgram, const char *const *apstrArgs) {
  std::string strError;
  const SQUAD slProcess = osStartProcess(strProgram, apstrArgs, strError);
  if (slProcess < 0) return FALSE;
  osReleaseProcess(slProcess);
  return TRUE;
}

void osExitProcess(SLONG slExitCode) { std::exit(slExitCode); }
