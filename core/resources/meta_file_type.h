#pragma once
// The handler of every resource file stored as a metadata file, binary or
// text. It has the lowest priority, so it is asked last.

#include "core/resources/resource_file_type.h"

// The lowest INDEX: asked after every other handler.
constexpr INDEX RES_METAFILE_PRIORITY = INDEX(0x80000000);

class CMetaFileType : public CResourceFileType {
public:
  CMetaFileType(void) { Register(); }
  INDEX GetLoadPriority(void) override { return RES_METAFILE_PRIORITY; }
  INDEX GetSavePriority(void) override { return RES_METAFILE_PRIORITY; }
  BOOL CanSave(CResourceFile *) override { return TRUE; }
  void Save(CResourceFile *prf) override;
  BOOL MatchesName(const CString &) override { return TRUE; }
  BOOL Recognise(CStream &strm) override;
  CResourceFile *Load(CStream &strm) override;
  void FinalizeFile(CResourceFile *prf, INDEX iPlatform, const CString &strTargetName) override;
};

// Whether the stream starts with the text header's "QuorvelE" or the binary
// magic "ZVQEMETA"; peeks only.
BOOL resIsMetaFile(CStream &strm);
// The file read from a metadata file whose root is a resource file; anything
// else is deleted and refused.
CResourceFile *resLoadMetaResourceFile(CStream &strm);
// Writes the file as a metadata file under its own name; the old file is
// replaced only once the new one is whole.
void resSaveMetaResourceFile(CResourceFile *prf);
// Writes a copy of the file, its resources finalised for the platform, under
// the target name; the copy stays in the stock under that name.
void resFinalizeMetaFile(CResourceFile *prf, INDEX iPlatform, const CString &strTargetName);

// Creates the handler once; later calls return the same one.
CMetaFileType *resCreateMetaFileType(void);
