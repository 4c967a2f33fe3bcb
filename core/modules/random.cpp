#include "core/modules/random.h"

#include "os/os_time.h"

#include <atomic>

namespace {

constexpr ULONG RND_MULTIPLIER = 1220703125u;  // 5^13

// Relaxed atomics: unsynchronised like plain words, but never a torn value.
std::atomic<ULONG> rnd_ulA{RND_INITIAL_A};
std::atomic<ULONG> rnd_ulB{RND_INITIAL_B};

FLOAT rnd_aafTable[RND_TABLE_SIZE][3] = {};

}  // namespace

ULONG rndStepState(ULONG &ulA, ULONG &ulB) {
  ulA = ulA * RND_MULTIPLIER;
  // The new top bit is bit 0 XOR bit 3 of B: a shift register with feedback.
  ulB = (((ulB ^ (ulB << 3)) & 8u) << 28) | (ulB >> 1);
  return ulA ^ ulB;
}

FLOAT rndToFloat(ULONG ulOutput) {
  // Exact in double, so the conversion to FLOAT is the only rounding.
  return FLOAT(DOUBLE(ulOutput) * (1.0 / 4294967296.0));
}

void rndGetState(ULONG &ulA, ULONG &ulB) {
  ulA = rnd_ulA.load(std::memory_order_relaxed);
  ulB = rnd_ulB.load(std::memory_order_relaxed);
}

void rndSetState(ULONG ulA, ULONG ulB) {
  rnd_ulA.store(ulA, std::memory_order_relaxed);
  rnd_ulB.store(ulB, std::memory_order_relaxed);
}

ULONG rndGetRandom(void) {
  ULONG ulA, ulB;
  rndGetState(ulA, ulB);
  const ULONG ulOutput = rndStepState(ulA, ulB);
  rndSetState(ulA, ulB);
  return ulOutput;
}

FLOAT rndGetRandomFloat(void) { return rndToFloat(rndGetRandom()); }

void rndSeed(ULONG ulSeed) { rndSetState(ulSeed * RND_MULTIPLIER, ulSeed ^ RND_INITIAL_B); }

void rndSeedFromTimeStampCounter(void) { rndSeed(ULONG(osReadTimeStampCounter())); }

void rndFillTable(void) {
  for (INDEX i = 0; i < RND_TABLE_SIZE; i++) {
    rnd_aafTable[i][2] = rndGetRandomFloat();
    rnd_aafTable[i][1] = rndGetRandomFloat();
    rnd_aafTable[i][0] = rndGetRandomFloat();
  }
}

FLOAT rndGetTableValue(INDEX iIndex) { return rnd_aafTable[ULONG(iIndex) & ULONG(RND_TABLE_SIZE - 1)][0]; }
