#pragma once
// Keys pressed through a real X server as a keyboard presses them: they go
// to the window that has the input focus. The X and XTest libraries are
// opened by name, so the tests need neither at build time.

#include <dlfcn.h>

#include <string>
#include <vector>

class ServerKeyboard {
public:
  explicit ServerKeyboard(const std::string &strDisplay) {
    sk_pvX11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    sk_pvXtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (sk_pvX11 == nullptr || sk_pvXtst == nullptr) return;
    auto pfOpen = reinterpret_cast<void *(*)(const char *)>(dlsym(sk_pvX11, "XOpenDisplay"));
    sk_pfRoot = reinterpret_cast<unsigned long (*)(void *)>(dlsym(sk_pvX11, "XDefaultRootWindow"));
    sk_pfWarp = reinterpret_cast<int (*)(void *, unsigned long, unsigned long, int, int, unsigned, unsigned, int, int)>(
        dlsym(sk_pvX11, "XWarpPointer"));
    sk_pfKeycode = reinterpret_cast<unsigned char (*)(void *, unsigned long)>(dlsym(sk_pvX11, "XKeysymToKeycode"));
    sk_pfSync = reinterpret_cast<int (*)(void *, int)>(dlsym(sk_pvX11, "XSync"));
    sk_pfClose = reinterpret_cast<int (*)(void *)>(dlsym(sk_pvX11, "XCloseDisplay"));
    sk_pfFakeKey =
        reinterpret_cast<int (*)(void *, unsigned, int, unsigned long)>(dlsym(sk_pvXtst, "XTestFakeKeyEvent"));
    if (pfOpen == nullptr || sk_pfRoot == nullptr || sk_pfWarp == nullptr || sk_pfKeycode == nullptr ||
        sk_pfSync == nullptr || sk_pfClose == nullptr || sk_pfFakeKey == nullptr) {
      return;
    }
    sk_pvDisplay = pfOpen(strDisplay.c_str());
  }
  ~ServerKeyboard(void) {
    if (sk_pvDisplay != nullptr) sk_pfClose(sk_pvDisplay);
    if (sk_pvXtst != nullptr) dlclose(sk_pvXtst);
    if (sk_pvX11 != nullptr) dlclose(sk_pvX11);
  }
  ServerKeyboard(const ServerKeyboard &) = delete;
  ServerKeyboard &operator=(const ServerKeyboard &) = delete;

  bool IsOpen(void) const { return sk_pvDisplay != nullptr; }
  // Moves the pointer to a point of the screen.
  void MovePointer(int x, int y) {
    sk_pfWarp(sk_pvDisplay, 0, sk_pfRoot(sk_pvDisplay), 0, 0, 0, 0, x, y);
    sk_pfSync(sk_pvDisplay, 0);
  }
  // Presses and releases the key of the key symbol.
  void Press(unsigned long ulKeySym) {
    const unsigned uKey = sk_pfKeycode(sk_pvDisplay, ulKeySym);
    sk_pfFakeKey(sk_pvDisplay, uKey, 1, 0);
    sk_pfFakeKey(sk_pvDisplay, uKey, 0, 0);
    sk_pfSync(sk_pvDisplay, 0);
  }
  // Holds the modifiers' keys down while the last key is pressed and
  // released, as a hand types a chord ("Alt+B" is {Alt_L, b}).
  void PressChord(const std::vector<unsigned long> &aulKeySyms) {
    std::vector<unsigned> auKeys;
    for (const unsigned long ulKeySym : aulKeySyms) auKeys.push_back(sk_pfKeycode(sk_pvDisplay, ulKeySym));
    for (const unsigned uKey : auKeys) sk_pfFakeKey(sk_pvDisplay, uKey, 1, 0);
    for (size_t i = auKeys.size(); i-- > 0;) sk_pfFakeKey(sk_pvDisplay, auKeys[i], 0, 0);
    sk_pfSync(sk_pvDisplay, 0);
  }

private:
  void *sk_pvX11 = nullptr;
  void *sk_pvXtst = nullptr;
  void *sk_pvDisplay = nullptr;
  unsigned long (*sk_pfRoot)(void *) = nullptr;
  int (*sk_pfWarp)(void *, unsigned long, unsigned long, int, int, unsigned, unsigned, int, int) = nullptr;
  unsigned char (*sk_pfKeycode)(void *, unsigned long) = nullptr;
  int (*sk_pfSync)(void *, int) = nullptr;
  int (*sk_pfClose)(void *) = nullptr;
  int (*sk_pfFakeKey)(void *, unsigned, int, unsigned long) = nullptr;
};

