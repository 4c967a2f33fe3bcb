// The sample tool: writes the sample installer's pictures and payload into
// the folder named on the command line, at build time.

#include <cstdio>
#include <string>

#include "tools/sample/sample_writer.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sample_tool <output folder>\n");
    return 2;
  }
  std::string strError;
  if (!smpWriteAll(argv[1], SMP_SEED, strError)) {
    std::fprintf(stderr, "sample_tool: %s\n", strError.c_str());
    return 1;
  }
  return 0;
}
