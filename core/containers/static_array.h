#pragma once
// CStaticArray<T>: a count and the elements, sized explicitly. Storage is an
// array block of the memory manager charged to the element type's data type.
// Elements of a class type are constructed when the storage is allocated and
// destroyed before it is freed; when they have a destructor, the array also
// keeps their count in front of them, in a header of its own.

#include "core/containers/element_type.h"
#include "core/memory/memory.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace QuorvelEngine {
template <class T> constexpr bool ArrayKeepsCount = !std::is_trivially_destructible_v<T>;

template <class T> T *ArrayAllocate(INDEX ct) {
  constexpr size_t sizeHeader = ArrayKeepsCount<T> ? MEM_ARRAY_HEADER : 0;
  UBYTE *pub =
      static_cast<UBYTE *>(memAllocateArray(sizeof(T) * size_t(ct) + sizeHeader, ct, ContainerElementType<T>::Get()));
  T *pElements = reinterpret_cast<T *>(pub + sizeHeader);
  if constexpr (ArrayKeepsCount<T>) memArrayWord(pElements) = ULONG(ct);
  for (INDEX i = 0; i < ct; i++) ::new (pElements + i) T;
  return pElements;
}

template <class T> void ArrayFree(T *pElements, INDEX ct) {
  memAccountFreeArray(pElements, ContainerElementType<T>::Get());
  if constexpr (ArrayKeepsCount<T>) {
    for (INDEX i = 0; i < ct; i++) pElements[i].~T();
    memFreeArray(reinterpret_cast<UBYTE *>(pElements) - MEM_ARRAY_HEADER);
  } else {
    memFreeArray(pElements);
  }
}
}  // namespace QuorvelEngine

template <class T> class CStaticArray {
public:
  INDEX sa_ctCount = 0;
  T *sa_pArray = nullptr;

  CStaticArray(void) = default;
  CStaticArray(const CStaticArray &sa) { CopyFrom(sa); }
  CStaticArray(CStaticArray &&sa) noexcept { Swap(sa); }
  ~CStaticArray(void) { Clear(); }
  CStaticArray &operator=(const CStaticArray &sa) {
    if (this != &sa) CopyFrom(sa);
    return *this;
  }
  CStaticArray &operator=(CStaticArray &&sa) noexcept {
    Swap(sa);
    return *this;
  }

  // Allocates ct constructed elements; 0 leaves the array empty. Used on an
  // empty array.
  void New(INDEX ct) {
    if (ct <= 0) return;
    sa_pArray = QuorvelEngine::ArrayAllocate<T>(ct);
    sa_ctCount = ct;
  }
  // Destroys and frees the elements.
  void Clear(void) {
    if (sa_ctCount == 0) return;
    QuorvelEngine::ArrayFree(sa_pArray, sa_ctCount);
    sa_ctCount = 0;
    sa_pArray = nullptr;
  }
  // Keeps the first min(old, new) elements; new ones are default constructed.
  void Resize(INDEX ct) {
    if (ct == sa_ctCount) return;
    if (sa_ctCount == 0) return New(ct);
    if (ct <= 0) return Clear();
    T *pNew = QuorvelEngine::ArrayAllocate<T>(ct);
    const INDEX ctKeep = ct < sa_ctCount ? ct : sa_ctCount;
    if constexpr (std::is_trivially_copyable_v<T>) {
      std::memcpy(static_cast<void *>(pNew), sa_pArray, sizeof(T) * size_t(ctKeep));
    } else {
      for (INDEX i = 0; i < ctKeep; i++) pNew[i] = std::move(sa_pArray[i]);
    }
    QuorvelEngine::ArrayFree(sa_pArray, sa_ctCount);
    sa_pArray = pNew;
    sa_ctCount = ct;
  }
  // Clears, then copies every element of the other array.
  void CopyFrom(const CStaticArray &sa) {
    if (this == &sa) return;
    Clear();
    New(sa.sa_ctCount);
    for (INDEX i = 0; i < sa.sa_ctCount; i++) sa_pArray[i] = sa.sa_pArray[i];
  }
  void Swap(CStaticArray &sa) noexcept {
    std::swap(sa_ctCount, sa.sa_ctCount);
    std::swap(sa_pArray, sa.sa_pArray);
  }

  INDEX Count(void) const { return sa_ctCount; }
  T &operator[](INDEX i) { return sa_pArray[i]; }
  const T &operator[](INDEX i) const { return sa_pArray[i]; }
};
