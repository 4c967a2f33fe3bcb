/*
 * Implements copying and cloning for the typed argument values and registers their classes and
 * enumerations with the metadata. One macro supplies the same two methods for each concrete class,
 * so the classes differ only in the type of their value. The copy rule sits in CopyFrom, and Clone
 * builds on it by making a default object and copying into it. The registered class is also what
 * allocates a clone, so the metadata entries below and the macro lines have to cover the same
 * classes.
 */
#include "engine/render/shader_arg_values.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"

// Assignment copies the value: a word, the floats, the key frames, or the
// counted texture reference (the new one referenced before the old one is
// released).
#define SHA_DEFINE_ARGVAL(Class)                            \
  void Class::CopyFrom(const CShaderArgumentValue &sav) {   \
    const Class *p = dynamic_cast<const Class *>(&sav);     \
    if (CODEGUARD_FAILS(p != nullptr) || p == this) return; \
    value = p->value;                                       \
  }                                                         \
  CShaderArgumentValue *Class::Clone(void) const {          \
    Class *p = new (mdGetType<Class>()) Class;              \
    p->CopyFrom(*this);                                     \
    return p;                                               \
  }

// A source of another class trips the guard and leaves the value untouched, even when both hold
// the same type: a UV map value cannot be copied into a colour map value, though each stores an
// IDENT. A clone belongs to the caller, as in CConstantShaderModifier, which deletes the one it
// holds. Cloning a COLOR value of 0xFF0000FF first makes the default 0xFFFFFFFF and then
// overwrites it. A new value type needs its declaration in the header, a line here and a class
// entry below.
SHA_DEFINE_ARGVAL(CShaderArgValBOOL)
SHA_DEFINE_ARGVAL(CShaderArgValFLOAT)
SHA_DEFINE_ARGVAL(CShaderArgValSLONG)
SHA_DEFINE_ARGVAL(CShaderArgValVector3f)
SHA_DEFINE_ARGVAL(CShaderArgValMatrix44f)
SHA_DEFINE_ARGVAL(CShaderArgValCOLOR)
SHA_DEFINE_ARGVAL(CShaderArgValUVMap)
SHA_DEFINE_ARGVAL(CShaderArgValColorMap)
SHA_DEFINE_ARGVAL(CShaderArgValTexture)
SHA_DEFINE_ARGVAL(CShaderArgValDepthCmp)
SHA_DEFINE_ARGVAL(CShaderArgValBlendType)
SHA_DEFINE_ARGVAL(CShaderArgValGradient)

#undef SHA_DEFINE_ARGVAL

MD_DECLARATIONS(Engine) {
  // The graphics library's comparisons and blend types, as argument values
  // store them.
  MD_ENUM(GfxComp, 0)
    MD_VALUE(GFX_NEVER, "Never")
    MD_VALUE(GFX_LESS, "Less")
    MD_VALUE(GFX_LESS_EQUAL, "Less or equal")
    MD_VALUE(GFX_EQUAL, "Equal")
    MD_VALUE(GFX_NOT_EQUAL, "Not equal")
    MD_VALUE(GFX_GREATER_EQUAL, "Greater or equal")
    MD_VALUE(GFX_GREATER, "Greater")
    MD_VALUE(GFX_ALWAYS, "Always")
  MD_END_ENUM()

  MD_ENUM(GfuBlendType, 0)
    MD_VALUE(GFU_BT_NONE, "None")
    MD_VALUE(GFU_BT_OPAQUE, "Opaque")
    MD_VALUE(GFU_BT_TRANSLUCENT, "Translucent")
    MD_VALUE(GFU_BT_SHADE, "Shade")
    MD_VALUE(GFU_BT_ADD, "Add")
    MD_VALUE(GFU_BT_ADDALPHA, "Add alpha")
    MD_VALUE(GFU_BT_MULTIPLY, "Multiply")
    MD_VALUE(GFU_BT_INVMULTIPLY, "Inverse multiply")
    MD_VALUE(GFU_BT_PREMULALPHA, "Premultiplied alpha")
  MD_END_ENUM()

  MD_CLASS(CShaderArgumentValue, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(CShaderArgValBOOL, CShaderArgumentValue, 1)
    MD_MEMBER(BOOL, value, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CShaderArgValFLOAT, CShaderArgumentValue, 1)
    MD_MEMBER(FLOAT, value, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CShaderArgValSLONG, CShaderArgumentValue, 1)
    MD_MEMBER(SLONG, value, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CShaderArgValVector3f, CShaderArgumentValue, 1)
    MD_MEMBER(Vector3f, value, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CShaderArgValMatrix44f, CShaderArgumentValue, 1)
    MD_MEMBER(Matrix44f, value, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CShaderArgValCOLOR, CShaderArgumentValue, 1)
    MD_MEMBER(COLOR, value, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CShaderArgValUVMap, CShaderArgumentValue, 1)
    MD_MEMBER(IDENT, value, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CShaderArgValColorMap, CShaderArgumentValue, 1)
    MD_MEMBER(IDENT, value, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CShaderArgValTexture, CShaderArgumentValue, 1)
    MD_MEMBER(Ptr<CResource>, value, 1, SMF_NEW | SMF_NONE | SMF_BROWSE | SMF_SHOWOWNERNAME)
  MD_END_CLASS()
  MD_CLASS(CShaderArgValDepthCmp, CShaderArgumentValue, 1)
    MD_MEMBER(GfxComp, value, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CShaderArgValBlendType, CShaderArgumentValue, 1)
    MD_MEMBER(GfuBlendType, value, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CShaderArgValGradient, CShaderArgumentValue, 1)
    MD_MEMBER(CGradient, value, 1, SMF_SHOWOWNERNAME)
  MD_END_CLASS()
}
