#pragma once
// What the arithmetic, logical, comparison and conversion opcodes compute,
// apart from how they reach their operands: the handlers of the opcode table
// and the run loop's own short path compute through the same functions, so
// the two cannot disagree on a result.

#include <type_traits>

#include "core/types.h"

namespace VMOps {
// ---- arithmetic: integer results wrap to the width of the type

template <class T> T Add(T a, T b) { return T(a + b); }
template <class T> T Sub(T a, T b) { return T(a - b); }
template <class T> T Mul(T a, T b) { return T(a * b); }
template <class T> T Div(T a, T b) { return T(a / b); }

// Integer division and modulo give 0 for a divisor of 0. The smallest
// value divided by -1 gives itself and a remainder of 0.
template <class T> T IntDiv(T a, T b) {
  if (b == 0) return 0;
  if constexpr (std::is_signed_v<T>) {
    if (b == -1) return T(0 - std::make_unsigned_t<T>(a));
  }
  return T(a / b);
}
template <class T> T IntMod(T a, T b) {
  if (b == 0) return 0;
  if constexpr (std::is_signed_v<T>) {
    if (b == -1) return 0;
  }
  return T(a % b);
}
// Unsigned multiplication keeps the low bits for both signs; done in 32
// bits at least, so that 16-bit products do not overflow an int.
template <class T> T IntMul(T a, T b) { return T(ULONG(a) * ULONG(b)); }
template <class T> T IntNeg(T a, T) { return T(0u - ULONG(a)); }
template <class T> T FloatNeg(T a, T) { return -a; }

// ---- logical and bit operations

template <class T> T LogAnd(T a, T b) { return T(a != 0 && b != 0); }
template <class T> T LogOr(T a, T b) { return T(a != 0 || b != 0); }
template <class T> T LogNot(T a, T) { return T(a == 0); }
template <class T> T BitAnd(T a, T b) { return T(a & b); }
template <class T> T BitOr(T a, T b) { return T(a | b); }
template <class T> T BitXor(T a, T b) { return T(a ^ b); }
template <class T> T BitNot(T a, T) { return T(~a); }
// Shifts count modulo 32; bits beyond the width are lost, right shifts fill
// with zeros.
template <class T> T Shl(T a, T b) { return T(ULONG(a) << (ULONG(b) & 31)); }
template <class T> T Shr(T a, T b) { return T(ULONG(a) >> (ULONG(b) & 31)); }

// ---- relations: a 32-bit BOOL, 1 or 0

template <class T> BOOL Eq(T a, T b) { return a == b; }
template <class T> BOOL Ne(T a, T b) { return a != b; }
template <class T> BOOL Gt(T a, T b) { return a > b; }
template <class T> BOOL Ge(T a, T b) { return a >= b; }
template <class T> BOOL Lt(T a, T b) { return a < b; }
template <class T> BOOL Le(T a, T b) { return a <= b; }

// ---- conversions

// Floating point to integer: toward zero into 64 bits, then the low bytes of
// the destination. NaN and values outside the 64-bit range give the
// processor's integer-indefinite value.
inline SQUAD FloatToQuad(DOUBLE d) {
  // Both ends are powers of two, exact in a double; NaN fails both tests.
  if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) return SQUAD(d);
  return SQUAD(0x8000000000000000ull);
}

template <class S, class D> D Convert(S s) {
  if constexpr (std::is_floating_point_v<S> && std::is_integral_v<D>) {
    return D(UQUAD(FloatToQuad(DOUBLE(s))));
  } else {
    return D(s);
  }
}
}  // namespace VMOps
