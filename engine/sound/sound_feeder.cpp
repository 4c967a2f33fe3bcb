/*
 * Supplies library voices with sound data. A static feeder just creates a voice on the sound's
 * buffer. A streaming feeder must be opened first, then started, then updated until Update returns
 * FALSE: each Update asks the library for room, has ReadPacket fill the one shared packet buffer
 * and uploads it. sf_ctEnd carries the end of the data from one Update to the next, and errors
 * while reading count as the end.
 */
#include "engine/sound/sound_feeder.h"

#include <cstring>

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"

using QuorvelEngine::CException;

namespace {
// The library's voice bits for a feeder's voice: the feeder bit, and the
// voice bit for SCF_VOICE.
ULONG FeederVoiceFlags(ULONG ulFlags) { return (ulFlags & SCF_VOICE) ? SVF_FEEDER | SVF_VOICE : SVF_FEEDER; }
}  // namespace

// SCF_3D with SCF_VOICE on a mono sound gives the positional, feeder and voice bits; the same
// flags on a stereo sound give just feeder and voice.
ULONG sndStreamVoiceFlags(ULONG ulFlags, INDEX ctChannels) {
  const ULONG ulPositional = ((ulFlags & SCF_3D) && ctChannels == 1) ? SVF_POSITIONAL : 0;
  return ulPositional | FeederVoiceFlags(ulFlags);
}

INDEX CStaticSoundFeeder::Start(INDEX iVoice, ULONG ulFlags) {
  const SFXHANDLE hBuffer = ssf_pssSound != nullptr ? ssf_pssSound->ss_hBuffer : 0;
  // SCF_LOOPING and SCF_3D go to the library with their own SndFlags values, so renumbering that
  // enum would change what the library receives. A missing sound passes buffer 0.
  iVoice = sfxCreateVoice(hBuffer, FeederVoiceFlags(ulFlags) | (ulFlags & (SCF_LOOPING | SCF_3D)), iVoice);
  Update();
  return iVoice;
}

CStreamingSoundFeeder::~CStreamingSoundFeeder() {
  CloseInput();
  if (sf_pubPacket != nullptr) memFreeRaw(sf_pubPacket);
}

void CStreamingSoundFeeder::CloseInput(void) {
  if (sf_pstrmInput == nullptr) return;
  // The stream was built by placement new in memory from memAllocate, so it is destroyed by hand
  // and freed with memFree. The null pointer afterwards makes a repeated call harmless.
  sf_pstrmInput->~CStream();
  memFree(sf_pstrmInput);
  sf_pstrmInput = nullptr;
}

INDEX CStreamingSoundFeeder::Start(INDEX iVoice, ULONG ulFlags) {
  if (sf_psmSound == nullptr) return -1;
  sf_iVoice = sfxCreateStreamVoice(sf_psmSound->bs_iFrequency, sf_psmSound->bs_ctChannels,
                                   sndStreamVoiceFlags(ulFlags, sf_psmSound->bs_ctChannels), iVoice);
  sf_slPacketSize = sfxGetStreamPacketSize(sf_iVoice);
  // The end counter and the looping flag must be set before Update, which already reads the first
  // packets and uses both.
  sf_ctEnd = 0;
  sf_bLooping = (ulFlags & SCF_LOOPING) ? TRUE : FALSE;
  Update();
  return sf_iVoice;
}

BOOL CStreamingSoundFeeder::Update(void) {
  const SLONG slPacketSize = sfxGetStreamPacketSize(sf_iVoice);
  // The buffer follows the library's packet size and is kept while that size stays the same.
  if (sf_pubPacket == nullptr || slPacketSize != sf_slPacketSize) {
    if (sf_pubPacket != nullptr) memFreeRaw(sf_pubPacket);
    sf_pubPacket = nullptr;
    sf_slPacketSize = slPacketSize;
    if (slPacketSize > 0) sf_pubPacket = static_cast<UBYTE *>(memAllocateRaw(size_t(slPacketSize)));
  }
  if (!sfxUpdateStreamVoice(sf_iVoice)) return TRUE;

  const SLONG ctPackets = sfxGetStreamPacketCount(sf_iVoice);
  for (SLONG i = 0; i < ctPackets && sfxUpdateStreamVoice(sf_iVoice); i++) {
    // With 4 packets, sf_ctEnd goes from 1 to 4 over three silent packets, and the next pass
    // returns FALSE. The silence gives packets queued earlier time to play before the feeder
    // reports that it is done.
    if (sf_ctEnd == ctPackets) return FALSE;
    if (sf_ctEnd > 0) {
      std::memset(sf_pubPacket, 0, size_t(sf_slPacketSize));
      sf_ctEnd++;
    } else if (!ReadPacket()) {
      sf_ctEnd = 1;
      return TRUE;
    }
    sfxUploadStreamPacket(sf_iVoice, sf_pubPacket);
  }
  return TRUE;
}

BOOL CWAVSoundFeeder::Open(CStreamingSound *psm) {
  CloseInput();
  sf_psmSound = nullptr;
  // An empty name means that no load has completed. Refusing empty data also protects ReadPacket,
  // whose loop would never advance on a looping sound of zero bytes.
  if (psm == nullptr || psm->sm_strFileName.Length() == 0 || psm->sm_slHeaderSize < 0 || psm->sm_slDataSize <= 0) {
    return FALSE;
  }
  sf_psmSound = psm;
  try {
    // Stream buffers carry PCM only.
    if (psm->bs_eFormat != SFX_PCM) {
      throw QuorvelEngine::CFileException(strTranslate("ZODUSfxLibrary.UnsupportedWaveFormat=Unsupported wave format."),
                                          psm->sm_strFileName);
    }
    sf_pstrmInput = new (memAllocate(sizeof(CStream), nullptr)) CStream;
    sf_pstrmInput->Open(psm->sm_strFileName.Text(), "r");
    sf_pstrmInput->SetPos(psm->sm_slHeaderSize);
  } catch (const CException &ex) {
    conWarning("Cannot create WAV streaming feeder. (%1)\n", ex.GetMessage());
    // Undoes the partial set-up, so the sound and its stream are either both present or both
    // absent.
    CloseInput();
    sf_psmSound = nullptr;
    return FALSE;
  }
  return TRUE;
}

BOOL CWAVSoundFeeder::ReadPacket(void) {
  if (sf_pubPacket == nullptr) return FALSE;
  if (sf_psmSound == nullptr || sf_pstrmInput == nullptr) {
    std::memset(sf_pubPacket, 0, size_t(sf_slPacketSize));
    return FALSE;
  }
  // File position just past the samples, so anything that follows them in the file is not played.
  const SLONG slEnd = sf_psmSound->sm_slHeaderSize + sf_psmSound->sm_slDataSize;
  SLONG slDone = 0;
  try {
    // A looping sound shorter than the rest of the packet wraps as often as
    // it takes to fill it.
    for (;;) {
      const SLONG slLeft = slEnd - sf_pstrmInput->GetPos();
      // With 4096-byte packets, a looping sound of 1000 bytes read from its start is copied four
      // times whole, then 96 bytes more; the next packet goes on at byte 96.
      const SLONG ctCopy = slLeft < sf_slPacketSize - slDone ? slLeft : sf_slPacketSize - slDone;
      if (ctCopy > 0) {
        sf_pstrmInput->Read(sf_pubPacket + slDone, ctCopy);
        slDone += ctCopy;
      }
      // Tested before the end of the data. A sound that ends exactly with a packet returns TRUE
      // here, and the next call returns FALSE with silence.
      if (slDone == sf_slPacketSize) return TRUE;
      if (!sf_bLooping) break;
      sf_pstrmInput->SetPos(sf_psmSound->sm_slHeaderSize);
    }
  } catch (const CException &ex) {
    conWarning("Cannot stream WAV file. (%1)\n", ex.GetMessage());
    // Drops what was copied before the error, so the whole packet becomes silence.
    slDone = 0;
  }
  std::memset(sf_pubPacket + slDone, 0, size_t(sf_slPacketSize - slDone));
  return FALSE;
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CSoundFeeder, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(CStaticSoundFeeder, CSoundFeeder, 1)
  MD_END_CLASS()
  MD_CLASS(CStreamingSoundFeeder, CSoundFeeder, 1)
  MD_END_CLASS()
  MD_CLASS(CWAVSoundFeeder, CStreamingSoundFeeder, 1)
  MD_END_CLASS()
}
