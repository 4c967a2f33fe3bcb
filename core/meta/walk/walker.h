#pragma once
// The object walker: visits an object and, following its data type, every
// object it owns or refers to, numbering objects, types and identifiers in the
// current meta index (core/meta/walk/meta_index.h). The metadata writer collects a
// file's contents with it, cloning finds what a copy must duplicate, the
// resource stock finds which resources a graph refers to, and
// mdGetObjectMemoryUsage adds up what an object occupies.
//
// A walk lives from mdPushWalkContext to mdPopWalkContext (CWalkScope pops on
// every path); walks nest, each with its own meta index. Contexts and indices
// come from the pools of the services "Service.MetaCollect" and
// "Service.MetaIndex". Everything here runs on one thread at a time and takes
// no lock.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/meta/walk/meta_index.h"
#include "core/meta/walk/walk_blocks.h"
#include "core/meta/types/meta_pointer.h"
#include "core/types.h"

class CDataType;
class CObject;
class CResourceFile;
class CService;

// Walk modes.
enum : ULONG {
  WLKM_COPY = 0x1,          // skip SMF_DONTCOPY (and SMF_NOCLIPBOARD while copying for the
                            // clipboard) instead of SMF_DONTSAVE; owned references and
                            // resources that no file holds become internal
  WLKM_STRIPEDIT = 0x2,     // skip SMF_EDIT members
  WLKM_KEEPPROXIES = 0x4,   // a Ptr to a resource proxy keeps the proxy
  WLKM_FREEEXTERNAL = 0x8,  // with WLKM_COPY: resources that no file holds stay external
};
// The modes in use.
enum : ULONG {
  WLKM_SAVE = 4,
  WLKM_SAVESTRIPPED = 6,
  WLKM_CLONE = 5,  // also memory usage, detaching, graphs without the copy flag
  WLKM_GRAPHCOPY = 1,
  WLKM_STOCK = 11,
};

// Member flags the walker adds or reads beyond the SMF_ values.
enum : ULONG {
  WLKF_ELEMENT = 0x4000,  // the value is an element or an object of the index
  WLKF_REACHED20000 = 0x20000,
  WLKF_REACHED40000 = 0x40000,
};

// Bytes that measuring adds for values of each kind. The stored formats are
// 32-bit, but memory use is measured for this process's own layouts.
constexpr SLONG WLK_POINTER_SIZE = SLONG(sizeof(void *));
constexpr SLONG WLK_HANDLE_SIZE = SLONG(sizeof(ULONG));
constexpr SLONG WLK_STATICARRAY_HEADER = SLONG(sizeof(CStaticArray<UBYTE>));
constexpr SLONG WLK_STACKARRAY_HEADER = SLONG(sizeof(CStaticStackArray<UBYTE>));
constexpr SLONG WLK_CONTAINER_HEADER = SLONG(sizeof(CStaticStackArray<void *>));

// The walker's record of the value that a type's read, skip, write or measure
// operation works on.
class CMetaValueContext {
public:
  CDataType *mvc_pdtType = nullptr;  // the type under which the value is stored
  void *mvc_pvValue = nullptr;
  ULONG mvc_ulMemberFlags = 0;

  CMetaValueContext(void) = default;
  CMetaValueContext(CDataType *pdt, void *pv, ULONG ulMemberFlags)
      : mvc_pdtType(pdt), mvc_pvValue(pv), mvc_ulMemberFlags(ulMemberFlags) {}
};

class CWalkContext {
public:
  CResourceFile *wc_prfOwningFile = nullptr;  // resources of this file are walked into
  CWalkContext *wc_pwcPrevious = nullptr;
  ULONG wc_ulMode = 0;
  SQUAD wc_sqSize = 0;              // bytes added up by measuring
  CWalkBlocks<INDEX> wc_aiPending;  // collected objects not yet expanded
};

// The resource stock's expose mode: resources exposed by a file count like
// resources held by it.
extern BOOL md_bWalkExposeMode;
// Set by the clipboard operations: copies also skip SMF_NOCLIPBOARD members.
extern BOOL md_bClipboardCopy;

// Opens a walk: a context from the pool, linked to the current one, and a new
// meta index. The mode starts at 0 and the owning file at null.
void mdPushWalkContext(void);
// Ends the current meta index and walk and restores the interrupted ones.
void mdPopWalkContext(void);
// The current walk and index; null outside walks.
CWalkContext *mdGetWalkContext(void);
CMetaIndex *mdGetMetaIndex(void);

// Pushes a walk with a mode and owning file, and pops it when it ends.
class CWalkScope {
public:
  explicit CWalkScope(ULONG ulMode, CResourceFile *prfOwning = nullptr);
  ~CWalkScope(void);
  CWalkScope(const CWalkScope &) = delete;
  CWalkScope &operator=(const CWalkScope &) = delete;
};

void mdSetWalkMode(ULONG ulMode);
void mdSetWalkOwningFile(CResourceFile *prf);
void mdAddWalkSize(SQUAD sqBytes);

// Indexes one object under the member flags of the reference that reaches it;
// the object's index, or -1 for null or outside a walk. Most-derived replaces
// the pair by the object's most-derived pointer; owning marks a reference
// that owns the object even without SMF_OWNED.
INDEX mdCollectObject(CDataType *pdt, void *pvObject, ULONG ulMemberFlags, BOOL bMostDerived, BOOL bOwning);
// Collects with most-derived on and owning off.
INDEX mdCollectRoot(CDataType *pdt, void *pvObject, ULONG ulMemberFlags);
// Walks every pending object: edit objects after the others.
void mdExpandWalk(void);
// Walks one value; what it refers to is collected.
void mdWalkValue(CDataType *pdt, void *pvValue, ULONG ulMemberFlags);
// Indexes a type (external until a value of it is walked) or an identifier;
// the index, or -1 outside a walk.
INDEX mdRegisterWalkType(CDataType *pdt);
INDEX mdRegisterWalkIdent(IDENT id);

// Whether a member or value with these flags is skipped in the current walk.
BOOL mdIsSkippedByWalk(ULONG ulMemberFlags);

// The bytes that the object and everything it owns occupy (values walked,
// not allocator overhead); 0 for null.
SQUAD mdGetObjectMemoryUsage(CObject *pobj);
// Walks from every root (collected as owned) and splits what it found into
// internal and external objects. Exceptions are logged and the walk goes on
// with what was found.
void mdWalkObjectGraph(const CStaticStackArray<CMetaPointer> &ampRoots, CStaticStackArray<CMetaPointer> &ampInternal,
                       CStaticStackArray<CMetaPointer> &ampExternal, CResourceFile *prfOwning, BOOL bCopy);

// The services that hold the pools (group "Group.Application", run level 0,
// priority 10). A walk before they start, or after they stop, takes its items
// from pools made on the spot and kept until the services stop.
extern CService md_svcMetaCollect;
extern CService md_svcMetaIndex;
void mdStartMetaCollect(void);
void mdStopMetaCollect(void);
void mdStartMetaIndex(void);
void mdStopMetaIndex(void);
// Pool statistics: {taken, given back, extra now, most extra}; zeros without
// a pool.
void mdGetWalkPoolCounters(BOOL bIndexPool, INDEX aiCounters[4]);
