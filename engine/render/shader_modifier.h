#pragma once
// Shader modifiers: objects that bind values to shader arguments by name on
// the modifier stack, without touching the stored argument blocks; and the
// owned list of them that argument blocks, models, meshes and surfaces hold.

#include "core/containers/dynamic_container.h"
#include "core/ident/ident.h"
#include "core/math/matrix.h"
#include "core/meta/types/target_platforms.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/types.h"
#include "engine/render/gradient.h"
#include "engine/render/shader_arg_values.h"

class CGraph;
class CModelInstance;

class CShaderModifier : public CObject {
public:
  MD_DECLARE_TYPE()
  // Kept for editors; nothing in the renderer consults it.
  EPlatform sm_ulPlatforms = EPlatform(~0);

  CShaderModifier(void) = default;
  CShaderModifier(const CShaderModifier &) = delete;
  CShaderModifier &operator=(const CShaderModifier &) = delete;
  // From another modifier of the same class.
  virtual void CopyFrom(const CShaderModifier &sm) = 0;
  virtual CShaderModifier *Clone(void) const = 0;
  // Adds the modifier's bindings to the top level of the modifier stack.
  virtual void Apply(void) = 0;
  // Per-instance work before the instance is rendered.
  virtual void UpdateInstance(CModelInstance *pmi, const Matrix34f &mPlacement);
};

class CConstantShaderModifier : public CShaderModifier {
public:
  MD_DECLARE_TYPE()
  IDENT csm_idSrc;
  IDENT csm_idDst;
  CShaderArgumentValue *csm_psav = nullptr;  // owned

  CConstantShaderModifier(void) = default;
  ~CConstantShaderModifier() override;
  void CopyFrom(const CShaderModifier &sm) override;
  CShaderModifier *Clone(void) const override;
  void Apply(void) override;
};

class CFloatGraphShaderModifier : public CShaderModifier {
public:
  MD_DECLARE_TYPE()
  IDENT fgsm_idSrc;
  IDENT fgsm_idDst;
  CGraph *fgsm_pgrGraph = nullptr;  // owned
  FLOAT fgsm_fLoopPeriod = 0.0f;
  CShaderArgValFLOAT fgsm_savfValue;  // the value last computed

  CFloatGraphShaderModifier(void);
  ~CFloatGraphShaderModifier() override;
  void CopyFrom(const CShaderModifier &sm) override;
  CShaderModifier *Clone(void) const override;
  void Apply(void) override;
};

class CGradientShaderModifier : public CShaderModifier {
public:
  MD_DECLARE_TYPE()
  IDENT gsm_idSrc;
  IDENT gsm_idDst;
  CGradient gsm_gradGradient;
  FLOAT gsm_fLoopPeriod = 0.0f;
  CShaderArgValCOLOR gsm_savcColor;  // the colour last computed

  void CopyFrom(const CShaderModifier &sm) override;
  CShaderModifier *Clone(void) const override;
  void Apply(void) override;
};

class CShaderModifierList {
public:
  CDynamicContainer<CShaderModifier> sml_csmModifiers;  // owned

  CShaderModifierList(void);
  ~CShaderModifierList();
  CShaderModifierList(const CShaderModifierList &) = delete;
  // Deletes this list's modifiers, then appends clones of the other's.
  CShaderModifierList &operator=(const CShaderModifierList &sml);

  // Null for an empty list, else a new list of clones in order.
  CShaderModifierList *Clone(void) const;
  void DeleteModifiers(void);
};

// The phase in [0, 1) of the global animation time within a loop period; 0
// for a period that is not positive.
FLOAT shaGetLoopPhase(FLOAT fPeriod);
