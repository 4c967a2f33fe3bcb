#pragma once
// The engine's clipboard: one object of any registered type with its data
// type. Text is exchanged with the system clipboard; any other content stays
// inside the process. The cache owns its object.

#include "core/strings/string.h"

class CDataType;

// An object with its data type.
struct ClpContent {
  CDataType *cc_pdt;
  void *cc_pvObject;
};

// Takes ownership of the object and puts it on the clipboard: a CString
// (the string data type) as text, anything else empties the system clipboard.
void sysSetClipboardText(CDataType *pdt, void *pvObject);
// Refreshes from the system clipboard, then returns the cache; the caller does
// not own the object.
ClpContent sysGetClipboardCache(void);
// Takes the system clipboard's text into the cache when another program
// changed it.
void sysRefreshClipboardText(void);

// The cache without refreshing, and replacing it (the previous object is
// deleted).
ClpContent sysReadClipboardCache(void);
void sysReplaceClipboardCache(CDataType *pdt, void *pvObject);

// A CString object for the clipboard, allocated and charged to the string
// data type.
CString *sysNewClipboardString(const CHAR *strText);
