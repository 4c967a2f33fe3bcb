#pragma once
// The text of a macro program with its editor markup: source markers that
// give ranges of the text a syntax kind, and the variables the text uses with
// their hinted data types. The text is written only by printing the
// program's tree; parsing adds markers and hints.

#include "core/containers/dynamic_container.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/strings/string.h"

class CDataType;
class CMacroProgram;
class CMacroProgramEditInterface;
class CMacroSourceMarker;
class CVariant;

// A variable named in the text, with the name of its hinted type (empty when
// none).
class CMSHintedVar {
public:
  CString mshv_strSource;
  IDENT mshv_idHintedDataType;
};

// One entry of a marker's hint list.
class CMacroHint {
public:
  CString mh_strText;     // inserted
  CString mh_strDisplay;  // shown
  IDENT mh_idIcon;        // empty when none
};
typedef CStaticStackArray<CMacroHint> CMacroHintList;

class CMacroSource {
public:
  CString msrc_strSource;
  INDEX msrc_iCurrentLine = 0;
  INDEX msrc_iCurrentCharInLine = 0;
  INDEX msrc_iCurrentIndentation = 0;
  CDynamicContainer<CMacroSourceMarker> msrc_cmsmMarkers;  // owned, in the order added
  BOOL msrc_bNewLine = FALSE;                              // a line end was written; the next text starts a line
  CStaticStackArray<CMSHintedVar> msrc_ahvHintedVars;
  // Weak handles: the editor's interface (none at first) and the program
  // that owns the source.
  ULONG msrc_ulEditInterface = 0;
  ULONG msrc_ulProgram = 0;

  CMacroSource(void);
  ~CMacroSource(void);
  CMacroSource(const CMacroSource &) = delete;
  CMacroSource &operator=(const CMacroSource &) = delete;

  // Empties the text, the markers and the hinted variables; the edit
  // interface and the owner stay.
  void Clear(void);
  // Appends the text without its line breaks; the first text of a line is
  // preceded by the indentation, covered by a statement marker.
  void Write(const char *strText);
  void NewLine(void);
  void Indent(void) { msrc_iCurrentIndentation += 2; }
  void Unindent(void) { msrc_iCurrentIndentation -= 2; }
  void BeginMarker(CMacroSourceMarker *pmsm);
  void EndMarker(CMacroSourceMarker *pmsm);
  // The source owns the marker from now on.
  void AddMarker(CMacroSourceMarker *pmsm);

  // Appends the name unless an entry of that name (ignoring ASCII case)
  // exists.
  void AddHintedVar(const char *strName);
  // Sets the type name of every entry of that name.
  void SetHintedVarType(const char *strName, IDENT idType);
  // The registered type named by the first entry of that name; null if none.
  CDataType *GetHintedVarType(const char *strName) const;
  BOOL HasHintedVarType(const char *strName) const { return GetHintedVarType(strName) != nullptr; }
  void ClearHintedVars(void) { msrc_ahvHintedVars.Clear(); }

  void SetEditInterface(CMacroProgramEditInterface *pmpei);
  // Null when none is attached or it is gone.
  CMacroProgramEditInterface *GetEditInterface(void) const;
  void SetOwnerProgram(CMacroProgram *pmp);
  CMacroProgram *GetOwnerProgram(void) const;

private:
  void DeleteMarkers(void);
};

// What an editor attached to a source answers about the variables of the
// program it edits.
class CMacroProgramEditInterface : public CObject {
public:
  MD_DECLARE_TYPE()
  CObject *mpei_pspSelectionProvider = nullptr;  // the editor's selection provider

  virtual void SetVariableValue(IDENT idName, const CVariant &vntValue) = 0;
  virtual void SetVariableType(IDENT idName, CDataType *pdtType) = 0;
  virtual CDataType *GetVariableType(IDENT idName) = 0;
  virtual BOOL IsVariableKnown(IDENT idName) = 0;
  virtual BOOL IsVariableHighlighted(IDENT idName) = 0;
  virtual BOOL IsVariableValid(IDENT idName) = 0;
};
