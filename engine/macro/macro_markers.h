#pragma once
// Source markers: ranges of a macro program's text with a syntax kind, by
// which an editor colours the text and finds what may stand at a place.

#include "engine/macro/macro_source.h"

// Syntax kinds.
enum : INDEX {
  MSA_NONE = -1,
  MSA_COMMENT = 1,
  MSA_STATEMENT = 2,
  MSA_BOOL_EXPRESSION = 3,
  MSA_STRING = 7,
  MSA_VARIABLE = 8,
  MSA_ERROR_VARIABLE = 9,
  MSA_FUNCTION = 10,
  MSA_MACRO_NAME = 11,
  MSA_EVENT = 12,
  MSA_THIS_HINT = 13,
  MSA_OBJECT_EXPRESSION = 14,
  MSA_STATEMENT_ERROR = 15,
  MSA_HIGHLIGHTED_VARIABLE = 16,
};

class CMacroSourceMarker : public CObject {
public:
  MD_DECLARE_TYPE()
  // Lines and columns from 0; the end column is the range's last character.
  INDEX msm_iStartLine = 0;
  INDEX msm_iEndLine = 0;
  INDEX msm_iStartPos = 0;
  INDEX msm_iEndPos = 0;
  INDEX msm_iSyntaxAttribute = MSA_NONE;
  BOOL msm_bDeleteEOL = FALSE;
  CMacroSource *msm_pmsrcSource = nullptr;  // set when added

  virtual INDEX GetSyntaxAttribute(void) { return msm_iSyntaxAttribute; }
  // The class of node that may be put at the marker; null for none.
  virtual CDataType *GetInsertType(void) { return nullptr; }
  // Templates of the insert type by default.
  virtual void GetHints(CMacroHintList &amh);
  virtual IDENT GetDefaultText(void) { return IDENT(); }
};

class CCommentSourceMarker : public CMacroSourceMarker {
public:
  MD_DECLARE_TYPE()
  CCommentSourceMarker(void) { msm_iSyntaxAttribute = MSA_COMMENT; }
};

class CStatementSourceMarker : public CMacroSourceMarker {
public:
  MD_DECLARE_TYPE()
  CStatementSourceMarker(void) {
    msm_iSyntaxAttribute = MSA_STATEMENT;
    msm_bDeleteEOL = TRUE;
  }
  CDataType *GetInsertType(void) override;
};

class CBoolExpressionSourceMarker : public CMacroSourceMarker {
public:
  MD_DECLARE_TYPE()
  CBoolExpressionSourceMarker(void) { msm_iSyntaxAttribute = MSA_BOOL_EXPRESSION; }
  CDataType *GetInsertType(void) override;
};

class CStringSourceMarker : public CMacroSourceMarker {
public:
  MD_DECLARE_TYPE()
  CStringSourceMarker(void) { msm_iSyntaxAttribute = MSA_STRING; }
  void GetHints(CMacroHintList &) override {}
};

class CVarSourceMarker : public CMacroSourceMarker {
public:
  MD_DECLARE_TYPE()
  IDENT vsm_idVar;
  CVarSourceMarker(void) { msm_iSyntaxAttribute = MSA_VARIABLE; }
  INDEX GetSyntaxAttribute(void) override;
  void GetHints(CMacroHintList &amh) override;
  IDENT GetDefaultText(void) override { return vsm_idVar; }
};

class CErrorVarSourceMarker : public CVarSourceMarker {
public:
  MD_DECLARE_TYPE()
  CErrorVarSourceMarker(void) { msm_iSyntaxAttribute = MSA_ERROR_VARIABLE; }
};

class CFunctionSourceMarker : public CMacroSourceMarker {
public:
  MD_DECLARE_TYPE()
  CDataType *fsm_pdtClass = nullptr;  // the class whose actions may stand here
  CFunctionSourceMarker(void) { msm_iSyntaxAttribute = MSA_FUNCTION; }
  void GetHints(CMacroHintList &amh) override;
};

class CMacroProgramSourceMarker : public CMacroSourceMarker {
public:
  MD_DECLARE_TYPE()
  CMacroProgramSourceMarker(void) { msm_iSyntaxAttribute = MSA_MACRO_NAME; }
  void GetHints(CMacroHintList &amh) override;
};

class CEventSourceMarker : public CMacroSourceMarker {
public:
  MD_DECLARE_TYPE()
  CDataType *esm_pdtClass = nullptr;  // the class whose events may stand here
  CEventSourceMarker(void) { msm_iSyntaxAttribute = MSA_EVENT; }
  void GetHints(CMacroHintList &amh) override;
};

class CThisHintSourceMarker : public CMacroSourceMarker {
public:
  MD_DECLARE_TYPE()
  CThisHintSourceMarker(void) { msm_iSyntaxAttribute = MSA_THIS_HINT; }
  void GetHints(CMacroHintList &amh) override;
};

class CObjectExpressionSourceMarker : public CMacroSourceMarker {
public:
  MD_DECLARE_TYPE()
  CObjectExpressionSourceMarker(void) { msm_iSyntaxAttribute = MSA_OBJECT_EXPRESSION; }
  void GetHints(CMacroHintList &amh) override;
  IDENT GetDefaultText(void) override;
};

class CStatementErrorMarker : public CMacroSourceMarker {
public:
  MD_DECLARE_TYPE()
  CStatementErrorMarker(void) { msm_iSyntaxAttribute = MSA_STATEMENT_ERROR; }
};

// A new marker of the class on the engine heap, charged to its type.
template <class T> T *macNewMarker(void) { return new (mdGetType<T>()) T; }

// Begins the marker, writes the text, ends the marker and adds it.
void macWriteMarked(CMacroSource &msrc, CMacroSourceMarker *pmsm, const char *strText);
template <class T> void macWriteMarked(CMacroSource &msrc, const char *strText) {
  macWriteMarked(msrc, macNewMarker<T>(), strText);
}

// The lists of GetHints.
// Templates of every creatable, described class derived from the type.
void macListTemplates(CDataType *pdtInsertType, CMacroHintList &amh);
// Macro and macro-latent member functions of the class and its bases, a
// derived class's first.
void macListActions(CDataType *pdtClass, CMacroHintList &amh);
// The functions of the program that owns the source.
void macListMacroNames(const CMacroSource *pmsrc, CMacroHintList &amh);
// The "Event" tags of a creatable class and its bases.
void macListEvents(CDataType *pdtClass, CMacroHintList &amh);
// "This", "NULL", then the hinted variables.
void macListVariables(const CMacroSource *pmsrc, CMacroHintList &amh);
