#pragma once
// Tests of the engine heap's own bins and thread caches have nothing to look
// at in a build whose heap takes its blocks from the C runtime (the CMake
// option QUORVEL_SYSTEM_HEAP, for the leak checker): they skip there.

#include <gtest/gtest.h>

#include "core/memory/heap_system.h"

#define SKIP_ON_SYSTEM_HEAP()                                                  \
  if (heapIsOnSystemAllocator()) GTEST_SKIP() << "the heap's blocks come from the C runtime"
