#pragma once
// The shared random generator: one pair of 32-bit state words that the whole
// program steps, seeded once at the core's start, and a table of random
// vectors filled from it right after.
//
// The state is shared without a lock: callers that draw from several threads
// get interleaved sequences (each word is read and written whole).

#include "core/types.h"

// The state a new process starts with.
constexpr ULONG RND_INITIAL_A = 0x87654321u;
constexpr ULONG RND_INITIAL_B = 0x12345678u;
// Entries of the random table.
constexpr INDEX RND_TABLE_SIZE = 1024;

// One step of the generator on any state pair; returns A XOR B of the new state.
ULONG rndStepState(ULONG &ulA, ULONG &ulB);
// The output as a floating value in [0, 1]: the number times 2^-32, rounded
// once to single precision.
FLOAT rndToFloat(ULONG ulOutput);

// The shared state.
void rndGetState(ULONG &ulA, ULONG &ulB);
void rndSetState(ULONG ulA, ULONG ulB);
// One step of the shared state.
ULONG rndGetRandom(void);
FLOAT rndGetRandomFloat(void);

// Seeds the shared state from a 32-bit value, as the core's start does with
// the low half of the time-stamp counter.
void rndSeed(ULONG ulSeed);
void rndSeedFromTimeStampCounter(void);

// Fills the table from the shared state: three steps per entry, the first
// going to its third component, the last to its first.
void rndFillTable(void);
// The first component of the entry at the index modulo the table size (the
// index's low bits, so negative indices wrap too).
FLOAT rndGetTableValue(INDEX iIndex);
