#pragma once
// Shaders: resources that render the graphics library's current primitives
// with an argument block, a class whose registered members are argument
// values reached by name; and the global list of every existing shader.

#include "core/containers/static_stack_array.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/resources/resource.h"
#include "core/types.h"
#include "engine/render/shader_modifier.h"

// The graphics library's description of how a shader renders.
struct GfxShaderState;

// Every registered member declared in a class derived from this one is a
// CShaderArgumentValue, and its name is the argument's name.
class CShaderArgs : public CObject {
public:
  MD_DECLARE_TYPE()
  CShaderModifierList sa_smlModifiers;

  CShaderArgs(void) = default;
  CShaderArgs(const CShaderArgs &) = delete;
  CShaderArgs &operator=(const CShaderArgs &) = delete;
  // Copies every argument value of another block of the same class; the
  // modifier list is never copied between blocks.
  virtual void CopyFrom(const CShaderArgs &sa);
};

class CShader : public CResource {
public:
  MD_DECLARE_TYPE()
  // Both set and owned by every concrete shader; the scratch block is of the
  // default block's class and is overwritten for every modified draw.
  CShaderArgs *sh_psaDefault = nullptr;
  CShaderArgs *sh_psaScratch = nullptr;

  // Joins the global shader list.
  CShader(void);
  // Leaves it; the last shader moves into the freed slot.
  ~CShader() override;

  // The number of passes drawn, negative when nothing could be drawn.
  virtual SLONG Execute(CShaderArgs *psa) = 0;
  virtual void CreatePrograms(void) = 0;
  virtual void DeletePrograms(void) = 0;
  virtual void FillShaderState(CShaderArgs *psa, GfxShaderState *pss) = 0;
};

// Every existing shader, in no particular order.
CStaticStackArray<CShader *> &shaGetShaderList(void);

extern INDEX sha_iRenderingMode;
extern BOOL sha_bWireOverlay;
extern INDEX sha_ctMaxPrimitives;

// Start and stop of the "Shader" service: the shader file type.
void shaStartShaderService(void);
void shaStopShaderService(void);
