#include "engine/sound/wave_file.h"

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/format/translate.h"
#include "core/memory/memory.h"

using QuorvelEngine::CException;

namespace {
constexpr SLONG WAV_FORMAT_BLOCK = 16;
constexpr UWORD WAV_TAG_PCM = 1;
constexpr UWORD WAV_TAG_ADPCM = 105;

ULONG ReadULONG(CStream &strm) {
  UBYTE aub[4];
  strm.Read(aub, 4);
  return ULONG(aub[0]) | (ULONG(aub[1]) << 8) | (ULONG(aub[2]) << 16) | (ULONG(aub[3]) << 24);
}

UWORD WordAt(const UBYTE *pub) { return UWORD(pub[0] | (pub[1] << 8)); }
ULONG LongAt(const UBYTE *pub) { return ULONG(WordAt(pub)) | (ULONG(WordAt(pub + 2)) << 16); }

// A chunk body of that many bytes from the current position must end within
// the file: a size that points past its end is a damaged header. Sizes are
// counted wide, so that a pad byte cannot wrap a size round to nothing.
void CheckChunkFits(CStream &strm, SQUAD sqBytes) {
  const SQUAD sqLeft = SQUAD(strm.GetSize()) - strm.GetPos();
  if (sqBytes > sqLeft) {
    strm.Throw(strTranslate("ZODUSfxLibrary.ChunkExceedsFile=Wave chunk exceeds file size."));
  }
}

// Skips a chunk body within the file, never a seek into nothing.
void SkipBytes(CStream &strm, SQUAD sqBytes) {
  CheckChunkFits(strm, sqBytes);
  strm.MovePos(SLONG(sqBytes));
}
}  // namespace

SLONG sndReadWaveHeader(CStream &strm, SLONG &slDataSize, SLONG &slFrequency, SLONG &ctChannels, SfxFormat &eFormat) {
  strm.ExpectChunkID(CChunkID("RIFF"));
  // Every chunk lies inside the RIFF chunk, which lies inside the file.
  CheckChunkFits(strm, SQUAD(ReadULONG(strm)));
  strm.ExpectChunkID(CChunkID("WAVE"));
  strm.ExpectChunkID(CChunkID("fmt "));
  const ULONG ulFormatSize = ReadULONG(strm);
  // A shorter format chunk would take the next chunk's bytes for its own.
  if (ulFormatSize < ULONG(WAV_FORMAT_BLOCK)) {
    strm.Throw(strTranslate("ZODUSfxLibrary.ShortFormatChunk=Wave format chunk is too short."));
  }
  CheckChunkFits(strm, SQUAD(ulFormatSize));
  UBYTE aubFormat[WAV_FORMAT_BLOCK];
  strm.Read(aubFormat, WAV_FORMAT_BLOCK);

  const UWORD uwTag = WordAt(aubFormat);
  const UWORD uwChannels = WordAt(aubFormat + 2);
  const ULONG ulFrequency = LongAt(aubFormat + 4);
  const UWORD uwBits = WordAt(aubFormat + 14);
  if (uwTag != WAV_TAG_PCM && uwTag != WAV_TAG_ADPCM) {
    strm.Throw(strTranslate("ZODUSfxLibrary.UnsupportedWaveFormat=Unsupported wave format."));
  }
  if (uwChannels != 1 && uwChannels != 2) {
    strm.Throw(strTranslate("ZODUSfxLibrary.NoMonoNoStereo=Not in mono or stereo."));
  }
  if (uwBits != 16 && uwBits != 4) {
    strm.Throw(strTranslate("ZODUSfxLibrary.UnsupportedBitsNumber=Unsupported number of bits."));
  }
  if (ulFormatSize > ULONG(WAV_FORMAT_BLOCK)) SkipBytes(strm, SQUAD(ulFormatSize) - WAV_FORMAT_BLOCK);

  // Chunks are padded to an even size.
  for (CChunkID cid = strm.ReadChunkID(); cid != CChunkID("data"); cid = strm.ReadChunkID()) {
    const SQUAD sqChunkSize = SQUAD(ReadULONG(strm));
    SkipBytes(strm, sqChunkSize + (sqChunkSize & 1));
  }

  // The samples too lie within the file (a last odd byte may go unpadded).
  const ULONG ulDataSize = ReadULONG(strm);
  const SQUAD sqLeft = SQUAD(strm.GetSize()) - strm.GetPos();
  if (SQUAD(ulDataSize) > sqLeft) {
    strm.Throw(strTranslate("ZODUSfxLibrary.FileSizeExceeded=Samples data size exceeds file size."));
  }
  slDataSize = SLONG(ulDataSize);
  slFrequency = SLONG(ulFrequency);
  ctChannels = uwChannels;
  eFormat = uwTag == WAV_TAG_PCM ? SFX_PCM : SFX_ADPCM64;
  return strm.GetPos();
}

void *sndLoadWaveSamples(const CHAR *strFileName, SLONG &slDataSize, SLONG &slFrequency, SLONG &ctChannels,
                         SfxFormat &eFormat) {
  CStream strm;
  strm.Open(strFileName, "r");
  const SLONG slHeaderSize = sndReadWaveHeader(strm, slDataSize, slFrequency, ctChannels, eFormat);
  // A damaged header must not make us allocate what the file cannot fill.
  const SLONG slLeft = strm.GetSize() - slHeaderSize;
  if (slHeaderSize <= 0 || slDataSize < 0 || slDataSize > slLeft) {
    throw QuorvelEngine::CFileException(
        strTranslate("ZODUSfxLibrary.FileSizeExceeded=Samples data size exceeds file size."), strFileName);
  }
  void *pvSamples = memAllocateRaw(size_t(slDataSize > 0 ? slDataSize : 1));
  try {
    strm.Read(pvSamples, slDataSize);
  } catch (const CException &) {
    memFreeRaw(pvSamples);
    throw;
  }
  return pvSamples;
}
