#pragma once
// RIFF wave files with 16-bit PCM or 4-bit ADPCM samples: the header, and the
// whole sample data that static sounds upload.

#include "engine/sound/sfx_library.h"

class CStream;

// Reads the header from the stream's current position up to the first sample
// byte; returns that position (the header size). Throws a CFileException
// named after the stream on a malformed header.
SLONG sndReadWaveHeader(CStream &strm, SLONG &slDataSize, SLONG &slFrequency, SLONG &ctChannels, SfxFormat &eFormat);

// The file's sample data in a block from memAllocateRaw, which the caller
// frees with memFreeRaw. Throws a CFileException when the header is malformed
// or the data is not all in the file; nothing is allocated then.
void *sndLoadWaveSamples(const CHAR *strFileName, SLONG &slDataSize, SLONG &slFrequency, SLONG &ctChannels,
                         SfxFormat &eFormat);
