#pragma once
// Writing an object, and everything it owns or refers to, as a metadata
// file: the object walker collects the graph into a meta index, and the
// sections of the file are emitted from that index through the current
// writer (binary by default, text when md_bSaveAsText is set).
//
// The writer state is process-wide and unguarded: writes run on the thread
// that saves. A write started from a type's callback during another sets
// the outer write's state aside and gives it back when it ends.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/meta/files/meta_format.h"
#include "core/meta/types/meta_pointer.h"
#include "core/strings/string.h"
#include "core/types.h"

class CDataType;
class CResourceFile;
class CStream;

// Settings; they persist between writes.
extern BOOL md_bSaveAsText;      // write the text form
extern BOOL md_bStripEditData;   // leave edit data out
extern SLONG md_slSavePlatform;  // platform whose file names are stored; -1 for none

// The write in progress; null and FALSE outside a write.
extern CMetaWriter *md_pmwCurrentWriter;
extern CStream *md_pstrmCurrentWrite;
extern BOOL md_bWritingBinary;  // plain arrays go out as one Raw only then

// The resource files of the write in progress, in table order: names, file
// objects (null for a file known only through a proxy) and flags (MDRF_).
extern CStaticStackArray<CString> md_astrWriteFileNames;
extern CStaticStackArray<CResourceFile *> md_aprfWriteFiles;
extern CStaticStackArray<ULONG> md_aulWriteFileFlags;
// Enters a file that holds an external object; its index. A name already in
// the table (ASCII case ignored) keeps its entry, whose flags become those
// common to every reference: a file is bound through proxies only when
// every object referenced in it asks for that.
INDEX mdAddWriteResourceFile(const CString &strFileName, CResourceFile *prf, ULONG ulFlags);

// Writes the file to the open stream. Throws the stream's errors,
// "ZODUMetaWrite.CannotSaveFile" for a reference to a file that exists only
// in memory, and the errors of types and their callbacks; the stream then
// holds what was written so far.
void mdWriteMetaFile(CStream &strm, const CMetaPointer &mpRoot);

// Helpers for the write operations of types, writing through the current
// writer; outside a write they are a code-guard failure and write nothing.
// An object reference is the object's index in the meta index, -1 when the
// object is not indexed; a type reference the type's index; an identifier
// its index in the identifier list, -1 when absent.
void mdWriteObjectReference(const CHAR *strLabel, CDataType *pdt, void *pvObject);
void mdWriteTypeReference(const CHAR *strLabel, CDataType *pdt);
void mdWriteInteger(const CHAR *strLabel, SLONG slValue);
void mdWriteRawBytes(const CHAR *strLabel, const void *pvBytes, SLONG ctBytes);
void mdWriteIdentifier(const CHAR *strLabel, IDENT id);
void mdWriteStringValue(const CHAR *strLabel, const CString &strText);
void mdWriteBeginBlock(const CHAR *strLabel, const CHAR *strTag);

// Writes one value by its type: the type's own write operation when it has
// one, else by kind. Members the save leaves out (SMF_DONTSAVE,
// SMF_TEMPORARY, and SMF_EDIT without edit data) write nothing.
void mdWriteValue(CDataType *pdt, void *pvValue, ULONG ulMemberFlags);
// The entry of an object of the write (its index and type index) and, with
// bValue, its value as mdWriteValue with no member flags.
void mdWriteObjectEntry(INDEX iObject, INDEX iType, CDataType *pdt, void *pvObject, BOOL bValue);

// The write operations of the core's built-in types (strings, translated
// strings, 32-bit integers, identifiers, type pointers, meta handles), and
// the measure operations through which a walk indexes what identifiers,
// type pointers and meta handles name, where the walker has none; the first
// write installs them, a second call does nothing.
void mdInstallBuiltInWriteOperations(void);
// A write's own table of how its structures' members go out, for the time it
// runs (a write's scope begins and ends it).
void mdBeginStructWritePlans(void);
void mdEndStructWritePlans(void);
