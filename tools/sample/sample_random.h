#pragma once
// The sample tool's source of chance: a small xorshift generator, so that a
// seed gives the same bytes on every machine and compiler.

#include <cstdint>

class CSampleRandom {
public:
  explicit CSampleRandom(uint32_t ulSeed) : sr_ulState(ulSeed != 0 ? ulSeed : 0x2545F491u) {}
  uint32_t Next(void) {
    sr_ulState ^= sr_ulState << 13;
    sr_ulState ^= sr_ulState >> 17;
    sr_ulState ^= sr_ulState << 5;
    return sr_ulState;
  }

private:
  uint32_t sr_ulState;
};
