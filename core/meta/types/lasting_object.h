#pragma once
// Registries that static initialisers fill are built on their first use, so
// that link order never matters, and never destroyed, so that lookups made
// while the process ends still find them.

#include <new>

// The one object of the type T, default-constructed on the first call.
template <class T> T &mdLastingObject(void) {
  alignas(T) static unsigned char aubStorage[sizeof(T)];
  static T *pt = ::new (aubStorage) T();
  return *pt;
}
