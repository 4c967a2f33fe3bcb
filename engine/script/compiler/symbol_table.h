#pragma once
// The compiler's name space: interned names, their bindings (innermost
// first, each remembering the one it shadows), the symbols they bind, and a
// stack of scopes that removes the bindings and symbols made inside them.
// Names are never removed, so a name's index stays valid for the table's
// life; the table lives as long as the compiler and serves every
// compilation.
//
// Constants, strings and identifiers that code refers to go into the current
// module's pools and are represented by unnamed symbols.

#include "core/containers/static_array.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "engine/script/emit.h"

#include <bit>
#include <cstdint>

class CDataType;
class CLexToken;

enum ESymbolKind : INDEX {
  SYK_NAME = 0,       // a declared type or class name
  SYK_POINTEE = 1,    // the object a frame slot points at
  SYK_ARGUMENT = 2,   // frame offset
  SYK_LOCAL = 3,      // frame offset
  SYK_TEMPORARY = 4,  // frame offset
  SYK_REFERENCE = 5,  // frame offset of a frame-relative address
  SYK_CONSTANT = 6,   // offset in the module's constant bytes
  SYK_CODE = 7,       // code position
  SYK_GLOBAL = 8,     // index in the module's data-instance list
  SYK_MEMBER = 9,     // offset in the current object
  SYK_OBJECT = 10,    // frame offset of a slot holding an object's address
  SYK_STRING = 11,    // index in the module's string table
  SYK_IDENT = 12,     // index in the module's identifier table
  SYK_NAMEDINT = 13,  // offset of an SLONG constant
  SYK_SUPER = 14,     // as SYK_OBJECT, typed as the base class
};

// Codes of AddConstant.
enum EConstantKind : INDEX {
  CNK_SLONG = 0,
  CNK_FLOAT = 1,
  CNK_STRING = 2,
  CNK_IDENT = 3,
};

// The name index's hash of an identifier: its address folded to 32 bits and
// rotated right by 3 (the low bits of an address say little).
inline ULONG sccHashName(IDENT idName) {
  const uint64_t uqAddress = uint64_t(reinterpret_cast<uintptr_t>(idName.GetText()));
  return std::rotr(ULONG(uqAddress) ^ ULONG(uqAddress >> 32), 3);
}

// The next record of a stack array, taken as its Push takes it. The storage
// grows out of line, so that the common step, which every declaration and
// temporary takes, puts no registers aside.
template <class T> [[gnu::noinline]] void sccGrowRecords(CStaticStackArray<T> &ssa) {
  ssa.ssa_saStorage.Resize(ssa.ssa_saStorage.Count() + ssa.ssa_ctGrowStep);
}
template <class T> inline T &sccNextRecord(CStaticStackArray<T> &ssa) {
  if (ssa.ssa_ctUsed >= ssa.ssa_saStorage.Count()) sccGrowRecords(ssa);
  return ssa.ssa_saStorage.sa_pArray[ssa.ssa_ctUsed++];
}

// The symbol record is the one the emitters read.
using CSymbol = CScriptSymbol;

struct CSymbolName {
  IDENT sn_idName;
  INDEX sn_iBinding = -1;  // innermost binding, -1 while unbound
};

struct CSymbolBinding {
  INDEX sb_iName = -1;      // -1 for an anonymous temporary
  INDEX sb_iPrevious = -1;  // the binding of the name this one shadows
  INDEX sb_iSymbol = -1;
};

// A slot of the name index; a free slot has no entry.
struct CSymbolNameSlot {
  IDENT nsl_idName;
  INDEX nsl_iName = -1;
};

struct CSymbolScope {
  INDEX ss_ctBindings = 0;
  INDEX ss_ctSymbols = 0;
};

class CSymbolTable {
public:
  CStaticStackArray<CSymbolName> st_asnNames;
  // The name entries by the identifier's address, open addressed: a lookup
  // mostly reads one slot. At most half the slots are taken, the count is a
  // power of two and the slot is the top bits of the hash times a constant.
  CStaticArray<CSymbolNameSlot> st_anslIndex;
  INDEX st_iIndexShift = 32;
  CStaticStackArray<CSymbolBinding> st_asbBindings;
  CStaticStackArray<CSymbol> st_asymSymbols;
  CStaticStackArray<CSymbolScope> st_assScopes;

  CSymbolTable(void);
  CSymbolTable(const CSymbolTable &) = delete;
  CSymbolTable &operator=(const CSymbolTable &) = delete;

  // The record, or null outside the table. Inline: every operand asks.
  CSymbol *GetSymbol(INDEX iSymbol) {
    if (iSymbol < 0 || iSymbol >= st_asymSymbols.Count()) return nullptr;
    return &st_asymSymbols[iSymbol];
  }
  CSymbolBinding *GetBinding(INDEX iBinding) {
    if (iBinding < 0 || iBinding >= st_asbBindings.Count()) return nullptr;
    return &st_asbBindings[iBinding];
  }
  INDEX GetSymbolCount(void) const { return st_asymSymbols.Count(); }
  INDEX GetBindingCount(void) const { return st_asbBindings.Count(); }

  // The name's current binding, or its symbol; -1 when unknown or unbound.
  // A text never interned names nothing and is not interned by the lookup.
  INDEX FindName(const CHAR *strName);
  INDEX FindNameSymbol(const CHAR *strName);
  // Whether the name was bound inside the innermost open scope (at the
  // outermost level, whether it is bound at all).
  BOOL IsDeclaredInCurrentScope(const CHAR *strName);
  // The same for a caller that holds the interned name: no text is hashed.
  INDEX FindName(IDENT idName) {
    const INDEX iName = LookUpName(idName);
    return iName >= 0 ? st_asnNames[iName].sn_iBinding : -1;
  }
  INDEX FindNameSymbol(IDENT idName) {
    const INDEX iBinding = FindName(idName);
    return iBinding >= 0 ? st_asbBindings[iBinding].sb_iSymbol : -1;
  }
  BOOL IsDeclaredInCurrentScope(IDENT idName);

  // Adds the name unless it is known; its index.
  INDEX RegisterName(IDENT idName) {
    const INDEX iKnown = LookUpName(idName);
    return iKnown >= 0 ? iKnown : AddName(idName);
  }
  // Each binds a registered name to a new symbol and gives the symbol's
  // index; an unregistered name is a caller's fault (code guard, -1).
  // Locals, temporaries and references take the next frame slot, code
  // symbols the code position; other kinds get their value from the caller.
  INDEX DeclareSymbol(const CHAR *strName, INDEX iKind, CDataType *pdtType);
  INDEX DeclareMember(const CHAR *strName, CDataType *pdtType, SLONG slOffset);
  INDEX DeclareIntConstant(const CHAR *strName, SLONG slValue);
  // Registers the name when it is new and binds it as DeclareSymbol does, in
  // one lookup: how the compiler declares what it reads from the source.
  INDEX DeclareName(IDENT idName, INDEX iKind, CDataType *pdtType) {
    return BindNew(RegisterName(idName), iKind, pdtType);
  }
  // An anonymous frame temporary.
  INDEX AddTemporary(CDataType *pdtType);

  // A pool entry of the current module and its unnamed symbol; the same
  // value added twice gives two entries. An unknown code is reported on the
  // console and gives -1.
  INDEX AddConstant(INDEX iConstantKind, const void *pvValue);
  INDEX AddStringConstant(const CHAR *strText);
  INDEX AddIdentConstant(IDENT idText);
  INDEX AddConstantFromToken(const CLexToken &tok);

  // Inline: every block and expression statement opens one.
  void PushScope(void) {
    CSymbolScope &ss = sccNextRecord(st_assScopes);
    ss.ss_ctBindings = st_asbBindings.Count();
    ss.ss_ctSymbols = st_asymSymbols.Count();
  }
  // Removes the bindings made since the scope opened, newest first, giving
  // each name back what it shadowed, and the symbols; frame slots stay taken.
  void PopScope(void);
  INDEX GetScopeDepth(void) const { return st_assScopes.Count() - 1; }

  // The binding and symbol counts now, and the release back to them: what a
  // whole compilation declares outside any scope goes when it ends, without
  // taking a scope level.
  CSymbolScope Mark(void) const;
  void ReleaseTo(const CSymbolScope &ss);

private:
  // The slot where the name's probe starts: the top bits of the hash times
  // the golden ratio's fraction, which spreads neighbouring addresses.
  INDEX FirstSlotOf(IDENT idName) const { return INDEX((sccHashName(idName) * 0x9E3779B1u) >> st_iIndexShift); }
  // The name's entry, or -1. Inline with the binding steps: every use and
  // every declaration of a name and every temporary goes through them.
  INDEX LookUpName(IDENT idName) const {
    if (st_anslIndex.Count() == 0) return -1;
    const INDEX iMask = st_anslIndex.Count() - 1;
    for (INDEX iSlot = FirstSlotOf(idName);; iSlot = (iSlot + 1) & iMask) {
      const CSymbolNameSlot &nsl = st_anslIndex[iSlot];
      if (nsl.nsl_iName < 0 || nsl.nsl_idName == idName) return nsl.nsl_iName;
    }
  }
  // A name not yet known: its entry and index.
  INDEX AddName(IDENT idName);
  void IndexName(IDENT idName, INDEX iName);
  void GrowIndex(void);
  INDEX BindNew(INDEX iName, INDEX iKind, CDataType *pdtType);
  INDEX AppendSymbol(const CSymbol &sym) {
    const INDEX iSymbol = st_asymSymbols.Count();
    sccNextRecord(st_asymSymbols) = sym;
    return iSymbol;
  }
  INDEX BindSymbol(INDEX iName, INDEX iSymbol) {
    const INDEX iBinding = st_asbBindings.Count();
    CSymbolBinding &sb = sccNextRecord(st_asbBindings);
    sb.sb_iName = iName;
    sb.sb_iSymbol = iSymbol;
    if (iName < 0) {
      sb.sb_iPrevious = -1;
    } else {
      CSymbolName &sn = st_asnNames[iName];
      sb.sb_iPrevious = sn.sn_iBinding;
      sn.sn_iBinding = iBinding;
    }
    return iSymbol;
  }
  INDEX Bind(INDEX iName, const CSymbol &sym) { return BindSymbol(iName, AppendSymbol(sym)); }
};

// Seeds the table with the engine's globals, types' enumeration values and
// TRUE, FALSE and NULL for the current module, once per module.
void sccDeclarePredefinedNames(void);
