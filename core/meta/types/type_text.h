#pragma once
// Type names as declarations write them ("CDynamicContainer<CInstallAction>",
// "CResourceFile*", "Vector4f[9]", "CString&"), taken apart one level at a
// time. The same code runs at compile time, to check a declaration against
// its C++ type, and at run time, to declare the anonymous types a name needs.

#include <string_view>
#include <type_traits>

#include "core/containers/dynamic_container.h"
#include "core/containers/static_array.h"
#include "core/containers/static_stack_array.h"
#include "core/meta/types/data_type.h"
#include "core/handles/typed_handle.h"
#include "core/objects/ptr.h"

namespace QuorvelEngine {

constexpr INDEX MAX_TYPE_DIMENSIONS = 8;
constexpr INDEX MAX_TYPE_DEPTH = 8;

// One level of a type name: a named type (kind DTT_NONE), or an anonymous kind
// with the text of its element and, for a fixed array, its dimensions.
struct TypeTextNode {
  SLONG ttn_slKind = DTT_NONE;
  std::string_view ttn_svText;     // the level's text, trimmed
  std::string_view ttn_svElement;  // the element's text, for anonymous kinds
  INDEX ttn_ctDimensions = 0;
  SLONG ttn_aslDimensions[MAX_TYPE_DIMENSIONS] = {};
  bool ttn_bValid = true;
};

constexpr std::string_view TrimTypeText(std::string_view sv) {
  while (!sv.empty() && sv.front() == ' ') sv.remove_prefix(1);
  while (!sv.empty() && sv.back() == ' ') sv.remove_suffix(1);
  // A constant argument is declared as its type.
  while (sv.starts_with("const ")) {
    sv.remove_prefix(6);
    while (!sv.empty() && sv.front() == ' ') sv.remove_prefix(1);
  }
  return sv;
}

struct TypeTemplateName {
  const char *ttn_strName;
  SLONG ttn_slKind;
};
inline constexpr TypeTemplateName tt_attnTemplates[] = {
    {"CStaticArray", DTT_STATICARRAY},
    {"CStaticStackArray", DTT_STATICSTACKARRAY},
    {"CDynamicContainer", DTT_DYNAMICCONTAINER},
    {"Ptr", DTT_SMARTPOINTER},
    {"Handle", DTT_HANDLE},
};

// Trailing "[n]" groups of a fixed array, in order.
constexpr void SplitDimensions(TypeTextNode &ttn) {
  std::string_view sv = ttn.ttn_svText;
  SLONG aslReversed[MAX_TYPE_DIMENSIONS] = {};
  INDEX ct = 0;
  while (!sv.empty() && sv.back() == ']') {
    const size_t iOpen = sv.rfind('[');
    if (iOpen == std::string_view::npos || ct == MAX_TYPE_DIMENSIONS) {
      ttn.ttn_bValid = false;
      return;
    }
    SLONG slDimension = 0;
    const std::string_view svDigits = TrimTypeText(sv.substr(iOpen + 1, sv.size() - iOpen - 2));
    if (svDigits.empty() || svDigits.size() > 9) ttn.ttn_bValid = false;
    for (char ch : svDigits) {
      if (ch < '0' || ch > '9') ttn.ttn_bValid = false;
      slDimension = slDimension * 10 + (ch - '0');
    }
    if (!ttn.ttn_bValid) return;
    aslReversed[ct++] = slDimension;
    sv = TrimTypeText(sv.substr(0, iOpen));
  }
  ttn.ttn_slKind = DTT_ARRAY;
  ttn.ttn_svElement = sv;
  ttn.ttn_ctDimensions = ct;
  for (INDEX i = 0; i < ct; i++) ttn.ttn_aslDimensions[i] = aslReversed[ct - 1 - i];
}

constexpr TypeTextNode SplitTypeText(std::string_view svText) {
  TypeTextNode ttn;
  const std::string_view sv = TrimTypeText(svText);
  ttn.ttn_svText = sv;
  if (sv.empty()) return ttn;
  if (sv.back() == '*' || sv.back() == '&') {
    ttn.ttn_slKind = sv.back() == '*' ? DTT_POINTER : DTT_REFERENCE;
    ttn.ttn_svElement = TrimTypeText(sv.substr(0, sv.size() - 1));
    return ttn;
  }
  if (sv.back() == ']') {
    SplitDimensions(ttn);
    return ttn;
  }
  const size_t iOpen = sv.find('<');
  if (sv.back() == '>' && iOpen != std::string_view::npos) {
    const std::string_view svTemplate = TrimTypeText(sv.substr(0, iOpen));
    for (const TypeTemplateName &ttnTemplate : tt_attnTemplates) {
      if (svTemplate == ttnTemplate.ttn_strName) {
        ttn.ttn_slKind = ttnTemplate.ttn_slKind;
        ttn.ttn_svElement = TrimTypeText(sv.substr(iOpen + 1, sv.size() - iOpen - 2));
        return ttn;
      }
    }
  }
  return ttn;
}

// How many anonymous types the name declares; -1 for a name that cannot be
// taken apart.
constexpr INDEX CountAnonymousTypes(std::string_view sv) {
  INDEX ct = 0;
  for (;;) {
    const TypeTextNode ttn = SplitTypeText(sv);
    if (!ttn.ttn_bValid || ttn.ttn_svText.empty()) return -1;
    if (ttn.ttn_slKind == DTT_NONE) return ct;
    if (++ct > MAX_TYPE_DEPTH) return -1;
    sv = ttn.ttn_svElement;
  }
}

// ---- the C++ side: the size of each anonymous level, outermost first

template <class T> struct MetaContainerElement { static constexpr bool bContainer = false; };
template <class E> struct MetaContainerElement<CStaticArray<E>> {
  static constexpr bool bContainer = true;
  typedef E Element;
};
template <class E> struct MetaContainerElement<CStaticStackArray<E>> {
  static constexpr bool bContainer = true;
  typedef E Element;
};
template <class E> struct MetaContainerElement<CDynamicContainer<E>> {
  static constexpr bool bContainer = true;
  typedef E Element;
};
template <class E> struct MetaContainerElement<Ptr<E>> {
  static constexpr bool bContainer = true;
  typedef E Element;
};
template <class E> struct MetaContainerElement<Handle<E>> {
  static constexpr bool bContainer = true;
  typedef E Element;
};

struct MetaSizes {
  SLONG ms_aslSizes[MAX_TYPE_DEPTH] = {};
  INDEX ms_ctSizes = 0;
};

template <class T> constexpr void AppendSizes(MetaSizes &ms) {
  if (ms.ms_ctSizes == MAX_TYPE_DEPTH) return;
  if constexpr (std::is_reference_v<T>) {
    // A reference has the size of what it refers to.
    typedef std::remove_cvref_t<T> R;
    ms.ms_aslSizes[ms.ms_ctSizes++] = SLONG(sizeof(R));
    AppendSizes<R>(ms);
  } else if constexpr (std::is_pointer_v<T>) {
    ms.ms_aslSizes[ms.ms_ctSizes++] = SLONG(sizeof(T));
    AppendSizes<std::remove_cv_t<std::remove_pointer_t<T>>>(ms);
  } else if constexpr (std::is_array_v<T>) {
    ms.ms_aslSizes[ms.ms_ctSizes++] = SLONG(sizeof(T));
    AppendSizes<std::remove_cv_t<std::remove_all_extents_t<T>>>(ms);
  } else if constexpr (MetaContainerElement<std::remove_cv_t<T>>::bContainer) {
    ms.ms_aslSizes[ms.ms_ctSizes++] = SLONG(sizeof(T));
    AppendSizes<typename MetaContainerElement<std::remove_cv_t<T>>::Element>(ms);
  }
}

template <class T> constexpr MetaSizes SizesOf(void) {
  MetaSizes ms;
  AppendSizes<T>(ms);
  return ms;
}

}  // namespace QuorvelEngine
