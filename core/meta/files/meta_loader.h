#pragma once
// The loader's tables: what the indices of the file being read stand for
// (types, objects, identifiers), the read helpers through which the types'
// read and skip operations reach the current reader, the end of a read that
// gives back references and deletes what nothing used, and the statistics of
// reads. One read uses the tables at a time (dependencies end theirs before
// the outer read builds its own).

#include "core/ident/ident.h"
#include "core/meta/files/meta_reader.h"
#include "core/meta/types/meta_pointer.h"
#include "core/strings/string.h"
#include "core/time/time.h"
#include "core/types.h"

class CDataType;
class CResourceFile;

// ---- tables

void mdClearLoaderTables(void);
// Grow the table by ct empty entries: null types (current), {null, null}
// objects (external, unused), empty identifiers. The count must fit into the
// bytes left of the file (an error of the current reader otherwise).
void mdSizeLoaderTypes(INDEX ct);
void mdSizeLoaderObjects(INDEX ct);
void mdSizeLoaderIdents(INDEX ct);

// Entry i := type, marked current; a non-null type remembers i as its file
// read index. Index errors as mdGetLoaderType.
void mdSetLoaderType(INDEX i, CDataType *pdt);
// The entry at the type's file read index is a stored type of this read.
void mdMarkStoredLoaderType(CDataType *pdt);
BOOL mdIsCurrentLoaderType(INDEX i);
// Errors "Type index out of bounds. (i/size)" outside the table.
CDataType *mdGetLoaderType(INDEX i);
INDEX mdGetLoaderTypeCount(void);
// The index that a stored type's record names for its target, element,
// aliased type or base, until the stored types are resolved.
void mdSetLoaderTypeLink(INDEX i, SLONG slLinkedIndex);
SLONG mdGetLoaderTypeLink(INDEX i);

// Entry i := {type, object}, external and unused; a resource gets one
// reference, given back when the tables end.
void mdSetLoaderObject(INDEX i, CDataType *pdt, void *pvObject);
void mdMarkLoaderObjectInternal(INDEX i);
BOOL mdIsLoaderObjectExternal(INDEX i);
// -1 gives {null, null}; errors "Object index out of bounds. (i/size)"
// outside the table.
CMetaPointer mdGetLoaderObject(INDEX i);
void mdMarkLoaderObjectUsed(INDEX i);
// mdUseLoaderObject, mdGetLoaderObjectToRead, mdGetLoaderTypeToCreate and
// mdGetInternalLoaderObject and mdSetInternalLoaderObject, which a read calls
// for every object, are in line in meta_loader_entries.h.

BOOL mdIsLoaderObjectUsed(INDEX i);
INDEX mdGetLoaderObjectCount(void);
// Errors when an internal object that the file references is held by
// nothing: not the root, owned through no owning pointer or container, kept
// by no smart pointer's count, and no resource (which its file holds). Such
// an object would outlive every read of the file, reached only by pointers
// that do not own it.
void mdCheckLoaderObjectsOwned(void);
// Errors (a CFileException naming the file) when an internal object other
// than the root is a resource file, and when the root file's lists hold
// anything but its own objects once each: an object of another file, one
// listed twice or in both lists, one that another object owns, a shared
// resource whose file link does not point back to the root, an exposed one
// without an expose ID or held by a file. Its release would delete such an
// object twice, or a resource delete itself while the file lists it.
void mdCheckLoaderResourceFile(CResourceFile *prfRoot, const CString &strFile);
// The object whose value is being read, -1 outside the object sections.
extern INDEX md_iLoaderObjectBeingRead;

void mdSetLoaderIdent(INDEX i, IDENT id);
// Errors "Ident index out of bounds. (i/size)" outside the table.
IDENT mdGetLoaderIdent(INDEX i);

// Ends a read's tables: gives back the references on resources, deletes the
// internal objects that nothing used (every internal object when the read
// failed), deletes the stored types, frees the tables.
void mdEndLoaderTables(BOOL bFailed);

// Deletes an object that a read left unused, when it still exists; reads
// post it to the main thread (resPostDeferredDeletion).
void mdRunDeferredDeletion(ULONG ulHandle, CDataType *pdt);

// The types a read asks about for every object, looked up once per read
// (null while they are not registered).
class CLoaderKnownTypes {
public:
  CDataType *lkt_pdtResource = nullptr;
  CDataType *lkt_pdtResourceFile = nullptr;
  CDataType *lkt_pdtResourceProxy = nullptr;
  CDataType *lkt_pdtBool = nullptr;
};
extern CLoaderKnownTypes md_lktKnownTypes;
void mdRefreshLoaderKnownTypes(void);

// ---- read helpers, through the current reader

// Throws the CSimpleException of a read helper called while no read runs.
[[noreturn]] void mdFailNoCurrentMetaReader(void);
// The current reader; a CSimpleException when no read runs.
inline CMetaReader &mdGetCurrentMetaReader(void) {
  if (md_pmrCurrentReader == nullptr) mdFailNoCurrentMetaReader();
  return *md_pmrCurrentReader;
}
// {type, object} of the object index read (none for -1), marked used.
CMetaPointer mdReadObjectReference(const char *strLabel);
CDataType *mdReadTypeReference(const char *strLabel);
inline SLONG mdReadInteger(const char *strLabel) { return mdGetCurrentMetaReader().TakeInt(strLabel); }
void mdReadRawBytes(const char *strLabel, void *pvBuffer, SLONG ctBytes);
IDENT mdReadIdentifier(const char *strLabel);
CString mdReadStringValue(const char *strLabel);
void mdSkipInteger(const char *strLabel);

// ---- statistics

class CMetaLoadStatistics {
public:
  SLONG mls_slStreamBytes = 0;  // the stream layer's count at the start
  SLONG mls_slDiskBytes = 0;    // the disk layer's count at the start
  Time mls_tmStart;
};
CMetaLoadStatistics mdStartLoadStatistics(void);
Time mdGetLoadStatisticsElapsed(const CMetaLoadStatistics &mls);
// "%1 seconds, %2MB, %3MB/s (%4MB/s disk speed)"
CString mdDescribeReadStatistics(const CMetaLoadStatistics &mls);
// "%1 seconds, %2MB effective, %3MB disk, %4MB/s effective, %5MB/s disk speed"
CString mdDescribeLoadStatistics(const CMetaLoadStatistics &mls);

// ---- console variables (md_bAllowRawLoading lives with the file settings,
// core/files/file_settings.h, whose replacement rule reads it too)

extern BOOL md_bLoadMiscasedTypes;
extern BOOL md_bReportReadStats;
extern INDEX md_iReportUnusedObjects;
extern BOOL md_bPrecaching;
