#pragma once
// The handler through which the resource stock loads "*.wav" and "*.xwv"
// files as static sounds, and finalises them for the console platform with
// the external compressor "xbadpcmencode".

#include "core/resources/resource_file_type.h"

class CWaveFileType : public CResourceFileType {
public:
  CWaveFileType(void) { Register(); }
  INDEX GetLoadPriority(void) override { return 0; }
  INDEX GetSavePriority(void) override { return 0; }
  // TRUE when the file's resource is a static sound.
  BOOL CanSave(CResourceFile *prf) override;
  // Wave files are never written: throws a CFileException.
  void Save(CResourceFile *prf) override;
  BOOL MatchesName(const CString &strFileName) override;
  // "RIFF", "WAVE" and "fmt " at their places, in any case.
  BOOL Recognise(CStream &strm) override;
  // A file holding one static sound; a CFileException when it cannot load.
  CResourceFile *Load(CStream &strm) override;
  // Compresses for PLA_XBOX, copies for the other platforms.
  void FinalizeFile(CResourceFile *prf, INDEX iPlatform, const CString &strTargetName) override;
};

// The program that compresses waves for the console platform, found along
// PATH; it takes the native source and target paths.
constexpr const CHAR *SND_WAVE_COMPRESSOR = "xbadpcmencode";

// Creates and registers the handler once; engine start-up calls it.
void sndRegisterWaveLoader(void);
