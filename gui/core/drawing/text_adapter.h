#pragma once
// The text adapter lays a caption out inside a box: it composes the shown
// text from a source text and modifiers (" - " joined), breaks it into lines
// with a registered GUI font (multi-line, word wrap, character wrap or a
// trailing "..."), aligns the lines inside the box less its margins, and
// paints them, optionally with '&'-marked accelerators. Setters only mark
// the layout stale; the next query or paint rebuilds it. GUI thread only.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/math/box.h"
#include "core/strings/string.h"
#include "gui/core/type_registry.h"

class CDrawPort;

// tai_ulFlags.
enum : ULONG {
  TAF_LAYOUT_VALID = 0x01,
  TAF_MODIFIED_VALID = 0x02,
  TAF_MULTI_LINE = 0x04,    // "\n" ends a line
  TAF_ELLIPSIS = 0x08,      // a line that does not fit ends in "..."
  TAF_WORD_WRAP = 0x10,     // with multi-line: break at the last space
  TAF_CHAR_WRAP = 0x20,     // with multi-line: break before what does not fit
  TAF_ACCELERATORS = 0x40,  // '&' marks the next character and is not shown
  TAF_SHOW_ACCELERATORS = 0x80,
};

class CTextLine {
public:
  CString tl_strText;
  Vector2l tl_vSize = {0, 0};
  Vector2l tl_vOffset = {0, 0};  // from the client box's origin
};

class TextModifier {
public:
  IDENT tm_idModifier;
  CString tm_strText;
  INDEX tm_iPriority = 0;
  BOOL tm_bPrefix = FALSE;
};

class CTextAdapterImp {
public:
  ULONG tai_ulFlags = 0;
  IDENT tai_idFont;
  IDENT tai_idColor;
  IDENT tai_idAcclrColor;
  Box2l tai_boxClient = {0x7FFFFFFF, 0x7FFFFFFF, SLONG(0x80000000u), SLONG(0x80000000u)};
  Box2l tai_boxMargin = {0, 0, 0, 0};  // min: left, top; max: right, bottom
  CGNodeAlign tai_gnaAlign;
  CString tai_strSourceText;
  CString tai_strModifiedText;
  Vector2l tai_vLinesSize = {0, 0};  // margins included
  CStaticStackArray<CTextLine> tai_atlLines;
  CStaticStackArray<TextModifier *> tai_ctmModifiers;  // owned, in order of addition

  CTextAdapterImp(void);
  ~CTextAdapterImp(void);
  CTextAdapterImp(const CTextAdapterImp &) = delete;
  CTextAdapterImp &operator=(const CTextAdapterImp &) = delete;
};

class CTextAdapter {
public:
  CTextAdapterImp *ta_tai;  // owned

  CTextAdapter(void);
  ~CTextAdapter(void);
  CTextAdapter(const CTextAdapter &) = delete;
  CTextAdapter &operator=(const CTextAdapter &) = delete;

  // Setters answer whether anything changed.
  BOOL SetText(const char *strText);
  BOOL SetFont(IDENT idFont);
  BOOL SetColor(IDENT idColor);
  BOOL SetAcceleratorColor(IDENT idColor);
  BOOL SetAlign(const CGNodeAlign &gna);
  BOOL SetClientBox(const Box2l &box);
  BOOL SetMargin(const Box2l &box);
  BOOL SetMultiLine(BOOL bMultiLine);
  BOOL SetWordWrap(BOOL bWordWrap);
  BOOL SetEllipsis(BOOL bEllipsis);
  BOOL SetAcceleratorMode(BOOL bMarks, BOOL bShow);
  IDENT GetFont(void) const;
  CGNodeAlign GetAlign(void) const;
  // A second modifier of one identifier is refused (reported).
  BOOL AddPrefixModifier(const char *strText, IDENT idModifier, INDEX iPriority);
  BOOL AddSuffixModifier(const char *strText, IDENT idModifier, INDEX iPriority);
  BOOL RemoveModifier(IDENT idModifier);
  CString GetModifiedText(void);
  // The laid-out text's size, margins included.
  Vector2l GetTextSize(void);
  // The size in a box without bounds.
  Vector2l GetUnboundedTextSize(void);
  // Lays out in the whole port and draws the lines.
  void Paint(CDrawPort *pdp, BOOL bDisabled);
  void PaintWithColors(CDrawPort *pdp, IDENT idColor, IDENT idAcclrColor, BOOL bDisabled);

private:
  BOOL AddModifier(const char *strText, IDENT idModifier, INDEX iPriority, BOOL bPrefix);
  BOOL SetFlag(ULONG ulSet, ULONG ulClear);
  void BuildModifiedText(void);
  void Layout(void);
};
