#pragma once
// The text of one root key of the registry store, in registry export form:
//
//   [HKEY_CURRENT_USER\Software\Game]
//   "Name"="text with \\ and \" escaped"
//   "Count"=dword:0000001a
//   @="the key's default value"
//
// Key paths and value names compare ignoring ASCII case. Lines the store does
// not understand (comments, other value kinds) are kept as they are, so a
// rewrite never loses what someone else put in the file.

#include "core/types.h"

#include <string>
#include <vector>

struct RegStoredValue {
  BOOL rsv_bDWORD = FALSE;  // TRUE: rsv_ulDWORD holds it; FALSE: rsv_strText
  ULONG rsv_ulDWORD = 0;
  std::string rsv_strText;
};

class CRegistryDocument {
public:
  // strRoot is the root key's name, the first element of every section.
  explicit CRegistryDocument(const std::string &strRoot);

  void Parse(const std::string &strText);
  std::string Format(void) const;

  // strKey is the key path below the root ("" for the root itself), strName
  // the value name ("" for the default value).
  BOOL Find(const std::string &strKey, const std::string &strName, RegStoredValue &rsv) const;
  // FALSE when a name, key or text cannot be written as one line.
  BOOL SetString(const std::string &strKey, const std::string &strName, const std::string &strText);
  // FALSE when the key or the value does not exist. A key left without any
  // value, line or key below it is deleted with its last value.
  BOOL Delete(const std::string &strKey, const std::string &strName);

private:
  // A foreign section (of another root) ends the section before it but is
  // never matched; its text is kept as it is.
  enum LineKind { RLK_RAW, RLK_SECTION, RLK_FOREIGN, RLK_VALUE };
  struct Line {
    LineKind l_lk;
    std::string l_strText;  // raw or foreign line; section: key path below the root; value: name
    RegStoredValue l_rsv;
  };
  std::string rd_strRoot;
  std::vector<Line> rd_aLines;

  Line ParseLine(const std::string &strLine) const;
  std::string FormatLine(const Line &l) const;
  static constexpr size_t NONE = size_t(-1);
  // Index of the section line of the key, or NONE.
  size_t FindSection(const std::string &strKey) const;
  // One past the last line of the section that starts at iSection.
  size_t SectionEnd(size_t iSection) const;
  size_t FindValue(const std::string &strKey, const std::string &strName) const;
};

// ASCII-case-insensitive equality.
BOOL regNamesEqual(const std::string &strA, const std::string &strB);
