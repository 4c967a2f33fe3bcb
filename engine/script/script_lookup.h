#pragma once
// Finding data types and functions for script code: the metadata registry
// first, then the current module's own declarations.

#include "core/ident/ident.h"

class CDataType;
class CMetaGlobal;

CDataType *scrFindDataType(IDENT idName);
// Null for a null or empty name.
CDataType *scrFindDataTypeByName(const char *strName);

// Functions: the registered meta-functions first, then the current module's;
// a host function found is numbered for the module. Null when none.
CMetaGlobal *scrFindFunction(IDENT idName);
CMetaGlobal *scrFindFunctionByName(const char *strName);
// The index of the first record whose function type has the name (letter
// case counts); -1 when none.
INDEX scrFindFunctionInList(const char *strName, CMetaGlobal *const *apmgFunctions, INDEX ctFunctions);
// The index in the class's state (latent) table of the first state (latent
// function) whose type has the name (letter case counts); -1 when none or
// for a type that is no class.
INDEX scrFindStateIndex(CDataType *pdtClass, const char *strName);
INDEX scrFindLatentIndex(CDataType *pdtClass, const char *strName);

// Indices in the current module's tables (linear, from the start); -1 when
// absent.
INDEX sccFindUsedDataType(const CDataType *pdt);
INDEX sccFindExternalType(const CDataType *pdt);
INDEX sccFindDataInstance(const CMetaGlobal *pmg);
INDEX sccFindModuleFunction(const CMetaGlobal *pmg);

// The basic script types in the order of the opcode suffixes: DOUBLE, FLOAT,
// ULONG, SLONG, UWORD, SWORD, UBYTE, SBYTE, CString, IDENT; their index, or
// -1 for any other type.
INDEX sccGetBasicTypeIndex(const CDataType *pdt);
// Whether the compiler is compiling a state's code outside any label.
BOOL sccIsImmediateStateChange(void);

// Classes, smart pointers, CString and IDENT, and arrays of them.
BOOL scrIsObjectType(CDataType *pdt);
// Same names; any two of SLONG, ULONG and enumerations; UWORD and SWORD;
// UBYTE and SBYTE.
BOOL scrAreTypesCompatible(CDataType *pdtA, CDataType *pdtB);
