#pragma once
// The front end of one session's input line: every edit goes through it, so
// that the history browse and the completion cycle know when the user typed,
// and every attached observer hears what changed.

#include "core/containers/static_stack_array.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "engine/rcon/command_history.h"
#include "engine/rcon/input_line.h"

enum InputChangeFlags : ULONG {
  ICF_TEXT = 1,
  ICF_CURSOR = 2,
};

class CRCInputObserver : public CObject {
public:
  MD_DECLARE_TYPE()
  // Flags of InputChangeFlags; 0 when the edit changed nothing.
  virtual void OnInputChanged(ULONG ulFlags) = 0;
};

class CRConInputWrapper {
public:
  CRConInputLine *rciw_prcilInput;
  CRConAutoComplete *rciw_prcacAC;
  CRConCommandHistory *rciw_prcchHistory;
  // Told of every edit, in the order attached; owned.
  CStaticStackArray<CRCInputObserver *> rciw_crcioObservers;

  CRConInputWrapper(void);
  ~CRConInputWrapper(void);
  CRConInputWrapper(const CRConInputWrapper &) = delete;
  CRConInputWrapper &operator=(const CRConInputWrapper &) = delete;

  const CString &GetText(void) const { return rciw_prcilInput->GetText(); }
  INDEX GetCursor(void) const { return rciw_prcilInput->GetCursor(); }

  // Only printable 7-bit characters are taken.
  void InsertChar(CHAR ch);
  void SetText(const CString &strText);
  void DeleteChar(INDEX iWhich);
  void SetCursor(INDEX iPosition);

  void AddToHistory(const CString &strCommand);
  // A positive direction goes to older commands.
  void BrowseHistory(INDEX iDirection);
  // A positive direction takes the next candidate, otherwise the previous.
  void AutoComplete(INDEX iDirection);
  void ApplyCompletion(const CString &strText, INDEX iCursor, BOOL bNewCycle, INDEX iDirection);

private:
  enum EditKind { EK_INSERT, EK_SET_TEXT, EK_DELETE, EK_SET_CURSOR };
  void Edit(EditKind ek, CHAR ch, const CString &strText, INDEX iValue);
};
