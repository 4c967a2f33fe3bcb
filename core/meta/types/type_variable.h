#pragma once
// Every type that the metadata knows has one variable that receives its record
// when the type is registered. The type getter of a C++ type reads it: null
// until the declaration of the type has been read.

#include <type_traits>
#include <typeinfo>

#include "core/meta/types/declared_type_notes.h"

class CDataType;

template <class T> inline CDataType *md_pdtTypeOf = nullptr;

template <class T> inline CDataType *mdGetType(void) { return md_pdtTypeOf<std::remove_cv_t<T>>; }

namespace QuorvelEngine {
// The note of a class declared with MD_DECLARE_TYPE: made wherever the
// class's own mdGetDataType is compiled, which names it.
template <class T>
inline const CDeclaredTypeNote md_dtnDeclared{&md_pdtTypeOf<T>, typeid(T), T::mdDeclaredIn()};
}  // namespace QuorvelEngine

// In the body of every class derived from CObject that is declared to the
// metadata: its objects name their own class's data type. A class that leaves
// it out answers with its base's type, which linking reports. The class also
// notes itself (declared_type_notes.h).
#define MD_DECLARE_TYPE()                                                  \
  static const char *mdDeclaredIn(void) { return __FILE__; }              \
  CDataType *mdGetDataType(void) const override {                         \
    using MdSelf = std::remove_cvref_t<decltype(*this)>;                   \
    static_cast<void>(&::QuorvelEngine::md_dtnDeclared<MdSelf>);           \
    return md_pdtTypeOf<MdSelf>;                                           \
  }
