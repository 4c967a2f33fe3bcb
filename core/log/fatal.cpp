#include "core/log/fatal.h"

#include <cstdio>
#include <cstdlib>

[[noreturn]] void conFatalErrorText(const char *strMessage) {
  std::fprintf(stderr, "FTL:  %s\n", strMessage);
  std::fflush(stderr);
  std::exit(1);
}
