#pragma once
// The text control ("Control.Text"): the multi-line editor of a text
// document. Each hard line is laid out into soft lines (optionally wrapped
// at the client width); the control paints the visible lines, keeps the
// cursor and the selection's anchor as markers registered on the document,
// scrolls vertically by soft lines (the first and last visible markers) and
// horizontally by the node's physical offset. GUI thread only.
//
// text_control.cpp: the class, layout, soft lines, scrolling, the paint
// loop and the mouse; text_control_cursor.cpp: binding, style, caret,
// preferences and the cursor, selection and attribute commands;
// text_control_paint.cpp: one line's picture, fonts, hit testing and the two
// dialogs; text_commands.cpp: the command table, typing, insertion and
// deletion; text_find.cpp: searching and replace-all.

#include "core/containers/static_stack_array.h"
#include "core/math/vector.h"
#include "core/objects/ptr.h"
#include "core/resources/text.h"
#include "gui/controls/basic/base_control.h"
#include "gui/core/settings/preferences.h"

class CFontInstance;

enum TextControlFlags : ULONG {
  TCF_WORD_WRAP = 1,
  TCF_READ_ONLY = 2,
};

class CTextControlPreferences : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
  COLOR tcp_colNormalTextColor = 0xFF000000;
  COLOR tcp_colSelectedTextColor = 0xFFFF0000;
  COLOR tcp_colNormalBackColor = 0xFFFFFFFF;
  COLOR tcp_colSelectedTextBackColor = 0xFFDFDFDF;
  BOOL tcp_bWordWrap = FALSE;
  CString tcp_strFind;  // the last searched text, shared by every text control
  INDEX tcp_iWheelLines = 3;
  INDEX tcp_iTabSpaces = 2;

  CTextControlPreferences(void) { SetDefaults(); }
  void SetDefaults(void) override;
};

// The current preferences: the section's object, or the defaults while the
// GUI has none.
CTextControlPreferences &guiGetTextControlPreferences(void);

// One hard line laid out: computed on demand, never cached.
class CTextLineLayout {
public:
  Vector2f tll_vSize = {0.0f, 0.0f};
  CStaticStackArray<Vector2f> tll_avCharPositions;  // top-left of each byte's cell
  CStaticStackArray<Vector2f> tll_avRunPositions;   // origin of each run
  CStaticStackArray<INDEX> tll_aiRunStarts;         // first byte of each run

  CTextLineLayout(void);
};

class ITextControl : public IBaseControl {
public:
  MD_DECLARE_TYPE()
};

class CTextControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  ULONG tc_ulFlags = 0;                    // TextControlFlags
  CTextMarker *tc_ptmAnchor = nullptr;     // owned; fixed end of the selection
  CTextMarker *tc_ptmCursor = nullptr;     // owned; moving end, where the caret is
  CTextMarker *tc_ptmFirstVisible = nullptr;  // owned; start of the top soft line
  CTextMarker *tc_ptmLastVisible = nullptr;   // owned; end of the bottom soft line
  CTextMarker tc_tmSearchStart;
  // Held, so that a document released elsewhere never leaves the control
  // pointing at freed memory.
  Ptr<CText> tc_ptxtText;
  SQUAD tc_sqSeenRevision = 0;
  BOOL tc_bIncrementalSearch = FALSE;
  BOOL tc_bMouseSelecting = FALSE;
  BOOL tc_bWordSelecting = FALSE;
  CTextMarker tc_tmWordStart;
  CTextMarker tc_tmWordEnd;
  BOOL tc_bCursorShown = TRUE;
  BOOL tc_bEndSearchOnMove = TRUE;
  INDEX tc_iDesiredColumn = 0;
  PIX tc_pixLeftMargin = 8;
  UBYTE tc_ubAttributeCycle = 0;
  CStaticStackArray<INDEX> tc_aiTypedKeys;  // keys whose press typed text
  CString tc_strCopiedLine;

  CTextControl(void);
  ~CTextControl(void) override;

  void ComputeLogicalSize(Vector2l &vOut, const Box2l &boxClient) override;
  BOOL OnIdle(void) override;
  BOOL OnResized(void) override;
  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
  BOOL OnKeyboard(KeyboardEventType ket, SLONG slKey, SLONG slRepeat) override;
  void GetStyleIdent(IDENT &idOut) override;
  void BuildStyle(IDENT idControlType) override;
  void OnDataChanged(void) override;
  void WriteValue(void) override;
  BOOL ReadValue(void) override;
  PIX GetDesiredWidth(void) override;
  PIX GetDesiredHeight(void) override;
  BOOL OnActivate(void) override;
  BOOL OnDeactivate(void) override;
  BOOL OnTimer(IDENT idTimer) override;
  virtual void OnCursorMoved(void);
  virtual void OnTextChanged(void);

  // Binding.
  void SetText(CText *ptxt);
  CText *GetText(void) const { return tc_ptxtText.Get(); }
  // Anchor and cursor at the clamped position; the position it took.
  void SetCursorPos(INDEX &iLine, INDEX &iCharacter);

  // Layout.
  void LayoutHardLine(INDEX iLine, const CStaticStackArray<CAttributes> &aat, CStaticStackArray<Vector2f> &avPositions,
                      Vector2f &vSize, CStaticStackArray<Vector2f> &avRunPositions,
                      CStaticStackArray<INDEX> &aiRunStarts, FLOAT fWrapWidth);
  FLOAT GetWrapWidth(void);
  void GetLineLayout(INDEX iLine, CTextLineLayout &tll);
  Vector2f GetTextSize(void);
  INDEX GetSoftLine(INDEX iLine, INDEX iCharacter, INDEX &iStart, INDEX &iEnd);
  INDEX CountSoftLines(INDEX iLine);
  void SoftLineStart(CTextMarker &tm);
  void SoftLineEnd(CTextMarker &tm);
  BOOL SoftLineUp(CTextMarker &tm);
  BOOL SoftLineDown(CTextMarker &tm);
  void SetColumn(CTextMarker &tm, INDEX iColumn);
  INDEX VisibleRows(void);
  Vector2f GetCursorPixel(void);
  void PositionFromPoint(FLOAT fX, FLOAT fY, INDEX &iLine, INDEX &iCharacter);
  void EnsureCursorVisible(void);
  void UpdateLastVisible(void);
  void UpdateFirstVisible(void);

  // Cursor and selection.
  void ClampMarker(CTextMarker &tm);
  void ClampMarkers(void);
  void ClampCursorToView(void);
  BOOL IsSelectionEmpty(void) const;
  BOOL IsInSelection(INDEX iLine, INDEX iCharacter) const;
  CString GetSelectedText(void) const;
  CString GetSearchText(void);
  void StartIncrementalSearch(void);
  void EndIncrementalSearch(void);
  void RestartCaret(void);
  void StoreDesiredColumn(void);
  // The run of like bytes around the cursor, without moving the view.
  void SelectWordMarkers(void);
  void SelectWord(void);
  BOOL MatchBracket(CHAR chOpening, CHAR chClosing, CTextMarker &tm, BOOL bForward);
  BOOL GoToBrace(BOOL bExtend);
  void ChangeAttributes(void);
  void CursorLeft(void);
  void CursorRight(void);
  void CursorWord(BOOL bRight, BOOL bExtend);
  void CursorToStart(BOOL bExtend);
  void MoveCursorToEnd(BOOL bExtend);
  void MoveWordRight(BOOL bExtend);
  void SelectAll(void);
  void ExtendSelection(BOOL bRight);
  void Cancel(void);
  void ExtendSelectionByWords(const CTextMarker &tmPoint);

  // Painting and dialogs.
  CFontInstance *GetAttributeFont(INDEX iAttribute);
  void PaintLine(INDEX iLine, FLOAT fX, FLOAT fY, const CTextLineLayout &tll);
  void DrawCaret(FLOAT fX, FLOAT fY, CFontInstance *pfi);
  INDEX FindNearestCharacter(const CTextLineLayout &tll, FLOAT fX, FLOAT fY);
  void OpenReplaceDialog(void);
  void GoToLine(void);
  // What the line number asked for does: not a number changes nothing.
  void GoToLineNumber(FLOAT fNumber);

  // Editing (refused, with a warning, in a read-only document).
  BOOL DeleteSelection(void);
  BOOL InsertText(const CString &strText);
  void DeleteChar(BOOL bRight);
  void DeleteWord(BOOL bRight);
  void CursorVertical(BOOL bDown, BOOL bExtend);
  void CursorHome(BOOL bExtend);
  void CursorEnd(BOOL bExtend);
  void ToggleWordWrap(void);
  void Copy(void);
  void Cut(void);
  void Paste(void);
  void InsertLine(void);
  void DeleteLine(void);
  void InsertTab(void);
  void PageDown(BOOL bExtend);
  void PageUp(BOOL bExtend);
  void MoveControlDown(void);
  void MoveControlUp(void);

  // Searching.
  BOOL Find(BOOL bForward, BOOL bReport);
  BOOL FindText(const CString &strText, BOOL bForward, BOOL bReport);
  BOOL ReplaceAll(const CString &strFind, const CString &strReplacement);
  void FindCommand(void);
  void FindSelected(BOOL bForward);

private:
  // Copies the copied-line rule of Copy and Cut: with an empty selection the
  // current soft line with its line feed.
  CString CopySelection(BOOL bKeepLineSelected);
  void SelectCurrentSoftLine(void);
  void NoteTypedKey(SLONG slKey);
};

// The text control behind a node, or null.
CTextControl *guiAsTextControl(CGuiNode *pgn);
// The control API entries; a node that is not a text control is a report
// and the neutral answer.
BOOL guiTextControlFind(CBaseControl *pbc, const CString &strText, BOOL bForward, BOOL bReport);
BOOL guiTextControlInsertText(CBaseControl *pbc, const CString &strText);
CString guiTextControlGetSelectedText(CBaseControl *pbc);
BOOL guiTextControlReplaceAll(CBaseControl *pbc, const CString &strFind, const CString &strReplacement);

// What the style registers once: the preference section and the commands.
void guiSetupTextControl(IDENT idControlType);
CGuiNode *guiNewTextControl(void);
