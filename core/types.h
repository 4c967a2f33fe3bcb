#pragma once
// The basic types of every interface of the system.

#include <cstddef>
#include <cstdint>

typedef int32_t SLONG;   // 32-bit signed
typedef uint32_t ULONG;  // 32-bit unsigned
typedef int16_t SWORD;   // 16-bit signed
typedef uint16_t UWORD;  // 16-bit unsigned
typedef int8_t SBYTE;    // 8-bit signed
typedef uint8_t UBYTE;   // 8-bit unsigned
typedef char CHAR;       // 8-bit text unit (UTF-8)
typedef int64_t SQUAD;   // 64-bit signed
typedef uint64_t UQUAD;  // 64-bit unsigned
typedef float FLOAT;     // 32-bit IEEE
typedef double DOUBLE;   // 64-bit IEEE
typedef int32_t BOOL;    // 32-bit, 0 or 1
typedef int32_t INDEX;   // counts and indices
typedef int32_t PIX;     // pixel coordinate

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

static_assert(sizeof(SLONG) == 4 && sizeof(ULONG) == 4);
static_assert(sizeof(SWORD) == 2 && sizeof(UWORD) == 2);
static_assert(sizeof(SQUAD) == 8 && sizeof(UQUAD) == 8);
static_assert(sizeof(FLOAT) == 4 && sizeof(DOUBLE) == 8);
static_assert(sizeof(BOOL) == 4 && sizeof(PIX) == 4 && sizeof(INDEX) == 4);

// Number of elements of a fixed array.
template <typename T, size_t N> constexpr INDEX ARRAYCOUNT(const T (&)[N]) { return INDEX(N); }
