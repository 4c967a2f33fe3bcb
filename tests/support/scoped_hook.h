#pragma once
// Replaces a hook (a plain or atomic function pointer) for the life of the
// object and puts back what it held before, so a test that fakes a hook
// leaves the program's wiring as it found it.
//
//   CScopedHook shRun(vm_pfRun, &FakeRun);
//   CScopedHook shBox(os_pfMessageBoxHook, [](const char *, const char *) {});

#include <atomic>
#include <type_traits>

template <class T> class CScopedHook {
public:
  CScopedHook(T &hook, std::type_identity_t<T> pfValue) : sh_phook(&hook), sh_pfSaved(hook) { hook = pfValue; }
  ~CScopedHook(void) { *sh_phook = sh_pfSaved; }
  CScopedHook(const CScopedHook &) = delete;
  CScopedHook &operator=(const CScopedHook &) = delete;

private:
  T *sh_phook;
  T sh_pfSaved;
};

template <class T> class CScopedHook<std::atomic<T>> {
public:
  CScopedHook(std::atomic<T> &hook, std::type_identity_t<T> pfValue)
      : sh_phook(&hook), sh_pfSaved(hook.exchange(pfValue)) {}
  ~CScopedHook(void) { sh_phook->store(sh_pfSaved); }
  CScopedHook(const CScopedHook &) = delete;
  CScopedHook &operator=(const CScopedHook &) = delete;

private:
  std::atomic<T> *sh_phook;
  T sh_pfSaved;
};

template <class T, class V> CScopedHook(T &, V) -> CScopedHook<T>;
