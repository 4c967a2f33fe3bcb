/*
 * Recalls typed commands by position or by prefix. Add keeps the list free of repeats and within
 * its maximum, and a history searches that list with FindPrefix, each hit being the start of the
 * next search. User edits raise a flag that makes the next Search begin anew; edits between
 * BeginSuppress and EndSuppress leave it alone.
 */
#include "engine/rcon/command_history.h"

#include "core/errors/exception.h"
#include "core/files/replacing_file.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/text/compare.h"

using QuorvelEngine::CException;

void CRConCommandList::RemoveAt(INDEX i) {
  if (i >= 0 && i < GetCount()) rccl_astrCommands.RemoveAt(i);
}

CString CRConCommandList::GetAt(INDEX i) const {
  const INDEX ct = GetCount();
  if (ct == 0) return CString();
  // With three commands, 4 gives index 1, while -1 leaves the remainder -1 and so the empty
  // string.
  const INDEX iAt = i % ct;
  if (iAt < 0) return CString();
  return rccl_astrCommands[iAt];
}

INDEX CRConCommandList::Find(const CString &strText) const {
  CString strTrimmed = strText;
  strTrimSpaces(strTrimmed);
  for (INDEX i = 0; i < GetCount(); i++) {
    if (rccl_astrCommands[i].EqualsString(strTrimmed)) return i;
  }
  return -1;
}

void CRConCommandList::Add(const CString &strText) {
  CString strTrimmed = strText;
  strTrimSpaces(strTrimmed);
  if (strTrimmed.IsEmpty()) return;
  const INDEX iOld = Find(strTrimmed);
  // Removing the old entry first moves a repeated command to the newest place in its new spelling:
  // adding A to a, b, c gives b, c, A.
  if (iOld >= 0) rccl_astrCommands.RemoveAt(iOld);
  rccl_astrCommands.Push(strTrimmed);
  while (GetCount() > rccl_ctMaxCommands && GetCount() > 0) rccl_astrCommands.RemoveAt(0);
}

INDEX CRConCommandList::FindPrefix(const CString &strPrefix, INDEX iStart, BOOL bBackward, BOOL bWrap) const {
  const INDEX ct = GetCount();
  auto matches = [&](INDEX i) { return strHasPrefix(rccl_astrCommands[i], strPrefix) != FALSE; };
  // Five commands searched backward from 2 are tried in the order 1, 0 and, with wrapping, 4, 3;
  // forward it is 3, 4, then 0, 1. A start of -1, left by a failed search, makes a wrapping search
  // cover the whole list.
  if (bBackward) {
    for (INDEX i = (iStart - 1 < ct ? iStart - 1 : ct - 1); i >= 0; i--) {
      if (matches(i)) return i;
    }
    if (bWrap) {
      for (INDEX i = ct - 1; i > iStart && i >= 0; i--) {
        if (matches(i)) return i;
      }
    }
  } else {
    for (INDEX i = (iStart + 1 > 0 ? iStart + 1 : 0); i < ct; i++) {
      if (matches(i)) return i;
    }
    if (bWrap) {
      for (INDEX i = 0; i < iStart && i < ct; i++) {
        if (matches(i)) return i;
      }
    }
  }
  return -1;
}

void CRConCommandList::Save(const CString &strFileName) const {
  try {
    CReplacingFile rf;
    rf.Open(strFileName);
    for (INDEX i = 0; i < GetCount(); i++) rf.rf_strm.PutString(rccl_astrCommands[i]);
    rf.Commit();
  } catch (const CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
}

void CRConCommandHistory::OnInputEdited(void) {
  if (rcch_ctSuppress == 0) rcch_bResetSearch = TRUE;
}

INDEX CRConCommandHistory::Search(const CString &strText, INDEX iStart, BOOL bBackward) {
  // Text and start are taken over only after a reset; later calls ignore both and go on from the
  // last match, so the prefix first given still rules.
  if (rcch_bResetSearch) {
    rcch_strSearchText = strText;
    rcch_iSearchIndex = iStart;
    rcch_bResetSearch = FALSE;
  }
  rcch_iSearchIndex = rcch_rcclCommands.FindPrefix(rcch_strSearchText, rcch_iSearchIndex, bBackward, TRUE);
  return rcch_iSearchIndex;
}

void CRConAutoComplete::OnInputEdited(void) {
  if (rcac_ctSuppress == 0) rcac_bResetCycle = TRUE;
}

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CRConCommandList, 1)
    MD_MEMBER(INDEX, rccl_ctMaxCommands, 1, 0)
    MD_MEMBER(CStaticStackArray<CString>, rccl_astrCommands, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(CRConCommandHistory, 1)
    MD_MEMBER(BOOL, rcch_bResetSearch, 1, 0)
    MD_MEMBER(INDEX, rcch_ctSuppress, 2, 0)
    MD_MEMBER(INDEX, rcch_iSearchIndex, 3, 0)
    MD_MEMBER(CString, rcch_strSearchText, 4, 0)
    MD_MEMBER(CRConCommandList, rcch_rcclCommands, 5, 0)
  MD_END_CLASS()
  MD_STRUCT(CRConAutoComplete, 1)
    MD_MEMBER(BOOL, rcac_bResetCycle, 1, 0)
    MD_MEMBER(INDEX, rcac_ctSuppress, 2, 0)
    MD_MEMBER(INDEX, rcac_iCursor, 3, 0)
    MD_MEMBER(CString, rcac_strText, 4, 0)
  MD_END_CLASS()
}
