#pragma once
// The records of each kind of data type. Every record owns its arrays and frees
// them with itself; it owns neither its functions table nor the types that its
// references name. Records and arrays are charged to the data type of their own
// class ("CDataType_Struct", "CDataType_StructMember" and so on).

#include "core/containers/static_array.h"
#include "core/meta/types/data_type.h"
#include "core/objects/ptr.h"
#include "core/resources/resource.h"
#include "core/strings/string.h"

class CSmartObject;

// ---- the elements of the records' arrays

class CDataType_ValueFieldEntry {
public:
  SLONG vfe_slValue = 0;
  CString vfe_strName;  // for example "IST_INSTALLED"
  CString vfe_strDescription;
};

class CDataType_Hint {
public:
  CString hnt_strKey;
  CString hnt_strValue;
};

template <> struct ContainerElementType<CDataType_Hint> {
  static CDataType *Get(void) { return md_pdtTypeOf<CDataType_Hint>; }
};

class CDataType_StructMember {
public:
  CDataTypeRef sm_dtrType;
  IDENT sm_idCaption;
  IDENT sm_idName;        // for example "id_fTotalActionsLength"
  IDENT sm_idID;          // a decimal number, unique within the class
  IDENT sm_idFourth;      // carried, never set by declarations
  SLONG sm_slOffset = 0;  // of the member in the object
  ULONG sm_ulFlags = 0;   // SMF_ values
  UBYTE sm_ubFirst = 0;   // the declaration's first byte value
  ULONG sm_ulReserved0 = 0;
  ULONG sm_ulSecond = 0;  // the declaration's 32-bit value
  ULONG sm_ulThird = 0;
  UBYTE sm_ubSecond = 0;  // the declaration's second byte value
  ULONG sm_ulReserved1 = 0;
  // Editor hints of a script class's member ({name, value}); declarations of
  // the engine's own classes give none.
  CStaticArray<CDataType_Hint> sm_ahntHints;

  const char *GetName(void) const { return sm_idName.GetText(); }
  const char *GetCaption(void) const { return sm_idCaption.GetText(); }
};

class CDataType_FunctionArgument {
public:
  CDataTypeRef arg_dtrType;
  CString arg_strName;
  ULONG arg_ulWord = 0;
  UBYTE arg_ubFlag = 0;
};

class CMetaGlobal;

// A component of a script class: a resource the class's objects use, named
// by its type and file and loaded on first use.
class CDataType_Component {
public:
  CDataTypeRef cmp_dtrType;  // a resource type
  CString cmp_strName;
  CString cmp_strFile;
  Ptr<CSmartObject> cmp_psoCached;  // counted; null until obtained
};
// A place where a script state's code resumes.
class CDataType_StateLabel {
public:
  CString lbl_strName;        // "#LabelStateStart" for the first
  SLONG lbl_slCodePos = -1;   // in the module's code
  SLONG lbl_slByteCount = 0;  // frame bytes in use at the label
};

// Arrays of the records' elements are charged to the elements' data types.
template <> struct ContainerElementType<CDataType_ValueFieldEntry> {
  static CDataType *Get(void) { return md_pdtTypeOf<CDataType_ValueFieldEntry>; }
};
template <> struct ContainerElementType<CDataType_StructMember> {
  static CDataType *Get(void) { return md_pdtTypeOf<CDataType_StructMember>; }
};
template <> struct ContainerElementType<CDataType_FunctionArgument> {
  static CDataType *Get(void) { return md_pdtTypeOf<CDataType_FunctionArgument>; }
};

// ---- the kinds

class CDataType_Simple : public CDataType {
public:
  SLONG dtsi_slEndianUnit = 0;  // bytes swapped as one unit between byte orders

  CDataType_Simple(void) : CDataType(DTT_SIMPLE) {}
  // The endian unit is the size.
  CDataType_Simple(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags, SLONG slSize);
  MD_DECLARE_TYPE()
};

class CDataType_ValueField : public CDataType {
public:
  ULONG dtvf_ulFlagSet = 0;  // 1 when the values are bit flags
  CStaticArray<CDataType_ValueFieldEntry> dtvf_avfeEntries;

  CDataType_ValueField(void) : CDataType(DTT_VALUEFIELD) {}
  CDataType_ValueField(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags, SLONG slSize,
                       ULONG ulFlagSet);
  MD_DECLARE_TYPE()

  // Appends an entry (texts copied).
  void AddEntry(SLONG slValue, const char *strName, const char *strDescription);
};

// The kinds whose one field is the type they are built on: pointers,
// references, fixed arrays, the containers, Ptr, Handle and aliases.
class CDataType_Indirect : public CDataType {
public:
  CDataTypeRef dti_dtrElement;

  explicit CDataType_Indirect(SLONG slKind) : CDataType(slKind) {}
  CDataType_Indirect(SLONG slKind, const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags,
                     SLONG slSize, const CDataTypeRef &dtrElement);
};

class CDataType_Pointer : public CDataType_Indirect {
public:
  CDataType_Pointer(void) : CDataType_Indirect(DTT_POINTER) {}
  CDataType_Pointer(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags,
                    const CDataTypeRef &dtrPointee);
  MD_DECLARE_TYPE()
};

class CDataType_Reference : public CDataType_Indirect {
public:
  CDataType_Reference(void) : CDataType_Indirect(DTT_REFERENCE) {}
  CDataType_Reference(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags,
                      const CDataTypeRef &dtrReferee);
  MD_DECLARE_TYPE()
};

class CDataType_Array : public CDataType_Indirect {
public:
  INDEX dta_ctDimensions = 0;
  SLONG *dta_aslDimensions = nullptr;  // charged to "SLONG"

  CDataType_Array(void) : CDataType_Indirect(DTT_ARRAY) {}
  CDataType_Array(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags, SLONG slSize,
                  const CDataTypeRef &dtrElement, INDEX ctDimensions, const SLONG *aslDimensions);
  ~CDataType_Array() override;
  MD_DECLARE_TYPE()

  // Replaces the dimensions with a copy of the given ones.
  void SetDimensions(INDEX ctDimensions, const SLONG *aslDimensions);
};

class CDataType_CStaticArray : public CDataType_Indirect {
public:
  CDataType_CStaticArray(void) : CDataType_Indirect(DTT_STATICARRAY) {}
  CDataType_CStaticArray(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags,
                         const CDataTypeRef &dtrElement);
  MD_DECLARE_TYPE()
};

class CDataType_CStaticStackArray : public CDataType_Indirect {
public:
  CDataType_CStaticStackArray(void) : CDataType_Indirect(DTT_STATICSTACKARRAY) {}
  CDataType_CStaticStackArray(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags,
                              const CDataTypeRef &dtrElement);
  MD_DECLARE_TYPE()
};

class CDataType_CDynamicContainer : public CDataType_Indirect {
public:
  ULONG dtdc_ulWord = 0;  // carried; nothing reads it

  CDataType_CDynamicContainer(void) : CDataType_Indirect(DTT_DYNAMICCONTAINER) {}
  CDataType_CDynamicContainer(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags,
                              const CDataTypeRef &dtrElement);
  MD_DECLARE_TYPE()
};

class CDataType_SmartPointer : public CDataType_Indirect {
public:
  CDataType_SmartPointer(void) : CDataType_Indirect(DTT_SMARTPOINTER) {}
  CDataType_SmartPointer(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags,
                         const CDataTypeRef &dtrTarget);
  MD_DECLARE_TYPE()
};

class CDataType_Handle : public CDataType_Indirect {
public:
  CDataType_Handle(void) : CDataType_Indirect(DTT_HANDLE) {}
  CDataType_Handle(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags,
                   const CDataTypeRef &dtrTarget);
  MD_DECLARE_TYPE()
};

class CDataType_Typedef : public CDataType_Indirect {
public:
  CDataType_Typedef(void) : CDataType_Indirect(DTT_TYPEDEF) {}
  // The size is the aliased type's, when it is known, else 4.
  CDataType_Typedef(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags,
                    const CDataTypeRef &dtrAliased);
  MD_DECLARE_TYPE()
};

class CDataType_Struct : public CDataType {
public:
  CDataTypeRef dts_dtrBase;  // empty without base
  IDENT dts_idCaption;       // display text for editors
  IDENT dts_idFormerName;    // earlier name that old files may use
  CStaticArray<CDataType_StructMember> dts_asmMembers;
  CStaticArray<CDataTypeRef> dts_adtrMemberFunctions;  // signatures owned by this class
  // What a script declares in the class: its own states and latent
  // functions, in declaration order.
  CStaticArray<CDataTypeRef> dts_adtrStates;
  CStaticArray<CDataTypeRef> dts_adtrLatents;
  CStaticArray<CDataType_Hint> dts_ahntHints;
  // The virtual tables of a script class: the function, state and latent
  // records of the class and its script bases, inherited entries first, an
  // override in its base's slot. A state index of an object indexes the state
  // table. The records belong to their module.
  CStaticArray<CMetaGlobal *> dts_apmgFunctionTable;
  CStaticArray<CMetaGlobal *> dts_apmgStateTable;
  CStaticArray<CMetaGlobal *> dts_apmgLatentTable;
  CStaticArray<CDataType_Component> dts_acmpComponents;
  ULONG dts_ulScriptWord = 0;     // carried; nothing reads it
  ULONG dts_ulFunctionFlags = 0;  // the flags of the operations in the table
  // The entity class that defines a script entity or properties class,
  // counted; the engine's class, so the core knows it only as a resource.
  Ptr<CResource> dts_presEntityClass;

  // An empty class record (version 1).
  CDataType_Struct(void);
  CDataType_Struct(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags, SLONG slSize,
                   const CDataTypeRef &dtrBase);
  MD_DECLARE_TYPE()

  // A copy of the value of the first hint whose key equals the key ignoring
  // ASCII case; empty for a null or empty key or when none matches.
  CString GetHint(const char *strKey) const;
  // Appends a member (texts interned).
  CDataType_StructMember &AddMember(const CDataTypeRef &dtrType, const char *strName, const char *strID, SLONG slOffset,
                                    ULONG ulFlags, const char *strCaption = "");
  // Sets the functions table and takes its flags as the function flags.
  void SetFunctions(CDataTypeFunctions *pdtf);
};

class CDataType_Function : public CDataType {
public:
  CDataTypeRef dtfn_dtrOwner;  // empty for a free function
  CDataTypeRef dtfn_dtrReturn;
  // Last source argument first.
  CStaticArray<CDataType_FunctionArgument> dtfn_aargArguments;
  SLONG dtfn_slMemberIndex = -1;  // set when the owning class is linked

  CDataType_Function(void) : CDataType(DTT_FUNCTION) {}
  CDataType_Function(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags,
                     const CDataTypeRef &dtrOwner, const CDataTypeRef &dtrReturn);
  MD_DECLARE_TYPE()
};

class CDataType_Void : public CDataType {
public:
  CDataType_Void(void) : CDataType(DTT_VOID) {}
  // Version 1, size 0.
  explicit CDataType_Void(const char *strName);
  MD_DECLARE_TYPE()
};

class CDataType_Unknown : public CDataType {
public:
  CDataType_Unknown(void) : CDataType(DTT_UNKNOWN) {}
  // Version 1, size 0.
  explicit CDataType_Unknown(const char *strName);
  MD_DECLARE_TYPE()
};

class CDataType_ScriptState : public CDataType {
public:
  CDataTypeRef dtst_dtrOwner;                     // the class the state belongs to
  CDataTypeRef dtst_dtrBase;                      // the state it is derived from
  CStaticArray<CDataTypeRef> dtst_adtrFunctions;  // its local functions' signatures
  CStaticArray<CDataType_StateLabel> dtst_alblLabels;
  ULONG dtst_ulData = 0;  // carried; nothing reads it
  // By the owner class's function slots: the state's own function where it
  // has one, else null (the class's function runs).
  CStaticArray<CMetaGlobal *> dtst_apmgFunctionTable;

  CDataType_ScriptState(void) : CDataType(DTT_SCRIPTSTATE) {}
  MD_DECLARE_TYPE()
};

class CDataType_ScriptLatent : public CDataType {
public:
  CDataTypeRef dtsl_dtrOwner;  // the class the latent function belongs to
  CStaticArray<CDataType_FunctionArgument> dtsl_aargArguments;
  // Its parts, each absent when the script gives none.
  CMetaGlobal *dtsl_pmgBegin = nullptr;
  CMetaGlobal *dtsl_pmgRun = nullptr;
  CMetaGlobal *dtsl_pmgAbort = nullptr;

  CDataType_ScriptLatent(void) : CDataType(DTT_SCRIPTLATENT) {}
  MD_DECLARE_TYPE()
};

// The name of the first entry with the value in the enumeration of that name;
// empty when no such enumeration is registered or no entry has the value.
CString mdGetValueFieldName(IDENT idType, SLONG slValue);
