/*
 * Starts a private Xvfb and runs chosen tests of this same executable against it. The server
 * reports its display number through a pipe, and that number, once complete, becomes the display
 * name handed to the child process. Both helpers fork and then replace the child's image; a failed
 * exec ends the child with status 127.
 */
#include "tests/support/x_server.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

extern char **environ;

std::string FindOnPath(const char *strName) {
  const char *strPath = std::getenv("PATH");
  std::string strAll = strPath != nullptr ? strPath : "/usr/bin:/bin";
  size_t iStart = 0;
  while (iStart <= strAll.size()) {
    const size_t iEnd = std::min(strAll.find(':', iStart), strAll.size());
    const std::string strFile = strAll.substr(iStart, iEnd - iStart) + "/" + strName;
    // Empty entries of PATH are passed over, not taken as the current folder.
    if (iEnd > iStart && access(strFile.c_str(), X_OK) == 0) return strFile;
    iStart = iEnd + 1;
  }
  return "";
}

XServer::~XServer(void) {
  // Without a started server the pid is -1, and kill would then signal every process it may reach.
  if (xs_pid <= 0) return;
  kill(xs_pid, SIGTERM);
  int iStatus = 0;
  waitpid(xs_pid, &iStatus, 0);
}

std::string XServer::Start(const std::string &strXvfb) {
  int afd[2];
  if (pipe(afd) != 0) return "";
  const std::string strFd = std::to_string(afd[1]);
  xs_pid = fork();
  if (xs_pid == 0) {
    close(afd[0]);
    execl(strXvfb.c_str(), "Xvfb", "-displayfd", strFd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
          static_cast<char *>(nullptr));
    // Not exit(), which would run the parent's exit handlers and static destructors in the child.
    _exit(127);
  }
  // While this copy of the write end stayed open, the read below would never see the end of the
  // pipe.
  close(afd[1]);
  // The server writes the display's number once it accepts clients; should
  // it end first, the pipe reads as ended.
  std::string strNumber;
  pollfd pfd = {afd[0], POLLIN, 0};
  // The number may come in pieces, and only the newline shows that it is whole: "1" then "2\n"
  // gives ":12".
  while (strNumber.find('\n') == std::string::npos && poll(&pfd, 1, -1) > 0) {
    char ach[16];
    const ssize_t ct = read(afd[0], ach, sizeof(ach));
    if (ct <= 0) break;
    strNumber.append(ach, size_t(ct));
  }
  close(afd[0]);
  if (strNumber.find('\n') == std::string::npos) return "";
  return ":" + strNumber.substr(0, strNumber.find('\n'));
}

int RunOnXServer(const std::string &strDisplay, const char *strChildMark, const char *strFilter) {
  std::vector<std::string> astrEnv;
  for (char **pstr = environ; *pstr != nullptr; pstr++) {
    const std::string str = *pstr;
    if (str.rfind("DISPLAY=", 0) == 0 || str.rfind("SDL_VIDEODRIVER=", 0) == 0 ||
        str.rfind("WAYLAND_DISPLAY=", 0) == 0) {
      continue;
    }
    astrEnv.push_back(str);
  }
  astrEnv.push_back("DISPLAY=" + strDisplay);
  astrEnv.push_back("SDL_VIDEODRIVER=x11");
  astrEnv.push_back(std::string(strChildMark) + "=1");
  std::vector<char *> apchEnv;
  // The pointers are taken after the last push_back, since a growing vector moves its strings.
  for (std::string &str : astrEnv) apchEnv.push_back(str.data());
  apchEnv.push_back(nullptr);
  const std::string strFilterArg = std::string("--gtest_filter=") + strFilter;
  const pid_t pid = fork();
  if (pid == 0) {
    execle("/proc/self/exe", "x-server-child", strFilterArg.c_str(), static_cast<char *>(nullptr), apchEnv.data());
    _exit(127);
  }
  int iStatus = 0;
  if (pid < 0 || waitpid(pid, &iStatus, 0) != pid) return -1;
  // A child ended by signal 11 gives 139.
  return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : 128 + WTERMSIG(iStatus);
}
