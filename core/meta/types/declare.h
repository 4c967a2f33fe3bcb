#pragma once
// Declaring types, console variables and meta-functions to the metadata.
// docs/declaring-types.md shows a complete example. In short:
//
//   class CInstallAction : public CObject {
//   public:
//     MD_DECLARE_TYPE()           // in every class derived from CObject
//     CString ia_strTarget;
//     INDEX ia_iState;
//   };
//
//   MD_DECLARATIONS(Installer) {  // one block, read when "Installer" registers
//     MD_CLASS(CInstallAction, CObject, 2)
//       MD_MEMBER(CString, ia_strTarget, 1, 0)
//       MD_MEMBER(INDEX, ia_iState, 2, SMF_EDIT, "State")
//     MD_END_CLASS()
//     MD_VARIABLE(BOOL, ins_bDryRun, MGF_COMPLETION, "dryrun")
//   }
//
// Types are written as the class writes them; the text is the type's name in
// the metadata (so write BOOL, INDEX or PIX, not SLONG, where the class does)
// and it must match the C++ type, which the macros check. Containers, Ptr,
// pointers, references and fixed arrays are spelled out
// ("CDynamicContainer<CInstallAction>", not a typedef of it). Sizes and
// offsets come from sizeof and offsetof.

#include <cstddef>
#include <type_traits>

#include "core/meta/types/data_type.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declaration_writer.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_glue.h"

// The code of a meta-function's binding stub: takes its arguments from the
// script machine's stack and writes its result there.
typedef void (*MetaStub)(void);

namespace QuorvelEngine {
// Flags that the C++ class itself decides.
template <class T> constexpr ULONG ClassTypeFlags(void) { return std::is_abstract_v<T> ? ULONG(DTF_ABSTRACT) : 0; }

// A class derived from CObject must name its own type.
template <class T> constexpr bool DeclaresOwnType(void) {
  if constexpr (std::is_base_of_v<CObject, T>) {
    return std::is_same_v<decltype(&T::mdGetDataType), CDataType *(T::*)(void) const>;
  } else {
    return true;
  }
}

template <class T> struct ClassOperations {
  MetaFunctionEntry co_amfe[5];
  INDEX co_ct;
  ClassOperations(void) : co_ct(ClassGlue<T>(co_amfe)) {}
};
}  // namespace QuorvelEngine

#define MD_PASTE_(a, b) a##b
#define MD_PASTE(a, b) MD_PASTE_(a, b)

// offsetof also for classes with virtual functions, which this compiler lays
// out predictably.
// clang-format off
#define MD_OFFSETOF(cls, member)                                                         \
  ([]() {                                                                                \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") \
    constexpr SLONG slOffset = SLONG(offsetof(cls, member));                             \
    _Pragma("GCC diagnostic pop") return slOffset;                                       \
  }())
// clang-format on

// The type written as text must be the C++ type and must declare as many
// anonymous types as the C++ type has levels.
#define MD_CHECK_TYPE_TEXT(type)                                                                            \
  static_assert(::QuorvelEngine::CountAnonymousTypes(#type) == ::QuorvelEngine::SizesOf<type>().ms_ctSizes, \
                "spell out containers, pointers and arrays in the type: " #type);

// ---- blocks

// Opens a block of the module's declarations: the statements that follow, in
// braces, declare its types and globals. The hidden names take a number
// unique in the translation unit, not the line: two files compiled in one
// unit may open blocks on the same line.
#define MD_DECLARATIONS(module) MD_DECLARATIONS_AT(module, __LINE__, __COUNTER__)
#define MD_DECLARATIONS_AT(module, line, unique)                                                                \
  static void MD_PASTE(mdDeclare_, unique)(::QuorvelEngine::CDeclarationWriter & md_dw);                        \
  static CDeclarationBlock MD_PASTE(md_dbBlock_, unique)(#module, __FILE__, line, &MD_PASTE(mdDeclare_, unique)); \
  static void MD_PASTE(mdDeclare_, unique)(::QuorvelEngine::CDeclarationWriter & md_dw)

// ---- classes

// A class with a base class; the version is the class's format number.
#define MD_CLASS(cls, base, version)                                                  \
  {                                                                                   \
    static_assert(std::is_base_of_v<base, cls>, #cls " does not derive from " #base); \
    MD_CLASS_BEGIN_(cls, #base, version)
// A class without base.
#define MD_STRUCT(cls, version) \
  {                             \
    MD_CLASS_BEGIN_(cls, "", version)
#define MD_CLASS_BEGIN_(cls, strBase, version)                                                                        \
  static_assert(::QuorvelEngine::DeclaresOwnType<cls>(), #cls " needs MD_DECLARE_TYPE()");                            \
  using MdClass [[maybe_unused]] = cls;                                                                               \
  const ::QuorvelEngine::ClassOperations<cls> md_co;                                                                  \
  ::QuorvelEngine::CClassDeclaration md_cd(md_dw, #cls, strBase, version, SLONG(sizeof(cls)),                         \
                                           ::QuorvelEngine::ClassTypeFlags<cls>(), &md_pdtTypeOf<cls>, md_co.co_amfe, \
                                           md_co.co_ct);

// A member: its type as the class writes it, its name, its identifier (a
// number unique in the class and kept across versions), its SMF_ flags and
// optionally a caption.
#define MD_MEMBER(type, name, id, flags, ...)                                                            \
  static_assert(std::is_same_v<decltype(MdClass::name), type>, "the type of " #name " is not " #type);   \
  MD_CHECK_TYPE_TEXT(type)                                                                               \
  md_cd.Member(#type, ::QuorvelEngine::SizesOf<type>(), #name, #id, MD_OFFSETOF(MdClass, name), (flags), \
               "" __VA_ARGS__);

#define MD_CAPTION(text) md_cd.Caption(text);
#define MD_FORMER_NAME(text) md_cd.FormerName(text);
#define MD_HINT(key, value) md_cd.Hint(key, value);
// Qualifiers such as DTF_SCRIPTED; abstract classes are marked by themselves.
#define MD_TYPE_FLAGS(flags) md_cd.Flags(flags);
// A further operation of the class: MD_OPERATION(MDF_DESCRIBE, &DescribeAction).
#define MD_OPERATION(flag, code) md_cd.Operation(mdOperation<flag>(code));

// A member function of the class, with its arguments (MD_ARG) in source order.
#define MD_METHOD(ret, name)                                                                                          \
  {                                                                                                                   \
    MD_CHECK_TYPE_TEXT(ret)                                                                                           \
    static CDataType *md_pdtSignature = nullptr;                                                                      \
    ::QuorvelEngine::CFunctionDeclaration md_fd(md_dw, #name, md_cd.GetName(), #ret, ::QuorvelEngine::SizesOf<ret>(), \
                                                &md_pdtSignature);
#define MD_END_METHOD()              \
  md_cd.MemberFunction(md_fd.End()); \
  }

#define MD_END_CLASS() \
  md_cd.End();         \
  }

// ---- enumerations

// The flag-set marker is 1 when the values are bit flags.
#define MD_ENUM(enumeration, flagset)                                                                   \
  {                                                                                                     \
    ::QuorvelEngine::CEnumDeclaration md_ed(md_dw, #enumeration, SLONG(sizeof(enumeration)), (flagset), \
                                            &md_pdtTypeOf<enumeration>);
// A value by its enumerator, with a description.
#define MD_VALUE(value, description) md_ed.Value(SLONG(value), #value, description);
#define MD_END_ENUM() \
  md_ed.End();        \
  }

// ---- aliases

// A name for another type, as a typedef gives.
#define MD_ALIAS(alias, aliased)                                                                                 \
  {                                                                                                              \
    static_assert(std::is_same_v<alias, aliased>, #alias " is not " #aliased);                                   \
    MD_CHECK_TYPE_TEXT(aliased)                                                                                  \
    md_dw.Alias(#alias, SLONG(sizeof(alias)), md_dw.PrepareType(#aliased, ::QuorvelEngine::SizesOf<aliased>())); \
  }

// ---- globals

// A console variable: its type, the variable, its MGF_ flags and optionally
// an alias (a short name that configuration files may use).
#define MD_VARIABLE(type, variable, flags, ...)                                                                      \
  {                                                                                                                  \
    static_assert(std::is_same_v<decltype(variable), type>, "the type of " #variable " is not " #type);              \
    MD_CHECK_TYPE_TEXT(type)                                                                                         \
    md_dw.Global(#variable, "" __VA_ARGS__, &(variable), md_dw.PrepareType(#type, ::QuorvelEngine::SizesOf<type>()), \
                 (flags));                                                                                           \
  }

// A global under a name of its own at an address, such as a service record
// ("_svc_" and the service's name).
#define MD_GLOBAL(type, name, address, flags, ...)                                                            \
  {                                                                                                           \
    MD_CHECK_TYPE_TEXT(type)                                                                                  \
    md_dw.Global(name, "" __VA_ARGS__, (address), md_dw.PrepareType(#type, ::QuorvelEngine::SizesOf<type>()), \
                 (flags));                                                                                    \
  }

// A meta-function reached through its binding stub, with its arguments
// (MD_ARG) in source order, its MGF_ flags and optionally an alias.
#define MD_FUNCTION(ret, name, stub, flags, ...)                                                         \
  {                                                                                                      \
    MD_CHECK_TYPE_TEXT(ret)                                                                              \
    static CDataType *md_pdtSignature = nullptr;                                                         \
    const MetaStub md_pfStub = (stub);                                                                   \
    const ULONG md_ulGlobalFlags = (flags);                                                              \
    const char *const md_strAlias = "" __VA_ARGS__;                                                      \
    ::QuorvelEngine::CFunctionDeclaration md_fd(md_dw, #name, "", #ret, ::QuorvelEngine::SizesOf<ret>(), \
                                                &md_pdtSignature);
#define MD_END_FUNCTION()                                                                                \
  {                                                                                                      \
    const INDEX md_iSignature = md_fd.End();                                                             \
    md_dw.Global(md_fd.GetName(), md_strAlias, reinterpret_cast<const void *>(md_pfStub),                \
                 ::QuorvelEngine::TypeRefWords{MDR_BYINDEX, MetaWord(md_iSignature)}, md_ulGlobalFlags); \
  }                                                                                                      \
  }

// An argument of MD_METHOD or MD_FUNCTION.
#define MD_ARG(type, name) \
  MD_CHECK_TYPE_TEXT(type) \
  md_fd.Argument(#type, ::QuorvelEngine::SizesOf<type>(), #name);
