/*
 * Streams an MP3 file by leaving the decoding to the MP3 library. Loading a sound stores
 * placeholder values, then builds a feeder whose Open overwrites them with what the decoder
 * reports, and deletes that feeder. A feeder holds its own input and decoder handles, so each one
 * opens the file anew and reads at its own position. The library has to be loaded before a feeder
 * opens; a feeder that did not open fills its packets with silence.
 */
#include "engine/sound/mp3_sound.h"

#include <cstring>

#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"

namespace {
// Stands until the decoder has looked at the file.
constexpr SLONG MP3_PLACEHOLDER_FREQUENCY = 44100;
constexpr FLOAT MP3_PLACEHOLDER_LENGTH = 100.0f;
}  // namespace

void CMP3StreamingSound::Load(const CHAR *strFileName) {
  mp3LoadLibrary();
  if (!mp3IsLibraryLoaded()) return;
  CStream strm;
  strm.Open(strFileName, "r");
  const SLONG slSize = strm.GetSize();
  strm.Close();
  sm_slHeaderSize = 0;
  sm_slDataSize = slSize;
  bs_slDataSize = slSize;
  bs_iFrequency = MP3_PLACEHOLDER_FREQUENCY;
  bs_ctChannels = 2;
  bs_eFormat = SFX_PCM;
  sm_strFileName = strFileName;
  bs_tmLength = MP3_PLACEHOLDER_LENGTH;
  // Made only for what its Open writes into this sound. When Open fails, the placeholders stay.
  CSoundFeeder *psf = CreateFeeder();
  memDeleteObject(psf);
}

CSoundFeeder *CMP3StreamingSound::CreateFeeder(void) {
  CMP3SoundFeeder *pmsf = new (mdGetType<CMP3SoundFeeder>()) CMP3SoundFeeder;
  // The result is not checked: the caller gets a feeder even when opening failed, and has to
  // delete it.
  pmsf->Open(this);
  return pmsf;
}

CMP3SoundFeeder::~CMP3SoundFeeder() { Close(); }

void CMP3SoundFeeder::Close(void) {
  Mp3Close *pfClose = mp3Entry<Mp3Close>(MP3_CLOSE);
  if (pfClose != nullptr) {
    // The decoder was opened on the input handle, so it is closed first.
    if (msf_hDecoder != nullptr) pfClose(msf_hDecoder);
    if (msf_hInput != nullptr) pfClose(msf_hInput);
  }
  msf_hDecoder = nullptr;
  msf_hInput = nullptr;
}

BOOL CMP3SoundFeeder::Open(CStreamingSound *psm) {
  // Lets a feeder be opened again without leaking the handles of the last file.
  Close();
  sf_psmSound = nullptr;
  if (psm == nullptr || psm->sm_strFileName.Length() == 0 || psm->sm_slHeaderSize < 0 || psm->sm_slDataSize <= 0) {
    return FALSE;
  }
  if (!mp3IsLibraryLoaded()) return FALSE;
  sf_psmSound = psm;
  const CString strNative = filVirtualToNativePath(psm->sm_strFileName.Text());
  msf_hInput = mp3Entry<Mp3OpenInputFile>(MP3_OPENINPUTFILE)(strNative.Text());
  if (msf_hInput == nullptr) {
    sf_psmSound = nullptr;
    return FALSE;
  }
  SLONG slVersion = 0, slLayer = 0, slFrequency = 0, slStereo = 0, slBitRate = 0;
  if (!mp3Entry<Mp3GetMPXHeader>(MP3_GETMPXHEADER)(msf_hInput, &slVersion, &slLayer, &slFrequency, &slStereo,
                                                   &slBitRate)) {
    conWarning(strTranslate("ZODUMP3Decoder.UnsupportedFormat=MP3 file (%1) header is of unsupported format.\n"),
               psm->sm_strFileName);
    Close();
    sf_psmSound = nullptr;
    return FALSE;
  }
  msf_hDecoder = mp3Entry<Mp3OpenDecoder>(MP3_OPENDECODER)(msf_hInput);
  if (msf_hDecoder == nullptr) {
    Close();
    sf_psmSound = nullptr;
    return FALSE;
  }
  psm->bs_tmLength = FLOAT(mp3Entry<Mp3DecGetLen>(MP3_DECGETLEN)(msf_hDecoder));
  // These go into the shared sound, not the feeder, and only after the decoder has opened, so a
  // failed Open leaves the sound's values alone.
  psm->bs_iFrequency = slFrequency;
  psm->bs_ctChannels = slStereo ? 2 : 1;
  return TRUE;
}

// TRUE only for a packet filled wholly with sound. The rest of a short packet is zeroed, so old
// data is never played.
BOOL CMP3SoundFeeder::ReadPacket(void) {
  if (sf_pubPacket == nullptr) return FALSE;
  if (!mp3IsLibraryLoaded() || sf_psmSound == nullptr || msf_hDecoder == nullptr) {
    std::memset(sf_pubPacket, 0, size_t(sf_slPacketSize));
    return FALSE;
  }
  Mp3Read *pfRead = mp3Entry<Mp3Read>(MP3_READ);
  SLONG slDone = pfRead(msf_hDecoder, sf_pubPacket, sf_slPacketSize);
  // Joins the end to the start in one packet: with 3000 of 8192 bytes read, the other 5192 come
  // from the beginning. It rewinds once per packet, so a shorter file leaves silence behind it.
  if (slDone < sf_slPacketSize && sf_bLooping) {
    mp3Entry<Mp3DecSeekAbs>(MP3_DECSEEKABS)(msf_hDecoder, 0.0f);
    slDone += pfRead(msf_hDecoder, sf_pubPacket + slDone, sf_slPacketSize - slDone);
  }
  if (slDone >= sf_slPacketSize) return TRUE;
  std::memset(sf_pubPacket + slDone, 0, size_t(sf_slPacketSize - slDone));
  return FALSE;
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CMP3StreamingSound, CStreamingSound, 1)
  MD_END_CLASS()
  MD_CLASS(CMP3SoundFeeder, CStreamingSoundFeeder, 1)
  MD_END_CLASS()
}
