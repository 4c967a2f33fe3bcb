/*
 * Keeps the records of sound buffers and voices and passes the actual work to the function table
 * of the current back end. sfxStartup picks the back end; after that a buffer is created at the
 * back end first and recorded here, and voices refer to it by its handle. A static buffer can
 * serve several voices, while a stream voice gets a buffer of its own that goes when the voice is
 * stopped. A record is free when its key field is 0: the back-end handle for a buffer, the buffer
 * handle for a voice.
 */
#include "engine/sound/sfx_library.h"

#include "core/containers/static_stack_array.h"
#include "core/modules/dynamic_module_loader.h"

namespace {
// The silent table: every caller works, nothing is heard.
void SilentNothing(void) {}
// Nonzero, because 0 would mean failure and the caller would get no buffer handle.
ULONG SilentCreateStaticBuffer(const void *, SLONG, SLONG, SLONG, SfxFormat) { return 1; }
ULONG SilentCreateStreamBuffer(SLONG, SLONG, SLONG, SLONG) { return 1; }
// Zeroing the handle is what frees the record. ReleaseBufferRecord does not do it itself, so it
// relies on the release operation here.
void SilentReleaseBuffer(SfxBuffer *psb) { psb->sb_ulHandle = 0; }
// No packet is ever wanted, so a caller that asks first does not feed a silent stream.
BOOL SilentStreamWantsPacket(SfxVoice *) { return 0; }
BOOL SilentQueueStreamPacket(SfxVoice *, const void *) { return 1; }
BOOL SilentStopVoice(SfxVoice *, SLONG) { return 1; }
SLONG SilentZero(void) { return 0; }
// 0 leaves the voice record without a back-end voice, so the stop and destroy operations are not
// called for it.
ULONG SilentCreateVoice(SfxBuffer *, SLONG) { return 0; }
void SilentDestroyVoice(SfxVoice *) {}

// The entries are matched by position, so they must follow the slot order of SfxFunctionTable.
constexpr SfxFunctionTable SFX_SILENT_TABLE = {
    &SilentNothing,       &SilentNothing,           &SilentCreateStaticBuffer, &SilentCreateStreamBuffer,
    &SilentReleaseBuffer, &SilentStreamWantsPacket, &SilentQueueStreamPacket,  &SilentStopVoice,
    &SilentZero,          &SilentCreateVoice,       &SilentDestroyVoice,       &SilentNothing,
    &SilentNothing,
};

// The back-end modules by SfxAPI value.
const char *const sfx_astrBackEnds[] = {nullptr, "Bin/SfxOAL.module", "Bin/SfxDSD.module", "Bin/SfxSWM.module"};

const SQUAD sfx_sqSilentClock = 0;

struct SfxLibrary {
  // Silent from the start, so calls made before sfxStartup work too.
  SfxFunctionTable sl_sft = SFX_SILENT_TABLE;
  CDynamicLoader sl_dlBackEnd;
  CStaticStackArray<SfxBuffer> sl_asbBuffers;
  CStaticStackArray<SfxVoice> sl_asvVoices;
  SfxBackEndValues sl_sbv;
};
// Made on first use, after the heap exists; lives until exit.
SfxLibrary &Library(void) {
  static SfxLibrary _sl;
  return _sl;
}
SfxFunctionTable &Table(void) { return Library().sl_sft; }
CStaticStackArray<SfxBuffer> &Buffers(void) { return Library().sl_asbBuffers; }
CStaticStackArray<SfxVoice> &Voices(void) { return Library().sl_asvVoices; }

// Writes the clamped value back, so the console variable shows what is really used. The callers
// scale only the returned copy: a packet size of 100 becomes 32 in the variable and 32768 bytes
// for the stream.
INDEX ClampWritten(INDEX &iVariable, INDEX iMin, INDEX iMax) {
  if (iVariable < iMin) iVariable = iMin;
  if (iVariable > iMax) iVariable = iMax;
  return iVariable;
}

// The stream settings, clamped and written back.
SLONG StreamPacketBytes(void) { return ClampWritten(sfx_iStreamingPacketSize, 1, 32) * 1024; }
SLONG StreamPacketCount(void) { return ClampWritten(sfx_ctStreamingPackets, 2, 16); }

// Null for 0 and for handles past the end of the table. A free record within the table is still
// returned, so callers that care check sb_ulHandle.
SfxBuffer *BufferOf(SFXHANDLE hBuffer) {
  if (hBuffer < 1 || hBuffer > ULONG(Buffers().Count())) return nullptr;
  return &Buffers()[INDEX(hBuffer) - 1];
}
SfxVoice *VoiceOf(INDEX iVoice) {
  if (iVoice < 0 || iVoice >= Voices().Count()) return nullptr;
  return &Voices()[iVoice];
}

// The first free buffer record, else a new one at the end.
SFXHANDLE TakeBufferRecord(void) {
  CStaticStackArray<SfxBuffer> &asb = Buffers();
  for (INDEX i = 0; i < asb.Count(); i++) {
    // Handle values are reused: once buffer 3 is released, a later buffer can get handle 3 again.
    if (asb[i].sb_ulHandle == 0) return SFXHANDLE(i + 1);
  }
  asb.Push() = SfxBuffer{};
  return SFXHANDLE(asb.Count());
}

// Drops free records from the end; the first record always stays.
void TrimBuffers(void) {
  // Handles are positions in the table, so a free record between used ones cannot be removed
  // without shifting the later handles. With used, free, used, free, free, the count drops from 5
  // to 3.
  CStaticStackArray<SfxBuffer> &asb = Buffers();
  while (asb.Count() > 1 && asb[asb.Count() - 1].sb_ulHandle == 0) asb.RemoveAt(asb.Count() - 1);
}

// The back end lets go of the buffer and the table drops what is free at its
// end; voices on it are the caller's business.
void ReleaseBufferRecord(SFXHANDLE hBuffer) {
  SfxBuffer *psb = BufferOf(hBuffer);
  if (psb == nullptr) return;
  if (psb->sb_ulHandle != 0) Table().sft_pfReleaseBuffer(psb);
  TrimBuffers();
}

// The back end gets the record while its words are still intact; the reset afterwards clears
// sv_hBuffer and so frees the record.
void DestroyVoiceRecord(SfxVoice &sv) {
  if (sv.sv_ulHandle != 0) Table().sft_pfDestroyVoice(&sv);
  sv = SfxVoice{};
}

// A voice record: the given index (the table grows to it, new records
// zeroed), or the first free one, or a new one.
INDEX TakeVoiceRecord(INDEX iVoice) {
  // Asking for index 5 in a table of 2 adds four records, 2 to 5. A record already in use is
  // returned as it is, and clearing it is up to the caller. The table never shrinks, so voice
  // indices stay valid.
  CStaticStackArray<SfxVoice> &asv = Voices();
  if (iVoice < 0) {
    for (INDEX i = 0; i < asv.Count(); i++) {
      if (asv[i].sv_hBuffer == 0) return i;
    }
    iVoice = asv.Count();
  }
  while (asv.Count() <= iVoice) asv.Push() = SfxVoice{};
  return iVoice;
}

// Clock, start stamp and factors of a voice being (re)made.
void StampVoice(SfxVoice &sv) {
  const SQUAD *psqClock = Library().sl_sbv.sbv_psqClock;
  // The fallback means sv_psqClock is never null once a voice is stamped, and the next line can
  // read through it.
  sv.sv_psqClock = psqClock != nullptr ? psqClock : &sfx_sqSilentClock;
  sv.sv_sqStartTime = *sv.sv_psqClock;
  sv.sv_fVolume = 1.0f;
  sv.sv_fPitch = 1.0f;
}

ULONG VoiceFlags(ULONG ulCallerFlags, ULONG ulLibraryFlags, const SfxBuffer &sb) {
  ULONG ulFlags = ulCallerFlags | ulLibraryFlags;
  // A stereo buffer is never played as positional, even when the caller asks for it.
  if (sb.sb_ulFlags & SBF_STEREO) ulFlags &= ~SVF_POSITIONAL;
  return ulFlags;
}

// Enough to tell the kinds apart: static buffers have exactly one packet, and StreamPacketCount
// never gives fewer than two.
BOOL IsStream(const SfxBuffer &sb) { return sb.sb_ctPackets > 1; }
}  // namespace

SfxFunctionTable &sfxGetFunctionTable(void) { return Table(); }
SfxBackEndValues &sfxGetBackEndValues(void) { return Library().sl_sbv; }
const SQUAD *sfxGetSilentClock(void) { return &sfx_sqSilentClock; }

SLONG sfxStartup(SLONG slAPI) {
  SfxLibrary &sl = Library();
  // The range check also guards the array index, whose entry 0 is null. -1 and 4, for example,
  // fall through to the silent table.
  if (slAPI >= SFX_API_OAL && slAPI <= SFX_API_SWM) {
    sl.sl_dlBackEnd.Load(sfx_astrBackEnds[slAPI]);
    SfxStartupAPI *pfStartup = reinterpret_cast<SfxStartupAPI *>(sl.sl_dlBackEnd.GetSymbol("sfxStartupAPI"));
    if (pfStartup == nullptr) {
      // A built-in module without the entry: nothing would fill the table.
      sl.sl_sft = SFX_SILENT_TABLE;
      return FALSE;
    }
    return pfStartup();
  }
  // The table and the published values, the clock pointer among them, are replaced before the
  // unload, so nothing here still points into the module when it goes.
  sl.sl_sft = SFX_SILENT_TABLE;
  sl.sl_sbv = SfxBackEndValues{};
  sl.sl_dlBackEnd.Unload();
  return TRUE;
}

INDEX sfxGetBufferCount(void) { return Buffers().Count(); }
SfxBuffer *sfxGetBuffer(SFXHANDLE hBuffer) { return BufferOf(hBuffer); }
INDEX sfxGetVoiceCount(void) { return Voices().Count(); }
SfxVoice *sfxGetVoice(INDEX iVoice) { return VoiceOf(iVoice); }

SFXHANDLE sfxCreateStaticBuffer(const void *pvData, SLONG slSize, SLONG slFrequency, SLONG ctChannels,
                                SfxFormat eFormat) {
  // The back end goes first, so a failure leaves the buffer table untouched.
  const ULONG ulHandle = Table().sft_pfCreateStaticBuffer(pvData, slSize, slFrequency, ctChannels, eFormat);
  if (ulHandle == 0) return 0;
  const SFXHANDLE hBuffer = TakeBufferRecord();
  SfxBuffer &sb = *BufferOf(hBuffer);
  sb = SfxBuffer{};
  sb.sb_ulHandle = ulHandle;
  sb.sb_slFrequency = slFrequency;
  sb.sb_slSize = slSize;
  sb.sb_ctPackets = 1;
  sb.sb_ulFlags = (ctChannels > 1 ? SBF_STEREO : 0) | (eFormat == SFX_ADPCM64 ? SBF_ADPCM : 0);
  // No byte rate is defined for SFX_NONE (nor for a rate of 0): length 0.
  DOUBLE dByteRate = 0.0;
  switch (eFormat) {
    case SFX_NONE: break;
    case SFX_PCM: dByteRate = DOUBLE(slFrequency) * ctChannels * 2; break;
    case SFX_ADPCM64: dByteRate = DOUBLE(slFrequency) * 36 * ctChannels / 64; break;
  }
  // PCM at 44,100 Hz in stereo takes 176400 bytes a second, so 88200 bytes last 0.5 seconds. ADPCM
  // at 32,000 Hz in mono takes 32000 * 36 / 64 = 18000, so 9000 bytes last as long.
  sb.sb_fLength = dByteRate > 0 ? FLOAT(slSize / dByteRate) : 0.0f;
  return hBuffer;
}

SFXHANDLE sfxCreateStreamBuffer(SLONG slFrequency, SLONG ctChannels) {
  const SLONG ctPackets = StreamPacketCount();
  const SLONG slPacketBytes = StreamPacketBytes();
  const ULONG ulHandle = Table().sft_pfCreateStreamBuffer(slPacketBytes, ctPackets, slFrequency, ctChannels);
  if (ulHandle == 0) return 0;
  const SFXHANDLE hBuffer = TakeBufferRecord();
  SfxBuffer &sb = *BufferOf(hBuffer);
  sb = SfxBuffer{};
  sb.sb_ulHandle = ulHandle;
  sb.sb_slFrequency = slFrequency;
  // The size of one packet, not of the whole ring. sb_fLength stays 0, as a stream has no length
  // known here.
  sb.sb_slSize = slPacketBytes;
  sb.sb_ctPackets = ctPackets;
  sb.sb_ulFlags = ctChannels > 1 ? SBF_STEREO : 0;
  return hBuffer;
}

void sfxReleaseBuffer(SFXHANDLE hBuffer) {
  SfxBuffer *psb = BufferOf(hBuffer);
  if (psb == nullptr) return;
  if (psb->sb_ulHandle != 0) {
    // Voices on the buffer go first, so that none is left with a handle whose record is free or
    // taken by another buffer.
    CStaticStackArray<SfxVoice> &asv = Voices();
    for (INDEX i = 0; i < asv.Count(); i++) {
      if (asv[i].sv_hBuffer == hBuffer) DestroyVoiceRecord(asv[i]);
    }
  }
  ReleaseBufferRecord(hBuffer);
}

FLOAT sfxGetBufferLength(SFXHANDLE hBuffer) {
  const SfxBuffer *psb = BufferOf(hBuffer);
  if (psb == nullptr || psb->sb_ulHandle == 0) return 0.0f;
  return psb->sb_fLength;
}

// Only ties the record to the buffer. No back-end voice is created here and an existing
// sv_ulHandle is kept; the SVF_REFRESH bits tell the back end to apply the parameters anew.
INDEX sfxCreateVoice(SFXHANDLE hBuffer, ULONG ulFlags, INDEX iVoice) {
  if (BufferOf(hBuffer) == nullptr) return -1;
  iVoice = TakeVoiceRecord(iVoice);
  SfxVoice &sv = Voices()[iVoice];
  SfxBuffer *psbOld = BufferOf(sv.sv_hBuffer);
  if (psbOld != nullptr) psbOld->sb_ulBackEnd = 0;
  StampVoice(sv);
  sv.sv_ulFlags = VoiceFlags(ulFlags, SVF_REFRESH | SVF_ACTIVE, *BufferOf(hBuffer));
  sv.sv_hBuffer = hBuffer;
  return iVoice;
}

INDEX sfxCreateStreamVoice(SLONG slFrequency, SLONG ctChannels, ULONG ulFlags, INDEX iVoice) {
  // Made before the old voice is touched, so if this fails, whatever plays at the index goes on.
  const SFXHANDLE hBuffer = sfxCreateStreamBuffer(slFrequency, ctChannels);
  if (hBuffer == 0) return -1;
  iVoice = TakeVoiceRecord(iVoice);
  {
    SfxVoice &sv = Voices()[iVoice];
    SfxBuffer *psbOld = BufferOf(sv.sv_hBuffer);
    if (psbOld != nullptr) {
      psbOld->sb_ulBackEnd = 0;
      // The old stream goes with everything on it, this record included.
      if (IsStream(*psbOld)) sfxReleaseBuffer(sv.sv_hBuffer);
    }
  }
  SfxVoice &sv = Voices()[iVoice];
  // Reached with a handle only when the record was not on a stream: releasing an old stream has
  // already destroyed its voice and cleared the record.
  if (sv.sv_ulHandle != 0) Table().sft_pfDestroyVoice(&sv);
  sv = SfxVoice{};
  SfxBuffer &sb = *BufferOf(hBuffer);
  sv.sv_ulHandle = Table().sft_pfCreateVoice(&sb, 0);
  sv.sv_ulFlags = VoiceFlags(ulFlags, SVF_REFRESH | SVF_ACTIVE | SVF_FEEDER | SVF_LOOPING, sb);
  // Has to follow the reset above, which would wipe the clock, start time and factors.
  StampVoice(sv);
  sv.sv_hBuffer = hBuffer;
  return iVoice;
}

// Returns what the back end answered, or 0 when there was no back-end voice. A static voice that
// the back end stopped keeps its record and buffer, and otherwise its record is freed. A stream
// voice always goes, together with its buffer.
BOOL sfxStopVoice(INDEX iVoice) {
  SfxVoice *psv = VoiceOf(iVoice);
  if (psv == nullptr) return 0;
  BOOL bStopped = 0;
  if (psv->sv_ulHandle != 0) {
    bStopped = Table().sft_pfStopVoice(psv, 0);
    psv->sv_ulFlags &= ~SVF_FEEDER;
  }
  psv->sv_ulFlags &= ~(SVF_ACTIVE | SVF_PLAYING);
  SfxBuffer *psb = BufferOf(psv->sv_hBuffer);
  if (psb == nullptr) return bStopped;
  psb->sb_ulBackEnd = 0;
  psv->sv_aulBackEnd[0] = 0;
  psv->sv_aulBackEnd[1] = 0;
  if (!IsStream(*psb)) {
    if (!bStopped) DestroyVoiceRecord(*psv);
    return bStopped;
  }
  // Saved first, because destroying the voice record clears its buffer handle. The voice goes
  // before the buffer it plays from.
  const SFXHANDLE hStream = psv->sv_hBuffer;
  DestroyVoiceRecord(*psv);
  ReleaseBufferRecord(hStream);
  return bStopped;
}

SLONG sfxGetStreamPacketSize(INDEX iVoice) {
  const SfxVoice *psv = VoiceOf(iVoice);
  const SfxBuffer *psb = psv != nullptr ? BufferOf(psv->sv_hBuffer) : nullptr;
  if (psb == nullptr || !IsStream(*psb)) return 0;
  return psb->sb_slSize;
}

SLONG sfxGetStreamPacketCount(INDEX iVoice) {
  const SfxVoice *psv = VoiceOf(iVoice);
  const SfxBuffer *psb = psv != nullptr ? BufferOf(psv->sv_hBuffer) : nullptr;
  if (psb == nullptr) return 0;
  return psb->sb_ctPackets;
}

// The caller has to supply a full packet, as many bytes as sfxGetStreamPacketSize returns; its
// size is not passed along.
BOOL sfxUploadStreamPacket(INDEX iVoice, const void *pvPacket) {
  SfxVoice *psv = VoiceOf(iVoice);
  SfxBuffer *psb = psv != nullptr ? BufferOf(psv->sv_hBuffer) : nullptr;
  if (psb == nullptr || !IsStream(*psb)) return 0;
  const BOOL bQueued = Table().sft_pfQueueStreamPacket(psv, pvPacket);
  if (bQueued) {
    // Moves on only when the packet was taken, so a refused one can be offered again. The index
    // wraps while the byte count does not: after 10 packets of 8192 bytes in a ring of 8, they are
    // 2 and 81920.
    psb->sb_iNextPacket = (psb->sb_iNextPacket + 1) % psb->sb_ctPackets;
    psv->sv_sqQueuedBytes += psb->sb_slSize;
  }
  return bQueued;
}

BOOL sfxUpdateStreamVoice(INDEX iVoice) {
  const SLONG slPacketBytes = StreamPacketBytes();
  const SLONG ctPackets = StreamPacketCount();
  SfxVoice *psv = VoiceOf(iVoice);
  SfxBuffer *psb = psv != nullptr ? BufferOf(psv->sv_hBuffer) : nullptr;
  if (psb == nullptr || !IsStream(*psb)) return 0;
  // Compares the buffer with the current settings, so changing sfx_iStreamingPacketSize from 8 to
  // 16 during play makes 8192 differ from 16384 and rebuilds the stream.
  if (psb->sb_slSize == slPacketBytes && psb->sb_ctPackets == ctPackets) {
    return psv->sv_ulHandle != 0 ? Table().sft_pfStreamWantsPacket(psv) : 0;
  }

  // The settings changed: a new stream buffer with the new packets, and the
  // voice made again on it.
  const SLONG slFrequency = psb->sb_slFrequency;
  // The record stores no channel count, so it is recovered from the stereo flag.
  const SLONG ctChannels = (psb->sb_ulFlags & SBF_STEREO) ? 2 : 1;
  if (psv->sv_ulHandle != 0) Table().sft_pfDestroyVoice(psv);
  psv->sv_ulHandle = 0;
  ReleaseBufferRecord(psv->sv_hBuffer);
  const SFXHANDLE hNew = sfxCreateStreamBuffer(slFrequency, ctChannels);
  psv = VoiceOf(iVoice);
  if (hNew == 0) {
    // Without a buffer the voice cannot go on.
    *psv = SfxVoice{};
    return 0;
  }
  // The voice keeps its index, volume, pitch and queued byte count. Only the buffer and the
  // back-end voice are new, and SVF_REFRESH has the parameters applied to them.
  psv->sv_hBuffer = hNew;
  psv->sv_ulHandle = Table().sft_pfCreateVoice(BufferOf(hNew), 0);
  psv->sv_ulFlags |= SVF_REFRESH;
  // No packet is asked for in the call that rebuilds the stream; the next call puts the question
  // to the back end.
  return 0;
}
