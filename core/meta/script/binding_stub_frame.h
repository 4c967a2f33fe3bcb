#pragma once
// Binding stubs made from a C++ function whose parameters and result are the
// registered types of a meta-function. The stub takes the arguments out of
// the native call frame on the machine's stack, calls the function and, when
// it has a result, writes it into the result slot and lowers the top by the
// object slot so that the result ends on top. The caller removes the
// arguments.
//
// How a type lies in the frame:
// - plain values (numbers, handles, identifiers, vectors, quaternions): their
//   bytes, unaligned;
// - references: one slot holding the address of the caller's value;
// - pointers: one slot;
// - a CString by value: the string cell itself; the stub passes a copy on and
//   assigns a string result into the result cell (constructing it when the
//   caller left it unconstructed);
// - other objects (CVariant) by value: one object cell; the stub passes a
//   copy on, and assigns an object result into the slot's object.

#include <type_traits>
#include <utility>

#include "core/meta/script/script_stack.h"
#include "core/strings/string.h"

namespace QuorvelEngine {

template <class T> struct StubValue {
  static constexpr bool bObject = !std::is_trivially_copyable_v<T>;
  static constexpr INDEX ctBytes = bObject ? VM_SLOT_SIZE : INDEX(sizeof(T));

  static T Read(INDEX iOffset) {
    if constexpr (bObject) {
      return T(vmObjectAt<T>(iOffset));
    } else {
      return vmGetAt<T>(iOffset);
    }
  }
  static void Write(INDEX iOffset, const T &t) {
    if constexpr (bObject) {
      vmObjectAt<T>(iOffset) = t;
    } else {
      vmSetAt(iOffset, t);
    }
  }
};

template <> struct StubValue<CString> {
  static constexpr INDEX ctBytes = VM_SLOT_SIZE;
  static CString Read(INDEX iOffset) { return CString(vmGetStringCellText(_vm_aubStack + iOffset)); }
  static void Write(INDEX iOffset, const CString &str) { vmAssignStringCell(_vm_aubStack + iOffset, str.Text()); }
};

template <class T> struct StubValue<T &> {
  static constexpr INDEX ctBytes = VM_SLOT_SIZE;
  static T &Read(INDEX iOffset) { return vmObjectAt<T>(iOffset); }
};

// Bytes of the result slot; none for void.
template <class R> constexpr INDEX StubResultBytes(void) {
  if constexpr (std::is_void_v<R>) {
    return 0;
  } else {
    return StubValue<R>::ctBytes;
  }
}

// Offset below the result slot where argument i starts.
template <class... Args> constexpr INDEX StubArgumentDepth(size_t i) {
  constexpr INDEX actBytes[] = {StubValue<Args>::ctBytes..., 0};
  INDEX ctDepth = 0;
  for (size_t j = 0; j <= i; j++) ctDepth += actBytes[j];
  return ctDepth;
}

template <auto pfFunction> struct Stub;

template <class R, class... Args, R (*pfFunction)(Args...)> struct Stub<pfFunction> {
  static constexpr INDEX ctResultBytes = StubResultBytes<R>();
  static constexpr INDEX ctFrameBytes = VM_SLOT_SIZE + ctResultBytes + StubArgumentDepth<Args...>(sizeof...(Args));

  template <size_t... ai> static R CallWith([[maybe_unused]] INDEX iResult, std::index_sequence<ai...>) {
    return pfFunction(StubValue<Args>::Read(iResult - StubArgumentDepth<Args...>(ai))...);
  }

  static void Call(void) {
    vmCheckDepth(ctFrameBytes);
    const INDEX iTop = _vm_slSP;
    const INDEX iResult = iTop - VM_SLOT_SIZE - ctResultBytes;
    if constexpr (std::is_void_v<R>) {
      CallWith(iResult, std::index_sequence_for<Args...>{});
    } else {
      StubValue<R>::Write(iResult, CallWith(iResult, std::index_sequence_for<Args...>{}));
      _vm_slSP = iTop - VM_SLOT_SIZE;
    }
  }
};

}  // namespace QuorvelEngine

// The binding stub of a function.
template <auto pfFunction> constexpr void (*stbStub)(void) = &::QuorvelEngine::Stub<pfFunction>::Call;
