#include "engine/script/emit.h"

#include <cstring>

#include "core/errors/code_guard.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/script/script_stack.h"
#include "engine/script/compiler_symbols.h"
#include "engine/script/operand_range.h"
#include "engine/script/script_module.h"

namespace {
// Makes the code storage hold at least ctNeeded bytes, at least doubling it.
[[gnu::noinline]] void GrowCode(CStaticStackArray<UBYTE> &aub, INDEX ctNeeded) {
  const INDEX ctCapacity = aub.ssa_saStorage.Count();
  if (ctNeeded <= ctCapacity) return;
  const INDEX ctStep = aub.ssa_ctGrowStep;
  // The buffer at least doubles: growing by the step alone copied the whole
  // code again every step, which made compiling a large module quadratic.
  INDEX ctNew = ctStep * ((ctNeeded - 1) / ctStep + 1);
  if (ctNew < 2 * ctCapacity) ctNew = 2 * ctCapacity;
  aub.ssa_saStorage.Resize(ctNew);
  // Bytes past the code belong to no instruction; they read as zeros.
  memset(aub.ssa_saStorage.sa_pArray + ctCapacity, 0, size_t(ctNew - ctCapacity));
}

// A claim without a module, a write position or a size: reported, refused.
[[gnu::noinline]] UBYTE *RefuseClaim(void) {
  (void)CODEGUARD_FAILS(false);
  return nullptr;
}

// Room for ctBytes at the write position; the used count grows by them.
inline UBYTE *Claim(INDEX ctBytes) {
  if (_vm_pscmCurrent == nullptr || _vm_slIP < 0 || ctBytes < 0) return RefuseClaim();
  CStaticStackArray<UBYTE> &aub = _vm_pscmCurrent->scm_aubCode;
  const INDEX ctUsed = aub.ssa_ctUsed + ctBytes;
  const INDEX ctNeeded = ctUsed > _vm_slIP + ctBytes ? ctUsed : _vm_slIP + ctBytes;
  if (ctNeeded > aub.ssa_saStorage.Count()) GrowCode(aub, ctNeeded);
  aub.ssa_ctUsed = ctUsed;
  return aub.ssa_saStorage.sa_pArray + _vm_slIP;
}

// The operand with every guard checked on its own: the way for whatever the
// direct way below does not take. Kept apart, so that the direct way saves
// no registers for it.
[[gnu::noinline]] BOOL EmitOperandChecked(INDEX iKind, const void *pvBytes, INDEX ctBytes) {
  if (CODEGUARD_FAILS(_vm_ubOperand < 4)) return FALSE;
  UBYTE *pub = Claim(ctBytes);
  if (pub == nullptr) return FALSE;
  sccSetOperandKind(_vm_ubOperand, iKind);
  memcpy(pub, pvBytes, size_t(ctBytes));
  _vm_slIP += ctBytes;
  _vm_ubOperand++;
  return TRUE;
}

// Nearly every operand of a compile finds a module, a valid write position,
// a free operand and its kind word in the code: then no guard can fire and
// the operand goes in with one test of them all.
BOOL EmitOperand(INDEX iKind, const void *pvBytes, INDEX ctBytes) {
  CScriptModule *pscm = _vm_pscmCurrent;
  const SLONG slIP = _vm_slIP;
  const SLONG slKindWord = _vm_slKindWord;
  const INDEX iOperand = _vm_ubOperand;
  if (pscm == nullptr || slIP < 0 || ctBytes < 0 || iOperand >= 4 || slKindWord < 0 ||
      slKindWord + 2 > pscm->scm_aubCode.ssa_saStorage.Count()) {
    return EmitOperandChecked(iKind, pvBytes, ctBytes);
  }
  CStaticStackArray<UBYTE> &aub = pscm->scm_aubCode;
  const INDEX ctUsed = aub.ssa_ctUsed + ctBytes;
  const INDEX ctNeeded = ctUsed > slIP + ctBytes ? ctUsed : slIP + ctBytes;
  if (ctNeeded > aub.ssa_saStorage.Count()) GrowCode(aub, ctNeeded);
  aub.ssa_ctUsed = ctUsed;
  UBYTE *pubCode = aub.ssa_saStorage.sa_pArray;
  UWORD uw;
  memcpy(&uw, pubCode + slKindWord, 2);
  const INDEX iShift = 4 * iOperand;
  uw = UWORD((uw & ~(0xF << iShift)) | ((iKind & 0xF) << iShift));
  memcpy(pubCode + slKindWord, &uw, 2);
  // Operands are 1, 2 or 4 bytes: copies of a known size take no call.
  if (ctBytes == 4) {
    memcpy(pubCode + slIP, pvBytes, 4);
  } else if (ctBytes == 2) {
    memcpy(pubCode + slIP, pvBytes, 2);
  } else if (ctBytes == 1) {
    pubCode[slIP] = *static_cast<const UBYTE *>(pvBytes);
  } else {
    memcpy(pubCode + slIP, pvBytes, size_t(ctBytes));
  }
  _vm_slIP = slIP + ctBytes;
  _vm_ubOperand = UBYTE(iOperand + 1);
  return TRUE;
}

BOOL FitsByte(SLONG sl) { return sl >= -128 && sl <= 127; }

// The operand kind and size of each symbol kind; kind 0 for none.
struct SymbolOperand {
  INDEX so_iKind;
  INDEX so_ctBytes;
};
SymbolOperand OperandOf(const CScriptSymbol &sym) {
  switch (sym.sym_iKind) {
    case 1: return {5, 4};
    case 2:
    case 3:
    case 4: return FitsByte(sym.sym_slValue) ? SymbolOperand{1, 1} : SymbolOperand{2, 2};
    case 5: return {3, 2};
    case 6:
    case 7: return {4, 4};
    case 8: return {6, 4};
    case 9: return {7, 2};
    case 10:
    case 14: return {8, 2};
    case 11: return {9, 2};
    case 12: return {10, 2};
    default: return {0, 0};
  }
}
}  // namespace

void sccReserveCode(INDEX ctSourceBytes) {
  if (_vm_pscmCurrent == nullptr || ctSourceBytes <= 0) return;
  CStaticStackArray<UBYTE> &aub = _vm_pscmCurrent->scm_aubCode;
  // Functions with loops, arithmetic and calls compile to about 1.2 bytes of
  // code per byte of source; a source that compiles to more grows the buffer
  // as usual.
  if (ctSourceBytes > 0x20000000 || aub.ssa_ctUsed > 0x20000000) return;
  const INDEX ctNeeded = aub.ssa_ctUsed + ctSourceBytes + ctSourceBytes / 4;
  _vm_pscmCurrent->TakeKeptCodeRoom(ctNeeded);
  GrowCode(aub, ctNeeded);
}

BOOL sccEmitOpcode(INDEX iOpcode, INDEX ctReserve) {
  UBYTE *pub = Claim(4 + ctReserve);
  if (pub == nullptr) return FALSE;
  const UWORD auw[2] = {UWORD(iOpcode), 0};
  memcpy(pub, auw, 4);
  _vm_slKindWord = _vm_slIP + 2;
  _vm_slIP += 4 + ctReserve;
  _vm_ubOperand = 0;
  return TRUE;
}

BOOL sccSetOperandKind(INDEX iOperand, INDEX iKind) {
  if (CODEGUARD_FAILS(_vm_pscmCurrent != nullptr && iOperand >= 0 && iOperand < 4 && _vm_slKindWord >= 0 &&
                      _vm_slKindWord + 2 <= _vm_pscmCurrent->scm_aubCode.ssa_saStorage.Count())) {
    return FALSE;
  }
  UBYTE *pub = _vm_pscmCurrent->scm_aubCode.ssa_saStorage.sa_pArray + _vm_slKindWord;
  UWORD uw;
  memcpy(&uw, pub, 2);
  const INDEX iShift = 4 * iOperand;
  uw = UWORD((uw & ~(0xF << iShift)) | ((iKind & 0xF) << iShift));
  memcpy(pub, &uw, 2);
  return TRUE;
}

BOOL sccEmitFrameOperand(const SWORD *pswOffset, BOOL bForceWide, BOOL bIndirect) {
  if (bIndirect) return EmitOperand(3, pswOffset, 2);
  if (!bForceWide && FitsByte(*pswOffset)) {
    const SBYTE sb = SBYTE(*pswOffset);
    return EmitOperand(1, &sb, 1);
  }
  return EmitOperand(2, pswOffset, 2);
}

BOOL sccEmitInlineOperand(const void *pvBytes, INDEX ctBytes) { return EmitOperand(4, pvBytes, ctBytes); }
BOOL sccEmitIndirectOperand(const SLONG *pslOffset) { return EmitOperand(5, pslOffset, 4); }

BOOL sccEmitDataInstanceOperand(const INDEX *piInstance) {
  CScriptModule *pscm = _vm_pscmCurrent;
  if (pscm != nullptr && *piInstance >= 0 && *piInstance < pscm->scm_apmgDataInstances.Count()) {
    pscm->NumberObject(pscm->scm_apmgDataInstances[*piInstance]);
  }
  return EmitOperand(6, piInstance, 4);
}

BOOL sccEmitMemberOperand(const SWORD *pswOffset) { return EmitOperand(7, pswOffset, 2); }
BOOL sccEmitPointerSlotOperand(const SWORD *pswOffset) { return EmitOperand(8, pswOffset, 2); }
BOOL sccEmitStringConstantOperand(const SWORD *pswIndex) { return EmitOperand(9, pswIndex, 2); }
BOOL sccEmitIdentConstantOperand(const SWORD *pswIndex) { return EmitOperand(10, pswIndex, 2); }

BOOL sccEmitSymbolRecordOperand(const CScriptSymbol &sym) {
  const SLONG slValue = sym.sym_slValue;
  const SWORD swValue = SWORD(slValue);
  // A member of this and a string or identifier constant have a 16-bit field
  // and nothing wider; frame offsets never pass the stack's size.
  if (swValue != slValue && (sym.sym_iKind == 9 || sym.sym_iKind == 11 || sym.sym_iKind == 12)) {
    sccReportOperandOutOfRange(sym);
  }
  switch (sym.sym_iKind) {
    case 1: return sccEmitIndirectOperand(&slValue);
    case 2:
    case 3:
    case 4: return sccEmitFrameOperand(&swValue, FALSE, FALSE);
    case 5: return sccEmitFrameOperand(&swValue, FALSE, TRUE);
    case 6:
    case 7: return sccEmitInlineOperand(&slValue, 4);
    case 8: return sccEmitDataInstanceOperand(&slValue);
    case 9: return sccEmitMemberOperand(&swValue);
    case 10:
    case 14: return sccEmitPointerSlotOperand(&swValue);
    case 11: return sccEmitStringConstantOperand(&swValue);
    case 12: return sccEmitIdentConstantOperand(&swValue);
    default: return FALSE;  // 13, a named integer, has no operand of its own
  }
}

namespace {
// The operand sccEmitSymbolRecordOperand writes for each symbol kind: its
// kind in the low four bits and its size in the high four, 0 for none. A
// frame cell (2 to 4) is given as kind 1 of 1 byte; when its offset does not
// fit a byte it takes kind 2 and 2 bytes.
constexpr INDEX CT_SYMBOL_KINDS = 15;
constexpr UBYTE _aubOperandForm[CT_SYMBOL_KINDS] = {0x00, 0x45, 0x11, 0x11, 0x11, 0x23, 0x44, 0x44,
                                                    0x46, 0x27, 0x28, 0x29, 0x2A, 0x00, 0x28};
constexpr ULONG FORM_FRAME = 0x11;
constexpr ULONG FORM_WIDE_FRAME = 0x22;
constexpr ULONG FORM_INSTANCE = 0x46;
// Forms 0x27 to 0x2A: a member of this, a pointer slot, a string and an
// identifier constant.
constexpr ULONG FORM_MEMBER = 0x27;
constexpr ULONG FORM_POINTER_SLOT = 0x28;
}  // namespace

BOOL sccTryEmitSymbolInstruction(INDEX iOpcode, const CScriptSymbol *asymTable, INDEX ctTable, const INDEX *aiSymbols,
                                 INDEX ctSymbols) {
  CScriptModule *pscm = _vm_pscmCurrent;
  const SLONG slIP = _vm_slIP;
  // The longest instruction fits the code as it is, so that the operands go
  // straight into place; the rare one at the end of the buffer takes the
  // checked way, which grows it.
  constexpr INDEX CT_LONGEST = 4 + 4 * 4;
  if (pscm == nullptr || slIP < 0 || ctSymbols < 0 || ctSymbols > 4 ||
      slIP > pscm->scm_aubCode.ssa_saStorage.Count() - CT_LONGEST) {
    return FALSE;
  }
  UBYTE *pubStart = pscm->scm_aubCode.ssa_saStorage.sa_pArray + slIP;
  UBYTE *pub = pubStart + 4;
  ULONG ulKinds = 0;
  INDEX iShift = 0;
  for (INDEX i = 0; i < ctSymbols; i++) {
    // What is written so far is what the piece-by-piece way writes again.
    const INDEX iSymbol = aiSymbols[i];
    if (ULONG(iSymbol) >= ULONG(ctTable)) return FALSE;
    const CScriptSymbol &sym = asymTable[iSymbol];
    const ULONG ulSymbolKind = ULONG(sym.sym_iKind);
    if (ulSymbolKind >= ULONG(CT_SYMBOL_KINDS)) continue;
    ULONG ulForm = _aubOperandForm[ulSymbolKind];
    if (ulForm == 0) continue;
    // A data instance is numbered for the module as it is written: that is
    // left to the piece-by-piece way.
    if (ulForm == FORM_INSTANCE) return FALSE;
    const SLONG slValue = sym.sym_slValue;
    if (ulForm >= 0x40) {
      memcpy(pub, &slValue, 4);
      pub += 4;
    } else if (ulForm >= FORM_MEMBER && ulForm != FORM_POINTER_SLOT && !sccFitsWord(slValue)) {
      // Reported by the piece-by-piece way.
      return FALSE;
    } else if (ulForm == FORM_FRAME && FitsByte(SWORD(slValue))) {
      *pub++ = UBYTE(slValue);
    } else {
      if (ulForm == FORM_FRAME) ulForm = FORM_WIDE_FRAME;
      const SWORD swValue = SWORD(slValue);
      memcpy(pub, &swValue, 2);
      pub += 2;
    }
    ulKinds |= (ulForm & 0xF) << iShift;
    iShift += 4;
  }
  const ULONG ulHead = ULONG(UWORD(iOpcode)) | (ulKinds << 16);
  memcpy(pubStart, &ulHead, 4);
  const INDEX ctBytes = INDEX(pub - pubStart);
  // The used count may lie past the end of the code, and past the buffer.
  CStaticStackArray<UBYTE> &aub = pscm->scm_aubCode;
  const INDEX ctUsed = aub.ssa_ctUsed + ctBytes;
  if (ctUsed > aub.ssa_saStorage.Count()) GrowCode(aub, ctUsed);
  aub.ssa_ctUsed = ctUsed;
  _vm_slKindWord = slIP + 2;
  _vm_slIP = slIP + ctBytes;
  _vm_ubOperand = UBYTE(ULONG(iShift) >> 2);
  return TRUE;
}

INDEX sccGetSymbolRecordOperandSize(const CScriptSymbol &sym) {
  const SymbolOperand so = OperandOf(sym);
  if (CODEGUARD_FAILS(so.so_iKind != 0)) return 0;
  return so.so_ctBytes;
}

BOOL sccEmitSymbolOperand(INDEX iSymbol) {
  const CScriptSymbol *psym = sccGetSymbol(iSymbol);
  if (CODEGUARD_FAILS(psym != nullptr)) return FALSE;
  return sccEmitSymbolRecordOperand(*psym);
}

INDEX sccGetSymbolOperandSize(INDEX iSymbol) {
  const CScriptSymbol *psym = sccGetSymbol(iSymbol);
  if (CODEGUARD_FAILS(psym != nullptr)) return 0;
  return sccGetSymbolRecordOperandSize(*psym);
}
