#pragma once
// Typed shader argument values: each class holds one member named "value",
// and its data type identifies the value type exactly, which is how modifier
// bindings are matched to arguments.

#include "core/color/color.h"
#include "core/ident/ident.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/objects/ptr.h"
#include "core/resources/resource.h"
#include "core/types.h"
#include "engine/render/gradient.h"
#include "platform/gfx/gfx_types.h"

class CShaderArgumentValue : public CObject {
public:
  MD_DECLARE_TYPE()
  CShaderArgumentValue(void) = default;
  CShaderArgumentValue(const CShaderArgumentValue &) = delete;
  CShaderArgumentValue &operator=(const CShaderArgumentValue &) = delete;
  // From another value of the same class.
  virtual void CopyFrom(const CShaderArgumentValue &sav) = 0;
  // A default value of the same class holding a copy of this one.
  virtual CShaderArgumentValue *Clone(void) const = 0;
};

// One concrete value class per value type.
#define SHA_DECLARE_ARGVAL(Class, Type, ...)                 \
  class Class : public CShaderArgumentValue {                \
  public:                                                    \
    MD_DECLARE_TYPE()                                        \
    Type value = __VA_ARGS__;                                \
    void CopyFrom(const CShaderArgumentValue &sav) override; \
    CShaderArgumentValue *Clone(void) const override;        \
  };

SHA_DECLARE_ARGVAL(CShaderArgValBOOL, BOOL, 0)
SHA_DECLARE_ARGVAL(CShaderArgValFLOAT, FLOAT, 0.0f)
SHA_DECLARE_ARGVAL(CShaderArgValSLONG, SLONG, 0)
SHA_DECLARE_ARGVAL(CShaderArgValVector3f, Vector3f, {0.0f, 0.0f, 0.0f})
SHA_DECLARE_ARGVAL(CShaderArgValMatrix44f, Matrix44f, {})
SHA_DECLARE_ARGVAL(CShaderArgValCOLOR, COLOR, 0xFFFFFFFF)
SHA_DECLARE_ARGVAL(CShaderArgValUVMap, IDENT, IDENT())
SHA_DECLARE_ARGVAL(CShaderArgValColorMap, IDENT, IDENT())
// The texture resource; the reference follows the value on copies.
SHA_DECLARE_ARGVAL(CShaderArgValTexture, Ptr<CResource>, nullptr)
SHA_DECLARE_ARGVAL(CShaderArgValDepthCmp, GfxComp, GFX_LESS_EQUAL)
SHA_DECLARE_ARGVAL(CShaderArgValBlendType, GfuBlendType, GFU_BT_OPAQUE)
SHA_DECLARE_ARGVAL(CShaderArgValGradient, CGradient, CGradient())

#undef SHA_DECLARE_ARGVAL
