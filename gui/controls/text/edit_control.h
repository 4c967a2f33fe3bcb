#pragma once
// The edit box: one UTF-16 text shown and edited in a box, single- or
// multi-line, optionally bound through the control's data path to a value
// the GUI can convert to and from text. Ten control types share the class
// and differ only in what BuildStyle adds (border, scroll bars, a label
// column, a value-change strip). Positions are indices into the text, in
// UTF-16 code units, from 0 to its length. GUI thread only.
//
// The class, its layout, painting, typed input, mouse and editing
// primitives live in edit_control.cpp; the keyboard commands and the
// preference section in edit_commands.cpp; reading, applying and writing
// the bound value in edit_value_binding.cpp.

#include <vector>

#include "core/containers/static_stack_array.h"
#include "core/meta/types/meta_pointer.h"
#include "core/strings/wstring.h"
#include "gui/controls/basic/base_control.h"
#include "gui/core/settings/preferences.h"
#include "gui/core/value_converters.h"

class CFontInstance;

enum EditControlFlags : ULONG {
  ECF_WORD_WRAP = 1,
  ECF_READ_ONLY = 2,
  ECF_SINGLE_LINE = 4,
  ECF_OVERWRITE = 8,
  ECF_TRIM_SPACES = 16,  // the only flag acted on: applied text loses its outer white space
};

// Mouse selection in progress (ec_ulMouseFlags).
constexpr ULONG EC_MOUSE_DRAGGING = 0x10;
constexpr ULONG EC_MOUSE_BY_WORD = 0x20;

// One display line: the indices from start to end, where end is the line's
// break (its last character), the text's terminator, or the last character
// of a line that word wrap ended.
struct EditLine {
  INDEX el_iStart;
  INDEX el_iEnd;
};

class CEditControlPreferences : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
  BOOL edcp_bAutoLoseFocus = FALSE;

  CEditControlPreferences(void) { SetDefaults(); }
  void SetDefaults(void) override;
};

class CEditControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  ULONG ec_ulControlFlags = 0;  // EditControlFlags
  IDENT ec_idFont = IDENT::FromText("Font.Default_Normal");
  IDENT ec_idTextColor = IDENT::FromText("Color.Text_Normal");
  IDENT ec_idEditBackColor = IDENT::FromText("Color.Back_Accent");  // empty: no fill
  IDENT ec_idReadOnlyBackColor = IDENT::FromText("Color.Back_Normal");
  FLOAT ec_fMinValue = -3.0e38f;
  FLOAT ec_fMaxValue = 3.0e38f;
  BOOL ec_bValueDragging = FALSE;  // the caret is not drawn meanwhile
  PIX ec_pixGoalX = 0;             // column kept by vertical movement
  INDEX ec_iGoalXCursor = -1;      // the cursor at which the column was taken
  PIX ec_pixMarginLeft = 1;
  PIX ec_pixMarginTop = 1;
  BOOL ec_bSingleLine = FALSE;
  BOOL ec_bReadOnly = FALSE;
  BOOL ec_bWordWrap = FALSE;  // multi-line only
  INDEX ec_iSelStart = 0;     // [start, end), normalised; (-1, -1) none
  INDEX ec_iSelEnd = 0;
  INDEX ec_iCursor = 0;
  INDEX ec_iCompletionCursor = 0;
  BOOL ec_bCaretShown = TRUE;
  CWString ec_wstrText;
  PIX ec_pixLabelWidth = -1;  // -1: the label's desired width
  ULONG ec_ulMouseFlags = 0;
  CStaticStackArray<INDEX> ec_aiTextKeys;  // keys whose press typed text
  BOOL ec_bInputCanceled = FALSE;
  BOOL ec_bBrowseButton = FALSE;
  CValueHolder ec_vhValue;

  CEditControl(void);

  BOOL HandleMessage(IDENT idMessage) override;
  void ComputeLogicalSize(Vector2l &vOut, const Box2l &boxClient) override;
  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
  BOOL OnKeyboard(KeyboardEventType ket, SLONG slKey, SLONG slRepeat) override;
  void GetStyleIdent(IDENT &idOut) override;
  void BuildStyle(IDENT idControlType) override;
  void OnDataChanged(void) override;
  void WriteValue(void) override;
  BOOL ReadValue(void) override;
  // Labelled types: the label's caption; others: a report.
  void SetCaption(const char *strText) override;
  // Only the slot "DefaultFont" takes the font.
  void SetFont(IDENT idFontKind, IDENT idFont) override;
  // Labelled types: the label's caption; others: the text.
  CString GetCaption(void) override;
  BOOL OnActivate(void) override;
  BOOL OnDeactivate(void) override;
  BOOL OnTimer(IDENT idTimer) override;

  // Text and editing.
  void SetText(const char *strText);
  CString GetText(void) const;
  // Up to ctChars units from iStart; empty for a negative start or a count
  // below 1.
  CString GetTextRange(INDEX iStart, INDEX ctChars) const;
  // Both refuse (FALSE) in a read-only box. Inserting replaces a valid
  // selection, moving the cursor to its start; the selection itself is left
  // for the caller to clear.
  BOOL InsertText(INDEX iPosition, const WCHAR *wstrText);
  BOOL DeleteText(INDEX iStart, INDEX ctChars);
  // The index is held within 0 and the text's length, and before a
  // character kept as a surrogate pair, never inside it.
  void SetCursorPos(INDEX iCursor);
  // Whether the index falls between the two units of a pair.
  BOOL IsInsidePair(INDEX i) const;
  // The units of the character that ends (begins) at the index: two for a
  // pair, else one.
  INDEX UnitsBefore(INDEX i) const;
  INDEX UnitsAfter(INDEX i) const;
  void SetReadOnly(BOOL bReadOnly);
  void SetWordWrap(BOOL bWordWrap);
  // Labelled types only; -1 takes the label's desired width.
  void SetLabelWidth(PIX pixWidth);
  BOOL IsSelectionValid(void) const;
  void ClearSelection(void);
  CString GetSelectedText(void) const;

  // Layout; each reports a missing font once and answers nothing.
  CFontInstance *GetFontInstance(void);
  // Lines broken for the width (the client width without the left margin).
  void BreakLines(PIX pixAvailable, std::vector<EditLine> &ael);
  void BreakClientLines(std::vector<EditLine> &ael);
  // The first line holding the index, else the last.
  static INDEX LineOfIndex(const std::vector<EditLine> &ael, INDEX iIndex);
  // Client pixels of the caret before the index.
  Vector2l CaretPoint(INDEX iIndex);
  void ScrollCaretIntoView(void);
  // The index nearest a client point, margins included.
  INDEX IndexAtPoint(const Vector2l &vClient);
  // Cursor moves: set, scrolled into view, caret shown, repainted.
  void MoveCursor(INDEX iCursor);
  // The click at a point: the cursor there and no selection.
  void PlaceCursorAt(const Vector2l &vClient);
  // The end of the first line (single-line boxes show only that one).
  INDEX FirstLineEnd(void);

  // Commands behind the keyboard table.
  void CursorLeft(void);
  void CursorRight(void);
  void CursorVertical(BOOL bDown);
  void CursorWord(INDEX iDirection);
  void CursorLineEdge(BOOL bEnd);
  void CursorFileEdge(BOOL bEnd);
  void SelectAll(void);
  void DeleteLeft(void);
  void DeleteRight(void);
  void CopyToClipboard(void);
  void Cut(void);
  void Paste(void);
  BOOL NewLine(void);
  // Runs the movement and extends the selection from the old cursor.
  template <class Move> void ExtendSelection(Move fnMove) {
    const INDEX iStart = ec_iSelStart, iEnd = ec_iSelEnd, iCursor = ec_iCursor;
    fnMove();
    ApplyAnchorRule(iStart, iEnd, iCursor);
  }
  void ApplyAnchorRule(INDEX iStart, INDEX iEnd, INDEX iCursorBefore);

  // Value binding.
  BOOL ApplyText(void);
  void SetValue(const CMetaPointer &mpValue);
  void GetValue(const CMetaPointer &mpValue);
  // One step of a value drag by dx pixels.
  BOOL DragValue(SLONG slDX);
  BOOL Browse(void);

private:
  BOOL IsLabelled(void);
  void AddValueChangeStrip(void);
  void ReconcileBrowseButton(ULONG ulFlags);
  void TypedText(SLONG slKey);
};

// The edit box behind a node, or null.
CEditControl *guiAsEditControl(CGuiNode *pgn);
// The units of a UTF-8 text as a keyboard, the clipboard or a setting gives
// it: a four-byte sequence is a character beyond U+FFFF and becomes its
// surrogate pair (the text decoder reads no such sequence); the rest is read
// as every text is, a surrogate without its partner being the replacement.
CWString guiEditUnitsFromUTF8(const CHAR *str);
// The current preferences, or null while the GUI has none.
CEditControlPreferences *guiGetEditControlPreferences(void);
// Control-interface entries: the text through the bound value.
void guiSetEditText(CBaseControl *pbc, const CString &strText);
CString guiGetEditText(CBaseControl *pbc);
void guiSetEditFloat(CBaseControl *pbc, FLOAT fValue);
// 0 when the value cannot be read as a FLOAT.
FLOAT guiGetEditFloat(CBaseControl *pbc);
// The text as edited, whatever the bound value holds.
CString guiGetEditControlText(CBaseControl *pbc);
INDEX guiGetEditCursor(CBaseControl *pbc);
// Moved, scrolled into view and repainted.
void guiSetEditCursor(CBaseControl *pbc, INDEX iCursor);
void guiSetEditReadOnly(CBaseControl *pbc, BOOL bReadOnly);
// Labelled boxes only; -1 takes the label's desired width.
void guiSetEditLabelWidth(CBaseControl *pbc, PIX pixWidth);

// A new CEditControl, for the ten text-box control types.
CGuiNode *guiNewEditControl(void);
// What the class registers for each of its control types: the preference
// section and the keyboard commands, once.
void guiSetupEditControl(IDENT idControlType);
