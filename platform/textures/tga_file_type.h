#pragma once
// TGA images as resource files: a "*.tga" file loads as one texture.

#include "core/objects/ptr.h"
#include "core/resources/resource_file_type.h"
#include "platform/textures/texture.h"

class CTargaFileType : public CResourceFileType {
public:
  CTargaFileType(void) { Register(); }
  INDEX GetLoadPriority(void) override { return 0; }
  INDEX GetSavePriority(void) override { return 0; }
  BOOL CanSave(CResourceFile *prf) override;
  // Images are never written back: throws "Can't save tga files!".
  void Save(CResourceFile *prf) override;
  BOOL MatchesName(const CString &strFileName) override;
  BOOL Recognise(CStream &strm) override;
  // A new file holding the image's texture; a failure is a file exception.
  CResourceFile *Load(CStream &strm) override;
  void FinalizeFile(CResourceFile *prf, INDEX iPlatform, const CString &strTargetName) override;
};

// Creates the file handler of "*.tga" images (load only) and registers it
// with the resource file types. Engine start-up calls it once.
void texRegisterTGALoader(void);
// A texture made from the TGA file that the stream names.
Ptr<CTexture> texLoadTGATexture(CStream &strm);
