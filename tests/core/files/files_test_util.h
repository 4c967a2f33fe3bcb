#pragma once
// Small helpers shared by the file tests.

#include "core/errors/exception.h"
#include "core/files/memory_stream.h"
#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/log/console.h"
#include "tests/support/temp_tree.h"
#include "tests/support/thrown_message.h"

#include <functional>
#include <string>
#include "tests/support/console_capture.h"

// The stream holds exactly these bytes, at position 0.
inline void FillMemory(CStream &strm, const std::string &strBytes) {
  strm.OpenMemory();
  strm.Write(strBytes.data(), SLONG(strBytes.size()));
  strm.SetPos(0);
}

// The whole content of a memory stream.
inline std::string MemoryBytes(CStream &strm) {
  CMemoryStreamImp *pmsi = static_cast<CMemoryStreamImp *>(strm.strm_pimp);
  return std::string(reinterpret_cast<const char *>(pmsi->msi_pubData), size_t(pmsi->msi_slSize));
}

// The last lines of the console's history, oldest first, as one text.
inline std::string RecentLog(INDEX ctLines = 40) { return ConsoleHistoryText(ctLines); }

// A temporary tree that is the root folder.
class CRootedTree : public CTempTree {
public:
  CRootedTree(void) { filSetRootDirectory(Root().c_str()); }
};
