#pragma once
// The global stack of shader-modifier bindings that every shaded draw builds:
// each level copies the one below, modifiers bind values by argument name,
// and the shader's scratch argument block receives the matching values.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/types.h"

class CDataType;
class CShader;
class CShaderArgs;
class CShaderArgumentValue;
class CShaderModifierList;

// A value bound to an argument name; the value belongs to the modifier.
struct ShaderModifierBinding {
  IDENT smb_idName;
  CShaderArgumentValue *smb_psav = nullptr;
  CDataType *smb_pdtType = nullptr;  // the value's data type
};

typedef CStaticStackArray<ShaderModifierBinding> ShaderModifierLevel;

// Pushes a level (a copy of the one below) and lets the list's modifiers add
// their bindings; a null list still pushes a level.
void shaPushShaderModifiers(CShaderModifierList *psml);
// Renames the top level's first binding named by the source with the same
// value type to the destination; else appends {destination, value}.
void shaSetModifierValue(IDENT idSrc, IDENT idDst, CShaderArgumentValue *psav);
// When the top level holds bindings, fills the shader's scratch block from
// the arguments and the bindings and points the block pointer at it.
void shaApplyShaderModifiers(CShader *psh, CShaderArgs *&psa);
void shaPopShaderModifiers(void);

// The levels, bottom first (empty between draws).
CStaticStackArray<ShaderModifierLevel> &shaGetModifierStack(void);
