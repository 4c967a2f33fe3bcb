#pragma once
// Finding data types and functions for script code: the metadata registry
// first, then the current module's own declarations.

#include <array>
#include <cstdint>

#include "core/ident/ident.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/type_registry.h"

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
// The used types' and functions' positions learnt so far go; before each
// compile, since a new module may take the address of the one before.
void sccForgetModulePositions(void);

// The registered types of the basic names, remembered with the registry's
// generation, which changes with every registration and removal. The
// compiler asks about nearly every operand, so they are also placed in a
// small table by address, with the shift of the address that gives each its
// own place: a type is then found or ruled out with one look, inline.
struct CBasicTypePlaces {
  static constexpr INDEX CT_BASIC_TYPES = 10;
  static constexpr INDEX CT_PLACES = 32;
  static constexpr INDEX PLACE_NONE = -1;
  static constexpr INDEX PLACE_SHARED = -2;
  BOOL btp_bKnown = FALSE;
  ULONG btp_ulGeneration = 0;
  std::array<IDENT, CT_BASIC_TYPES> btp_aid{};
  std::array<CDataType *, CT_BASIC_TYPES> btp_apdt{};
  INDEX btp_iShift = 5;
  std::array<INDEX, CT_PLACES> btp_aiPlaces{};
  INDEX PlaceOf(const CDataType *pdt) const { return INDEX((uintptr_t(pdt) >> btp_iShift) & (CT_PLACES - 1)); }
};
extern constinit thread_local CBasicTypePlaces _scc_btpBasicTypes;
// Fills the places for the registry of that generation.
[[gnu::noinline]] void sccLearnBasicTypes(ULONG ulGeneration);
// The index of a type on a place two basic types share.
INDEX sccFindSharedBasicTypeIndex(const CDataType *pdt);

// The basic script types in the order of the opcode suffixes: DOUBLE, FLOAT,
// ULONG, SLONG, UWORD, SWORD, UBYTE, SBYTE, CString, IDENT; their index, or
// -1 for any other type. A type is basic when it is the registered type of a
// basic name and bears that name.
inline INDEX sccGetBasicTypeIndex(const CDataType *pdt) {
  if (pdt == nullptr) return -1;
  const ULONG ulGeneration = mdGetTypeRegistryGeneration();
  CBasicTypePlaces &btp = _scc_btpBasicTypes;
  if (!btp.btp_bKnown || btp.btp_ulGeneration != ulGeneration) sccLearnBasicTypes(ulGeneration);
  const INDEX iPlace = btp.btp_aiPlaces[size_t(btp.PlaceOf(pdt))];
  if (iPlace == CBasicTypePlaces::PLACE_NONE) return -1;
  if (iPlace >= 0) {
    return btp.btp_apdt[size_t(iPlace)] == pdt && pdt->GetName() == btp.btp_aid[size_t(iPlace)] ? iPlace : -1;
  }
  return sccFindSharedBasicTypeIndex(pdt);
}
// Whether the compiler is compiling a state's code outside any label.
BOOL sccIsImmediateStateChange(void);

// Classes, smart pointers, CString and IDENT, and arrays of them.
BOOL scrIsObjectType(CDataType *pdt);
// Same names; any two of SLONG, ULONG and enumerations; UWORD and SWORD;
// UBYTE and SBYTE.
BOOL scrAreTypesCompatible(CDataType *pdtA, CDataType *pdtB);
