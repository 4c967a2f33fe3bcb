// The MP3 decoder library over libmpg123, linked into the executable as the
// built-in module "amp11lib": the engine finds its start-up entry and its ten
// entry points by name in the static symbol registry and calls nothing else
// of it. Output is always 16-bit signed PCM in the stream's own frequency and
// channel count.

#include <mpg123.h>

#include <cstdio>

#include "core/modules/dynamic_module_symbols.h"
#include "engine/sound/mp3_library.h"

namespace {
// An input file: the decoder handle of libmpg123 that reads it. Decoders of
// the input share that handle, so the input lives until its last decoder
// closes.
struct AmpInput;
struct AmpDecoder;

enum AmpKind : ULONG { AMP_INPUT = 0x41504E49, AMP_DECODER = 0x41504443 };

struct AmpHandle {
  AmpKind ah_eKind;
};

struct AmpInput : AmpHandle {
  mpg123_handle *ai_pmh = nullptr;
  INDEX ai_ctDecoders = 0;
  BOOL ai_bClosed = FALSE;
};

struct AmpDecoder : AmpHandle {
  AmpInput *ad_pai = nullptr;
  long ad_slFrequency = 0;
};

void FreeInput(AmpInput *pai) {
  mpg123_delete(pai->ai_pmh);
  delete pai;
}

// Every frequency libmpg123 decodes, each forced to 16-bit signed samples.
BOOL ForceFormat(mpg123_handle *pmh) {
  if (mpg123_format_none(pmh) != MPG123_OK) return FALSE;
  const long *pslRates = nullptr;
  size_t ctRates = 0;
  mpg123_rates(&pslRates, &ctRates);
  for (size_t i = 0; i < ctRates; i++) {
    if (mpg123_format(pmh, pslRates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK) {
      return FALSE;
    }
  }
  return TRUE;
}

void InitLibrary(void) {}
void EndLibrary(void) {}

MP3HANDLE OpenInputFile(const CHAR *strNativePath) {
  if (strNativePath == nullptr) return nullptr;
  int iError = MPG123_OK;
  mpg123_handle *pmh = mpg123_new(nullptr, &iError);
  if (pmh == nullptr) return nullptr;
  // The decoder writes nothing to the terminal; its failures are answered.
  mpg123_param(pmh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  if (!ForceFormat(pmh) || mpg123_open(pmh, strNativePath) != MPG123_OK) {
    mpg123_delete(pmh);
    return nullptr;
  }
  AmpInput *pai = new AmpInput;
  pai->ah_eKind = AMP_INPUT;
  pai->ai_pmh = pmh;
  return pai;
}

AmpInput *Input(MP3HANDLE h) {
  AmpInput *pai = static_cast<AmpInput *>(h);
  return pai != nullptr && pai->ah_eKind == AMP_INPUT && !pai->ai_bClosed ? pai : nullptr;
}

AmpDecoder *Decoder(MP3HANDLE h) {
  AmpDecoder *pad = static_cast<AmpDecoder *>(h);
  return pad != nullptr && pad->ah_eKind == AMP_DECODER ? pad : nullptr;
}

BOOL GetMPXHeader(MP3HANDLE hInput, SLONG *pslVersion, SLONG *pslLayer, SLONG *pslFrequency, SLONG *pslStereo,
                  SLONG *pslBitRate) {
  AmpInput *pai = Input(hInput);
  if (pai == nullptr) return FALSE;
  long slRate = 0;
  int ctChannels = 0, iEncoding = 0;
  mpg123_frameinfo mfi;
  if (mpg123_getformat(pai->ai_pmh, &slRate, &ctChannels, &iEncoding) != MPG123_OK ||
      mpg123_info(pai->ai_pmh, &mfi) != MPG123_OK || iEncoding != MPG123_ENC_SIGNED_16 || slRate <= 0 ||
      (ctChannels != 1 && ctChannels != 2)) {
    return FALSE;
  }
  static const SLONG aslVersions[3] = {10, 20, 25};
  if (pslVersion != nullptr) *pslVersion = mfi.version >= 0 && mfi.version <= 2 ? aslVersions[mfi.version] : 0;
  if (pslLayer != nullptr) *pslLayer = mfi.layer;
  if (pslFrequency != nullptr) *pslFrequency = SLONG(slRate);
  if (pslStereo != nullptr) *pslStereo = ctChannels == 2;
  if (pslBitRate != nullptr) *pslBitRate = mfi.bitrate;
  return TRUE;
}

MP3HANDLE OpenDecoder(MP3HANDLE hInput) {
  AmpInput *pai = Input(hInput);
  if (pai == nullptr) return nullptr;
  long slRate = 0;
  int ctChannels = 0, iEncoding = 0;
  if (mpg123_getformat(pai->ai_pmh, &slRate, &ctChannels, &iEncoding) != MPG123_OK || slRate <= 0) return nullptr;
  if (mpg123_seek(pai->ai_pmh, 0, SEEK_SET) < 0) return nullptr;
  AmpDecoder *pad = new AmpDecoder;
  pad->ah_eKind = AMP_DECODER;
  pad->ad_pai = pai;
  pad->ad_slFrequency = slRate;
  pai->ai_ctDecoders++;
  return pad;
}

// Parts of files are not played from here.
MP3HANDLE OpenSubFile(MP3HANDLE, SLONG, SLONG) { return nullptr; }

void Close(MP3HANDLE h) {
  if (AmpDecoder *pad = Decoder(h)) {
    AmpInput *pai = pad->ad_pai;
    pad->ah_eKind = AmpKind(0);
    delete pad;
    if (--pai->ai_ctDecoders == 0 && pai->ai_bClosed) FreeInput(pai);
    return;
  }
  if (AmpInput *pai = Input(h)) {
    pai->ai_bClosed = TRUE;
    if (pai->ai_ctDecoders == 0) FreeInput(pai);
  }
}

SLONG Read(MP3HANDLE hDecoder, void *pvBuffer, SLONG slBytes) {
  AmpDecoder *pad = Decoder(hDecoder);
  if (pad == nullptr || pvBuffer == nullptr || slBytes <= 0) return 0;
  UBYTE *pub = static_cast<UBYTE *>(pvBuffer);
  SLONG slDone = 0;
  // A stream that stops giving bytes (its end, or damage the decoder cannot
  // get past) ends the read; a change of format gives its bytes on the next
  // call.
  for (INDEX ctIdle = 0; slDone < slBytes && ctIdle < 2;) {
    size_t ctGot = 0;
    const int iResult = mpg123_read(pad->ad_pai->ai_pmh, pub + slDone, size_t(slBytes - slDone), &ctGot);
    slDone += SLONG(ctGot);
    ctIdle = ctGot == 0 ? ctIdle + 1 : 0;
    if (iResult != MPG123_OK && iResult != MPG123_NEW_FORMAT) break;
  }
  return slDone;
}

void DecSeekAbs(MP3HANDLE hDecoder, FLOAT fSeconds) {
  AmpDecoder *pad = Decoder(hDecoder);
  if (pad == nullptr) return;
  const off_t slSample = fSeconds > 0.0f ? off_t(DOUBLE(fSeconds) * pad->ad_slFrequency) : 0;
  mpg123_seek(pad->ad_pai->ai_pmh, slSample, SEEK_SET);
}

// From the exact sample count, which one pass over the frames gives.
DOUBLE DecGetLen(MP3HANDLE hDecoder) {
  AmpDecoder *pad = Decoder(hDecoder);
  if (pad == nullptr || pad->ad_slFrequency <= 0) return 0.0;
  mpg123_handle *pmh = pad->ad_pai->ai_pmh;
  if (mpg123_scan(pmh) != MPG123_OK) return 0.0;
  const off_t slSamples = mpg123_length(pmh);
  return slSamples > 0 ? DOUBLE(slSamples) / pad->ad_slFrequency : 0.0;
}

void Startup(void) {}

CStaticSymbol _ssStartup("amp11lib_Startup_t", &Startup);
CStaticSymbol _ssInitLibrary("_alInitLibrary@0", static_cast<Mp3InitLibrary *>(&InitLibrary));
CStaticSymbol _ssEndLibrary("_alEndLibrary@0", static_cast<Mp3EndLibrary *>(&EndLibrary));
CStaticSymbol _ssOpenInputFile("_alOpenInputFile@4", static_cast<Mp3OpenInputFile *>(&OpenInputFile));
CStaticSymbol _ssOpenDecoder("_alOpenDecoder@4", static_cast<Mp3OpenDecoder *>(&OpenDecoder));
CStaticSymbol _ssOpenSubFile("_alOpenSubFile@12", static_cast<Mp3OpenSubFile *>(&OpenSubFile));
CStaticSymbol _ssGetMPXHeader("_alGetMPXHeader@24", static_cast<Mp3GetMPXHeader *>(&GetMPXHeader));
CStaticSymbol _ssClose("_alClose@4", static_cast<Mp3Close *>(&Close));
CStaticSymbol _ssRead("_alRead@12", static_cast<Mp3Read *>(&Read));
CStaticSymbol _ssDecSeekAbs("_alDecSeekAbs@8", static_cast<Mp3DecSeekAbs *>(&DecSeekAbs));
CStaticSymbol _ssDecGetLen("_alDecGetLen@4", static_cast<Mp3DecGetLen *>(&DecGetLen));
}  // namespace
