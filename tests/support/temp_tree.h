#pragma once
// A folder of its own for one test, under the system's temporary folder,
// removed with everything in it when the object goes (links are removed,
// never followed).

#include <string>

#include <sys/types.h>

class CTempTree {
public:
  CTempTree(void);
  ~CTempTree(void);
  CTempTree(const CTempTree &) = delete;
  CTempTree &operator=(const CTempTree &) = delete;

  // The tree's native path ending "/".
  const std::string &Root(void) const { return tt_strRoot; }
  // The native path of a relative name in the tree.
  std::string Path(const std::string &strRelative) const { return tt_strRoot + strRelative; }

  // Writes a file, creating its folders.
  void WriteFile(const std::string &strRelative, const std::string &strBytes) const;
  // The whole file; empty when it cannot be read.
  std::string ReadFile(const std::string &strRelative) const;
  void MakeFolder(const std::string &strRelative) const;
  bool Exists(const std::string &strRelative) const;

private:
  std::string tt_strRoot;
  pid_t tt_pidMaker = 0;  // only the process that made the tree removes it
};

// The whole file at a native path; empty when it cannot be read.
std::string ttReadWholeFile(const std::string &strPath);
