#pragma once
// The MP3 decoder library, loaded by name on the first MP3 load and driven
// through its ten entry points. The library is linked into the executable as
// the built-in module "amp11lib" (mp3_decoder_module.cpp); the engine reaches
// it only through the module loader, as it would a library file.

#include "core/types.h"

// Handles of the decoder library: pointer-sized, 0 (null) on failure.
typedef void *MP3HANDLE;

typedef void Mp3InitLibrary(void);
typedef void Mp3EndLibrary(void);
typedef MP3HANDLE Mp3OpenInputFile(const CHAR *strNativePath);
typedef MP3HANDLE Mp3OpenDecoder(MP3HANDLE hInput);
typedef MP3HANDLE Mp3OpenSubFile(MP3HANDLE hInput, SLONG slOffset, SLONG slSize);
// Out values: MPEG version (10 for 1, 20 for 2, 25 for 2.5), layer,
// frequency in Hz, nonzero for stereo, bit rate in kbit/s. Nonzero when the
// stream's header is one the decoder plays.
typedef BOOL Mp3GetMPXHeader(MP3HANDLE hInput, SLONG *pslVersion, SLONG *pslLayer, SLONG *pslFrequency,
                             SLONG *pslStereo, SLONG *pslBitRate);
typedef void Mp3Close(MP3HANDLE h);
// Bytes of 16-bit signed PCM written, fewer than asked at the end.
typedef SLONG Mp3Read(MP3HANDLE hDecoder, void *pvBuffer, SLONG slBytes);
// Moves to the position in seconds from the start.
typedef void Mp3DecSeekAbs(MP3HANDLE hDecoder, FLOAT fSeconds);
// The length in seconds.
typedef DOUBLE Mp3DecGetLen(MP3HANDLE hDecoder);

// In the order they are looked up.
enum Mp3Entry {
  MP3_INITLIBRARY,
  MP3_ENDLIBRARY,
  MP3_OPENINPUTFILE,
  MP3_OPENDECODER,
  MP3_OPENSUBFILE,
  MP3_GETMPXHEADER,
  MP3_CLOSE,
  MP3_READ,
  MP3_DECSEEKABS,
  MP3_DECGETLEN,
  MP3_ENTRIES,
};
extern const CHAR *const mp3_astrEntries[MP3_ENTRIES];

// The library's file, a native name.
constexpr const CHAR *MP3_LIBRARY = "$amp11lib.dll";

// Loads the library and looks up its entries unless that was done; a failure
// is logged and leaves MP3 playing disabled until the next try.
void mp3LoadLibrary(void);
BOOL mp3IsLibraryLoaded(void);
// The entry's address, null while the library is not loaded.
void *mp3GetEntry(Mp3Entry eEntry);

template <class T> T *mp3Entry(Mp3Entry eEntry) { return reinterpret_cast<T *>(mp3GetEntry(eEntry)); }
