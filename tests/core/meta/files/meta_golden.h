#pragma once
// Golden metadata files: a small object graph of test classes and the bytes
// of its binary and text files, checked by hand once. The writer's tests
// compare what it writes with them; the reader's tests can read them back.

#include <string>

// Lower-case hex digits of the bytes, two per byte, nothing between them.
std::string GoldenHex(const std::string &strBytes);
// The bytes of a hex text; blanks and line breaks between digits are ignored.
std::string GoldenBytes(const char *strHex);
// Everything a stream holds, read from its start.
class CStream;
std::string GoldenStreamBytes(CStream &strm);

#include "core/containers/dynamic_container.h"
#include "core/containers/static_array.h"
#include "core/ident/ident.h"
#include "core/meta/types/data_type.h"
#include "core/objects/object.h"
#include "core/strings/string.h"

// The golden graph's classes, declared in the module "MetaGolden".
enum EGoldenState {
  GST_IDLE = 0,
  GST_BUSY = 2,
};

class CGoldenItem : public CObject {
public:
  MD_DECLARE_TYPE()
  CString gi_strName;
  INDEX gi_iValue = 0;
  UWORD gi_uwCode = 0;
  CGoldenItem *gi_pgiNext = nullptr;  // a reference, not owned
  INDEX gi_iCache = 0;                // SMF_DONTSAVE
};

class CGoldenRoot : public CObject {
public:
  MD_DECLARE_TYPE()
  CString gr_strTitle;
  IDENT gr_idKind;
  EGoldenState gr_eState = GST_IDLE;
  SLONG gr_aslFixed[3] = {};
  CStaticArray<UBYTE> gr_aubBytes;
  CStaticArray<CString> gr_astrTags;
  CDynamicContainer<CGoldenItem> gr_cItems;  // SMF_OWNED
  CGoldenItem *gr_pgiFirst = nullptr;
  INDEX gr_iTemporary = 0;  // SMF_TEMPORARY
  CString gr_strHidden;     // SMF_DONTSAVE
  INDEX gr_iEditOnly = 0;   // SMF_EDIT
};

// Registers the built-in types and the golden classes.
void GoldenRegisterTypes(void);
// The graph: a root owning two items that refer to each other, with strings
// (a line feed, a quote, UTF-8), an identifier, an enumeration, a fixed
// array, a plain array, a string array and members that are not saved.
CGoldenRoot *GoldenMakeGraph(void);
// Deletes the root and its items.
void GoldenFreeGraph(CGoldenRoot *pgr);
// The graph's binary file with the running core's version text, and its
// text file.
std::string GoldenBinaryFile(void);
std::string GoldenTextFile(void);
