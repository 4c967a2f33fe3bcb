#pragma once
// The handler through which the resource stock loads "*.mp3" and "*.mp2"
// files as MP3 streaming sounds.

#include "core/resources/resource_file_type.h"

class CMP3FileType : public CResourceFileType {
public:
  CMP3FileType(void) { Register(); }
  INDEX GetLoadPriority(void) override { return 0; }
  INDEX GetSavePriority(void) override { return 0; }
  BOOL CanSave(CResourceFile *) override { return FALSE; }
  void Save(CResourceFile *) override {}
  BOOL MatchesName(const CString &strFileName) override;
  // The decoder judges the content when the sound loads.
  BOOL Recognise(CStream &) override { return TRUE; }
  // A file holding one MP3 streaming sound; a CFileException when it cannot
  // load.
  CResourceFile *Load(CStream &strm) override;
  void FinalizeFile(CResourceFile *prf, INDEX iPlatform, const CString &strTargetName) override;
};

// Creates and registers the MP3 ("*.mp3", "*.mp2") file handler once. Engine
// start-up calls it.
void sndRegisterMP3Loader(void);
