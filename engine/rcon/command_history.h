#pragma once
// Command lines kept for recall: a bounded list (oldest first, no two equal
// ignoring case), the browsing state of a history over it, and the state of
// an identifier-completion cycle. The console window keeps lists of its own
// with the same class, so nothing here knows of sessions.

#include "core/containers/static_stack_array.h"
#include "core/strings/string.h"

class CRConCommandList {
public:
  INDEX rccl_ctMaxCommands = 100;
  CStaticStackArray<CString> rccl_astrCommands;  // oldest first

  INDEX GetCount(void) const { return rccl_astrCommands.Count(); }
  void Clear(void) { rccl_astrCommands.Clear(); }
  // Out of range: nothing.
  void RemoveAt(INDEX i);
  // The command at i modulo the count; a negative remainder or an empty
  // list gives the empty string.
  CString GetAt(INDEX i) const;
  // The index of the command equal (ignoring case) to the trimmed text, -1.
  INDEX Find(const CString &strText) const;
  // Appends the trimmed text, dropping an equal older command and the
  // oldest ones beyond the maximum; an empty text changes nothing.
  void Add(const CString &strText);
  // The next command beginning with the prefix (ignoring case) from start,
  // never testing start itself; -1 when none. Backward walks to older ones.
  INDEX FindPrefix(const CString &strPrefix, INDEX iStart, BOOL bBackward, BOOL bWrap) const;
  // One command per line, oldest first. The stored file is replaced whole or
  // not at all; a failure is printed as an error.
  void Save(const CString &strFileName) const;
};

class CRConCommandHistory {
public:
  BOOL rcch_bResetSearch = TRUE;
  INDEX rcch_ctSuppress = 0;    // programmatic edits in progress
  INDEX rcch_iSearchIndex = 0;  // last match, or where a new search starts
  CString rcch_strSearchText;
  CRConCommandList rcch_rcclCommands;

  CRConCommandList &GetCommands(void) { return rcch_rcclCommands; }
  void BeginSuppress(void) { rcch_ctSuppress++; }
  void EndSuppress(void) { rcch_ctSuppress--; }
  // A user edit: the next search starts anew.
  void OnInputEdited(void);
  // Continues the search (or starts it from the text and start after an
  // edit) and returns the index found, -1 when none.
  INDEX Search(const CString &strText, INDEX iStart, BOOL bBackward);
};

class CRConAutoComplete {
public:
  BOOL rcac_bResetCycle = TRUE;
  INDEX rcac_ctSuppress = 0;
  INDEX rcac_iCursor = 0;  // where the cycle began
  CString rcac_strText;

  void BeginSuppress(void) { rcac_ctSuppress++; }
  void EndSuppress(void) { rcac_ctSuppress--; }
  void OnInputEdited(void);
};
