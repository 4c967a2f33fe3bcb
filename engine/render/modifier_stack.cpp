/*
 * Keeps a stack of values bound to argument names and copies the matching ones into a shader's
 * scratch arguments. A push starts from the bindings below and lets modifiers change the new top
 * level; applying reads only that level, and a pop drops it. Pushes and pops must pair up, and the
 * bound values must outlive their level, as only their pointers are kept.
 */
#include "engine/render/modifier_stack.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/type_variable.h"
#include "engine/render/shader.h"

CStaticStackArray<ShaderModifierLevel> &shaGetModifierStack(void) {
  static CStaticStackArray<ShaderModifierLevel> aLevels;
  return aLevels;
}

void shaPushShaderModifiers(CShaderModifierList *psml) {
  CStaticStackArray<ShaderModifierLevel> &aLevels = shaGetModifierStack();
  aLevels.SetGrowStep(16);
  ShaderModifierLevel &level = aLevels.Push();
  level.SetGrowStep(16);
  // Looks up the level below after the push, which may have moved the array. Since this is a copy,
  // renames in the new level leave the lower one intact.
  if (aLevels.Count() > 1) level = aLevels[aLevels.Count() - 2];
  if (psml == nullptr) return;
  for (INDEX i = 0; i < psml->sml_csmModifiers.Count(); i++) {
    CShaderModifier *psm = psml->sml_csmModifiers[i];
    if (psm != nullptr) psm->Apply();
  }
}

void shaSetModifierValue(IDENT idSrc, IDENT idDst, CShaderArgumentValue *psav) {
  CStaticStackArray<ShaderModifierLevel> &aLevels = shaGetModifierStack();
  if (aLevels.Count() == 0 || CODEGUARD_FAILS(psav != nullptr)) return;
  ShaderModifierLevel &level = aLevels[aLevels.Count() - 1];
  CDataType *pdt = psav->mdGetDataType();
  if (!(idSrc == IDENT())) {
    for (INDEX i = 0; i < level.Count(); i++) {
      if (level[i].smb_idName == idSrc && level[i].smb_pdtType == pdt) {
        // Only the name changes: the binding keeps its earlier value, and the value passed in
        // serves just to match the type.
        level[i].smb_idName = idDst;
        return;
      }
    }
  }
  ShaderModifierBinding &smb = level.Push();
  smb.smb_idName = idDst;
  smb.smb_psav = psav;
  smb.smb_pdtType = pdt;
}

namespace {
// Copies the first matching binding of the level into every argument of the
// class itself (not its bases).
void ApplyToMembers(CDataType_Struct *pdts, CShaderArgs *psa, const ShaderModifierLevel &level) {
  CDataType *pdtValueBase = mdGetType<CShaderArgumentValue>();
  for (INDEX iMember = 0; iMember < pdts->dts_asmMembers.Count(); iMember++) {
    const CDataType_StructMember &sm = pdts->dts_asmMembers[iMember];
    if (sm.sm_idName == IDENT()) continue;
    CDataType *pdtMember = sm.sm_dtrType.Resolve();
    // Every argument of a block is a value; anything else is not reachable.
    if (!CDataType::IsDerivedFrom(pdtMember, pdtValueBase)) continue;
    for (INDEX i = 0; i < level.Count(); i++) {
      const ShaderModifierBinding &smb = level[i];
      if (smb.smb_idName == sm.sm_idName && smb.smb_pdtType == pdtMember) {
        // The member offset counts from the CObject part of the block, hence the cast before the
        // byte arithmetic.
        void *pvMember = reinterpret_cast<UBYTE *>(static_cast<CObject *>(psa)) + sm.sm_slOffset;
        static_cast<CShaderArgumentValue *>(static_cast<CObject *>(pvMember))->CopyFrom(*smb.smb_psav);
        // The first match wins, so a binding copied from a lower level goes before one of the same
        // name and type appended later.
        break;
      }
    }
  }
}
}  // namespace

void shaApplyShaderModifiers(CShader *psh, CShaderArgs *&psa) {
  CStaticStackArray<ShaderModifierLevel> &aLevels = shaGetModifierStack();
  if (aLevels.Count() == 0) return;
  const ShaderModifierLevel &level = aLevels[aLevels.Count() - 1];
  if (level.Count() == 0) return;
  if (CODEGUARD_FAILS(psh != nullptr && psh->sh_psaDefault != nullptr && psh->sh_psaScratch != nullptr)) return;
  CDataType *pdtDefault = psh->sh_psaDefault->mdGetDataType();
  // Arguments of another type than the shader's defaults do not fit the scratch block, so the
  // defaults stand in for them.
  CShaderArgs *psaSource = (psa != nullptr && psa->mdGetDataType() == pdtDefault) ? psa : psh->sh_psaDefault;
  CShaderArgs *psaScratch = psh->sh_psaScratch;
  if (psaSource != psaScratch) psaScratch->CopyFrom(*psaSource);
  CDataType *pdtArgsBase = mdGetType<CShaderArgs>();
  // Walks from the block's own class up through its bases, because each class lists only its own
  // members, and stops before CShaderArgs.
  for (CDataType *pdt = psaScratch->mdGetDataType(); pdt != nullptr && pdt != pdtArgsBase;) {
    if (pdt->dt_slKind != DTT_STRUCT) break;
    CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdt);
    ApplyToMembers(pdts, psaScratch, level);
    pdt = pdts->dts_dtrBase.Resolve();
  }
  // The caller now shares the shader's single scratch block, which the next application for that
  // shader may overwrite.
  psa = psaScratch;
}

void shaPopShaderModifiers(void) {
  CStaticStackArray<ShaderModifierLevel> &aLevels = shaGetModifierStack();
  if (aLevels.Count() == 0) return;
  // Emptied because a later push may reuse the slot, and the bottom level has none below to copy
  // over it.
  aLevels[aLevels.Count() - 1].Clear();
  aLevels.ssa_ctUsed--;
}
