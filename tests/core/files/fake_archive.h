/*
 * Answers archive queries by scanning one list of names, where an entry's number is its place in
 * the list and a trailing slash marks a folder. Size and content both come from the name, so a
 * test can check what it reads without a real archive. OpenEntry finds its entry through FindEntry
 * and so ignores case as well.
 */
#pragma once
// An archive table over a sorted list of names, for tests of the virtual
// file system; entries open as memory streams holding their own name.

#include "core/errors/exception.h"
#include "core/files/archive_table.h"
#include "core/files/memory_stream.h"
#include "core/paths/paths.h"
#include "core/text/text.h"

#include <string>
#include <vector>

class CFakeArchive : public CArchiveTable {
public:
  // Sorted names, ASCII case ignored; the root record "" comes first.
  std::vector<std::string> fa_astrNames;

  explicit CFakeArchive(std::vector<std::string> astrNames) : fa_astrNames(std::move(astrNames)) {}

  // Returns the first match, or -1 if there is none.
  INDEX FindEntry(const CHAR *strPath) override {
    for (size_t i = 0; i < fa_astrNames.size(); i++) {
      if (strCompareNoCase(fa_astrNames[i].c_str(), strPath) == 0) return INDEX(i);
    }
    return -1;
  }
  INDEX GetEntryCount(void) override { return INDEX(fa_astrNames.size()); }
  // The number is not checked, so it must come from FindEntry or lie below GetEntryCount.
  CString GetEntryName(INDEX iEntry) override { return CString(fa_astrNames[size_t(iEntry)].c_str()); }
  SLONG GetEntrySize(INDEX iEntry) override { return SLONG(fa_astrNames[size_t(iEntry)].size()); }
  // 2006-03-04 05:06:08
  ULONG GetEntryTime(INDEX) override { return ULONG((26 << 9 | 3 << 5 | 4) << 16 | (5 << 11 | 6 << 5 | 4)); }
  void ListFiles(const CHAR *strFolder, const CHAR *strPattern, CStaticStackArray<CString> &astrOut) override {
    for (const std::string &str : fa_astrNames) {
      const CString strName = str.c_str();
      // The empty root record is ruled out first, because back() must not be called on an empty
      // string.
      if (!str.empty() && str.back() != '/' && strGetPath(strName) == strFolder &&
          strMatchWildcards(strGetFileNameExt(strName), strPattern)) {
        astrOut.Push() = strName;
      }
    }
  }
  void ListFolders(const CHAR *strFolder, const CHAR *strPattern, CStaticStackArray<CString> &astrOut) override {
    for (const std::string &str : fa_astrNames) {
      if (str.empty() || str.back() != '/') continue;
      const CString strName = str.c_str();
      // The trailing slash is cut off first; with it, the path part of "A/B/" would be the folder
      // itself and not its parent.
      const CString strParent = strGetPath(strLeft(strName, strName.Length() - 1));
      if (strParent == strFolder && strMatchWildcards(strName, strPattern)) astrOut.Push() = strName;
    }
  }
  CStreamImp *OpenEntry(const CHAR *strPath) override {
    const INDEX iEntry = FindEntry(strPath);
    if (iEntry < 0) throw QuorvelEngine::CSimpleException("File not found");
    CMemoryStreamImp *pmsi = new CMemoryStreamImp();
    pmsi->Write(fa_astrNames[size_t(iEntry)].data(), SLONG(fa_astrNames[size_t(iEntry)].size()));
    // Writing leaves the position at the end, so without this a reader would find nothing to read.
    pmsi->SetPos(0);
    return pmsi;
  }
};
