#pragma once
// Text documents: plain text files and script sources held as resources. A
// CText is a list of hard lines, each with one attribute index per byte, a
// table of attributes, the markers attached to it and an optional colorizer.
//
// Every text is in the list of all texts and every marker that an editor
// keeps is in the list of registered markers. Texts are made on the loader
// thread and used on the main thread, so both lists are guarded by the text
// list mutex, which is taken last: nothing is called out while it is held.

#include "core/color/color.h"
#include "core/containers/dynamic_container.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"
#include "core/resources/resource.h"
#include "core/strings/string.h"
#include "core/types.h"

class CMutex;
class CText;

class CHardLine {
public:
  CString hl_strLine;                         // with its "\n" when the line had one
  CStaticStackArray<UBYTE> hl_aubAttributes;  // one attribute index per byte

  CHardLine(void);
  // The text with attribute 0 for each of its bytes.
  explicit CHardLine(const CString &strLine);
};

class CAttributes {
public:
  COLOR at_colPaper = 0xFFFFFFFF;
  COLOR at_colInk = 0xFF000000;
  BOOL at_bBold = FALSE;
  BOOL at_bItalic = FALSE;
  IDENT at_idFont = IDENT::FromStaticText("Font.Default_Fixed");
};

// A remembered position in a text, kept across reloads of the text's file.
class CTextMarker {
public:
  ULONG tm_htxtText = 0;   // weak handle of the text it is attached to
  CString tm_strFileName;  // the text's file name
  INDEX tm_iHardLine = 0;
  INDEX tm_iCharacter = 0;

  CTextMarker(void) = default;
  // At the start of the text; the text's file name when it is in a file.
  explicit CTextMarker(CText *ptxt);

  // The text the handle names, or null when it no longer exists.
  CText *GetText(void) const;
  // Strict comparisons of (hard line, character).
  BOOL IsAfter(const CTextMarker &tmOther) const;
  BOOL IsBefore(const CTextMarker &tmOther) const;
};

// Assigns attributes to a range of lines, as syntax colouring does. A text
// deletes its colorizer through the colorizer's data type; there is no
// virtual destructor.
class CTextColorizer {
public:
  virtual CDataType *mdGetDataType(void) const = 0;
  virtual void Colorize(CText *ptxt, INDEX iFirstLine, INDEX iLastLine) = 0;
};

class CText : public CResource {
public:
  CDynamicContainer<CHardLine> txt_chlHardLines;      // owned; never empty
  CStaticStackArray<CAttributes> txt_aatAttributes;   // entry 0 is the default
  CDynamicContainer<CTextMarker> txt_ctmTextMarkers;  // attached, not owned
  CTextColorizer *txt_ptcTextColorizer = nullptr;     // owned

  // One empty line and the default attributes; joins the list of all texts.
  CText(void);
  ~CText() override;
  MD_DECLARE_TYPE()

  // Replaces the content with the lines of a UTF-8 text, each line ending
  // after its "\n".
  void SetText(const char *strText);
  // Takes back the registered markers of the text's file.
  void AttachMarkers(void);
  BOOL IsEmpty(void) const;
  // Runs the colorizer over every line when there is one.
  void Colorize(void);
};

// The list of all texts; hold the text list mutex while using it.
CMutex &txtGetTextListMutex(void);
CDynamicContainer<CText> &txtGetAllTexts(void);

// Registering attaches the marker to its text when that still exists.
void txtRegisterMarker(CTextMarker *ptm);
void txtUnregisterMarker(CTextMarker *ptm);
INDEX txtGetRegisteredMarkerCount(void);

// Hard lines on the engine heap, charged to their type.
CHardLine *txtNewHardLine(const CString &strLine);
void txtDeleteHardLine(CHardLine *phl);
