#pragma once
// The run-time description of a registered type: what kind of type it is, its
// name, version, size and flags, its operations, and the memory charged to it.
// The kinds add their own fields (core/meta/types/data_type_kinds.h); references to
// types by name resolve through the registry (core/meta/types/type_registry.h).

#include "core/ident/ident.h"
#include "core/meta/types/data_type_memory.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/types.h"

class CDataTypeFunctions;

// Kinds of data types. Switches over a kind list every kind, without a
// default, so that a new kind shows each place it must be handled.
enum DataTypeKind : SLONG {
  DTT_NONE = -1,  // a record not yet initialised
  DTT_SIMPLE = 0,
  DTT_VALUEFIELD = 1,  // enumeration
  DTT_POINTER = 2,
  DTT_REFERENCE = 3,
  DTT_ARRAY = 4,             // fixed array
  DTT_STRUCT = 5,            // class or structure
  DTT_STATICARRAY = 6,       // CStaticArray
  DTT_STATICSTACKARRAY = 7,  // CStaticStackArray
  DTT_DYNAMICCONTAINER = 8,  // CDynamicContainer
  DTT_FUNCTION = 9,          // function signature
  DTT_VOID = 10,
  DTT_SMARTPOINTER = 11,  // Ptr
  DTT_HANDLE = 12,        // Handle
  DTT_TYPEDEF = 13,       // alias
  DTT_SCRIPTSTATE = 15,
  DTT_SCRIPTLATENT = 16,
  DTT_UNKNOWN = 17,
};

// The kind names, in the order 0 to 10, 17, 11, 12, 13, 15, 16, ended by
// {-1, ""}.
struct DataTypeKindName {
  SLONG dtkn_slKind;
  const char *dtkn_strName;
};
extern const DataTypeKindName md_adtknKindNames[];
// The name of a kind; the empty text for a value that is not a kind.
const char *mdGetKindName(SLONG slKind);

// Type flags.
enum : ULONG {
  DTF_PLAIN = 0x1,          // set by linking: values are plain bytes
  DTF_SCRIPTDEFINED = 0x2,  // declared by script code
  DTF_ADAPTER = 0x10,
  DTF_SCRIPTED = 0x20,
  DTF_ABSTRACT = 0x40,  // no object of exactly this type is created
  DTF_STORED = 0x80,    // built from a metadata file's type table
  DTF_LINKED = 0x100,   // linking has begun
  DTF_RPC = 0x400,
  DTF_RELIABLE = 0x800,
  DTF_SERVER = 0x1000,
  DTF_NATIVEFUNCTION = 0x4000,  // on the signatures of the math and macro meta-functions
  DTF_CORECLASS = 0x20000,      // on every class that the "Core" module declares
  DTF_EDITOBJECTS = 0x80000,    // objects are always edit objects to the walker
};

// Member flags.
enum : ULONG {
  SMF_NEW = 0x1,
  SMF_NONE = 0x2,
  SMF_DELETE = 0x4,
  SMF_BROWSE = 0x8,
  SMF_RESIZE = 0x10,
  SMF_REARRANGE = 0x20,
  SMF_AUTOROUTED = 0x40,
  SMF_SHOWOWNERNAME = 0x80,
  SMF_EDIT = 0x100,
  SMF_AUTOEXPAND = 0x200,
  SMF_DONTSAVE = 0x400,
  SMF_DONTCOPY = 0x800,
  SMF_TEMPORARY = 0x1000,
  SMF_OWNED = 0x2000,
  SMF_NETUPDATE = 0x4000,
  SMF_NOCLIPBOARD = 0x8000,
  SMF_AUTOSHARE = 0x10000,
};

class CDataType : public CObject {
public:
  // A signed long underneath, hence the name.
  DataTypeKind dt_slKind = DTT_NONE;
  IDENT dt_idName;
  SLONG dt_slVersion = -1;                         // the type's format in metadata files
  SLONG dt_slSize = 0;                             // bytes of one value (0 for functions and void)
  ULONG dt_ulFlags = 0;                            // DTF_ values
  ULONG dt_ulStructureHash = 0;                    // 0 until linking computes it
  CDataTypeFunctions *dt_pdtfFunctions = nullptr;  // not owned
  SLONG dt_slFileTypeID = -1;                      // while a writer writes a file
  SLONG dt_slFileReadIndex = -1;                   // while a reader reads a file
  SLONG dt_slModuleIndex = -1;                     // while a compiled script module is written
  CDataType *dt_pdtTwin;                           // itself, or the matched type of a stored file
  CDataTypeMemory dt_mcMemory;                     // kept by the memory manager

  // An empty record of the kind (version -1).
  explicit CDataType(SLONG slKind = DTT_NONE);
  // A record made from values; the name text is interned.
  CDataType(SLONG slKind, const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags, SLONG slSize);
  // Sets the twin's twin back to the twin itself.
  ~CDataType() override;
  CDataType(const CDataType &) = delete;
  CDataType &operator=(const CDataType &) = delete;
  MD_DECLARE_TYPE()

  IDENT GetName(void) const { return dt_idName; }
  BOOL IsAbstract(void) const { return (dt_ulFlags & DTF_ABSTRACT) != 0; }
  // True when the base is a class and the type is a class that equals it (or
  // its twin) or has it among its ancestors; false for null arguments.
  static BOOL IsDerivedFrom(CDataType *pdt, CDataType *pdtBase);
  // The type a type wraps: the pointee, element, aliased or base type of
  // kinds 2 to 9 and 11 to 13 (a function's owner), a script state's base
  // state when it has one, else its owner; null for other kinds and for null.
  static CDataType *GetInnerType(CDataType *pdt);
  // The type an alias names, alias after alias; null stays null.
  static CDataType *SkipTypedefs(CDataType *pdt);
};

// A type named by another: the type once resolved, the name until then. Empty
// when both are unset. An unresolved reference is looked up again on each use.
class CDataTypeRef {
public:
  mutable CDataType *dtr_pdtType = nullptr;
  IDENT dtr_idName;  // empty when made from a type pointer

  CDataTypeRef(void) = default;
  explicit CDataTypeRef(CDataType *pdt) : dtr_pdtType(pdt) {}
  // Interned; a null or empty text gives the empty reference.
  explicit CDataTypeRef(const char *strName);
  explicit CDataTypeRef(IDENT idName) : dtr_idName(idName) {}

  BOOL IsEmpty(void) const { return dtr_pdtType == nullptr && dtr_idName == IDENT(); }
  // The type, looked up by name while it is still unknown. Inline: walks and
  // copies ask it for every member of every object.
  CDataType *Resolve(void) const { return dtr_pdtType != nullptr ? dtr_pdtType : ResolveByName(); }
  // As Resolve; a CSimpleException "Cannot resolve type '%1'" when the type
  // stays unknown.
  CDataType *ResolveOrThrow(void) const { return dtr_pdtType != nullptr ? dtr_pdtType : ResolveByNameOrThrow(); }
  // The stored name, else the resolved type's name, else the empty identifier.
  IDENT GetName(void) const;

private:
  CDataType *ResolveByName(void) const;
  CDataType *ResolveByNameOrThrow(void) const;
};
