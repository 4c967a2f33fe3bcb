#pragma once
// The CRC-32 that archive entries carry, continued over more bytes exactly as
// zlib's crc32() continues it. Long runs are folded with carry-less
// multiplication where the processor has it: every inflated byte is checked,
// and the table-driven form costs a tenth of the inflation itself.

#include "core/types.h"

#include <cstddef>

ULONG zipCRC32(ULONG ulCRC, const UBYTE *pub, size_t ct);
