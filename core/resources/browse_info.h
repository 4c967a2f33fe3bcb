#pragma once
// What file dialogs and resource browsers show for each resource class: its
// description, file patterns, creatable classes and display name. Entries
// are registered by services as they start and removed as they stop, all on
// the main thread; the registry exists while "Service.ResourceBrowseInfo"
// runs.

#include "core/containers/static_stack_array.h"
#include "core/strings/string.h"
#include "core/types.h"

class CResourceBrowseInfo {
public:
  CString rbi_strClassName;         // "CText"
  CString rbi_strDescription;       // "Text"; plural or group name
  CString rbi_strPatterns;          // "*.txt;*.ssc"
  CString rbi_strCreatableClasses;  // "CText"
  CString rbi_strDisplayName;       // "Text"; one resource
};

void resRegisterFileType(const char *strClassName, const char *strDescription, const char *strPatterns,
                         const char *strCreatableClasses, const char *strDisplayName);
// Removes the first entry equal in all five texts (ignoring ASCII case).
void resUnregisterFileType(const char *strClassName, const char *strDescription, const char *strPatterns,
                           const char *strCreatableClasses, const char *strDisplayName);
// The entry of the class; with bNearestBase, failing that, the entry of its
// nearest registered base (the one registered last). FALSE with the general
// texts "All resources", "*.*" and "*" when none is found.
BOOL resFindFileType(const char *strClassName, CResourceBrowseInfo &rbiOut, BOOL bNearestBase);
// Appends the entries of proper subclasses of the class, in registry order.
void resListDerivedFileTypes(const char *strClassName, CStaticStackArray<CResourceBrowseInfo> &arbiOut);
void resListFileTypes(CStaticStackArray<CResourceBrowseInfo> &arbiOut);

// The start and stop of "Service.ResourceBrowseInfo".
void resStartBrowseInfo(void);
void resStopBrowseInfo(void);
