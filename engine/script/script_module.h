#pragma once
// A compiled script module: its code, constants, the data types and
// functions it declares, and the source files and line table for
// diagnostics. The machine runs the code of the current module
// (_vm_pscmCurrent) and its operands address this module's tables.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/meta/types/ident_hash_table.h"
#include "core/modules/module.h"
#include "core/strings/string.h"

class CDataType;
class CMetaGlobal;
class CStream;

// A line-table record: the code from the position on comes from that line.
struct CScriptLineRecord {
  SLONG slr_slFile = -1;  // index into the module's source files
  SLONG slr_slLine = -1;
  SLONG slr_slCodePos = -1;
};

// A record the compiler keeps with the module: a value and two texts.
struct CScriptCompilerRecord {
  SLONG scr_slValue = 0;
  CString scr_strFirst;
  CString scr_strSecond;
};

class CScriptModule : public CModule {
public:
  CStaticStackArray<CString> scm_astrSourceFiles;
  CStaticStackArray<CScriptLineRecord> scm_alrLines;
  BOOL scm_bCompiled = FALSE;  // the compiler finished without errors
  CString scm_strDefinitionFile;
  BOOL scm_bScriptedNatives = TRUE;
  CStaticStackArray<UBYTE> scm_aubCode;
  SLONG scm_slEntryPos = -1;  // where "Main" starts
  CStaticStackArray<UBYTE> scm_aubConstants;
  CStaticStackArray<CString> scm_astrStrings;        // string constants
  CStaticStackArray<IDENT> scm_aidIdents;            // identifier constants
  CStaticStackArray<CDataType *> scm_apdtUsedTypes;  // owned
  CIdentHashTable scm_ihtUsedTypes;
  CStaticStackArray<CMetaGlobal *> scm_apmgFunctions;  // owned
  CIdentHashTable scm_ihtFunctions;
  CStaticStackArray<CDataType *> scm_apdtExternalTypes;
  CStaticStackArray<CMetaGlobal *> scm_apmgDataInstances;
  CStaticStackArray<CScriptCompilerRecord> scm_ascrCompilerRecords;
  CStaticStackArray<CDataType *> scm_apdtNumberedTypes;
  CStaticStackArray<CMetaGlobal *> scm_apmgNumberedObjects;
  UBYTE scm_aubHash[16] = {};  // exported hash, kept with the compiled module
  BOOL scm_bNumberingAllowed = FALSE;
  BOOL scm_bCompiling = FALSE;

  explicit CScriptModule(IDENT idName = IDENT());
  // Unregisters and deletes the module's types and functions, last first.
  ~CScriptModule(void);

  void SetDefinitionFile(const CString &strFile) { scm_strDefinitionFile = strFile; }
  // A name already present (ignoring ASCII case) is not added again.
  void AddSourceFile(const CString &strFile);
  void AddSourceFiles(const CStaticStackArray<CString> &astrFiles);
  void AddUsedDataType(CDataType *pdt);
  void AddFunction(CMetaGlobal *pmg);
  CDataType *FindDataType(IDENT idName);
  CMetaGlobal *FindFunction(IDENT idName);

  // The file and line of the line record with the greatest position not above
  // the position, in the current module; FALSE when there is none.
  static BOOL FindSourceLine(SLONG slCodePos, CString &strFile, SLONG &slLine);
  // The function of the current module that starts at the greatest position
  // not above the position; null when none does.
  static CMetaGlobal *FindFunctionAt(SLONG slCodePos);

  // Numbering of what the compiled module's file refers to: types carry
  // their index in dt_slModuleIndex, functions and data instances in the
  // meta global's second index; -1 when not numbered.
  // A type (when numbering is allowed) and the chain of types it wraps that
  // scripts did not define.
  void NumberDataType(CDataType *pdt);
  // A type and, for script-defined types, everything it refers to.
  void NumberScriptType(CDataType *pdt);
  // A script class's base, member, function, further listed and component
  // types.
  void NumberClassContents(CDataType *pdtClass);
  // A function or data-instance record (when numbering is allowed and it has
  // no index yet) and its type when that is a host type of kind 0, 1, 5 or 13.
  void NumberObject(CMetaGlobal *pmg);
  // Every function of the module, in table order, unconditionally.
  void NumberFunctions(void);
  void NumberUsedDataTypes(void);
  // Sets every index back to -1 and empties both lists; for a module that did
  // not compile, also unregisters the numbered script-defined enumerations and
  // classes and the numbered scripted functions.
  void ResetNumbering(void);

  // Writes the file name of every component of the module's classes, one a
  // line, through a temporary file; a failure is logged and the old file
  // stays.
  void WriteDependencyList(const CString &strFile);

  // The compiled form of the module. Reading takes the whole file loaded
  // into memory and answers FALSE when the file must not be used; writing
  // throws what the stream throws.
  BOOL ReadBinary(CStream &strm);
  void WriteBinary(CStream &strm);
  // The steps of writing, each its chunks.
  void WriteSourceFileList(CStream &strm);
  void WriteDebugInfo(CStream &strm);
  void WriteScriptTypes(CStream &strm);
  void WriteDataType(CStream &strm, CDataType *pdt);
  void WriteClassType(CStream &strm, CDataType *pdt);
  void WriteFunctionType(CStream &strm, CDataType *pdt);
  void WriteStateType(CStream &strm, CDataType *pdt);
  void WriteLatentType(CStream &strm, CDataType *pdt);
  void WriteDataInstances(CStream &strm);

  // Room for what a source of that many bytes compiles to in the line
  // table, the constants and the function and type tables; the storage a
  // deleted module left goes first (see script_module_room.cpp).
  void ReserveRoom(INDEX ctSourceBytes);
  // The code storage a deleted module left, when it holds at least that many
  // bytes and the code's own does not; the code stays as it is and the room
  // past it reads as zeros.
  void TakeKeptCodeRoom(INDEX ctBytes);
  // Frees the storage deleted modules left for the next one.
  static void ReleaseKeptRoom(void);

  INDEX GetCodeSize(void) const { return scm_aubCode.ssa_ctUsed; }
  UBYTE *GetCode(void) { return scm_aubCode.ssa_saStorage.sa_pArray; }

private:
  // The first room of the constants and the two name tables.
  void StartRoom(void);
  // Hands the large tables' storage to the next module (the destructor's
  // last step).
  void KeepRoom(void);
};
