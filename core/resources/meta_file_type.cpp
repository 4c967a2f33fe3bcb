/*
 * Reads, writes and finalises resource files kept as metadata files; the CMetaFileType methods
 * just forward to the free functions. Loading and finalising both accept a root object from the
 * metadata reader only when its type derives from CResourceFile. Finalising makes its copy by
 * writing the file to memory and reading it back, prepares the copy's resources for the platform,
 * then saves it under the target name.
 */
#include "core/resources/meta_file_type.h"

#include <cstring>

#include "core/errors/exception.h"
#include "core/files/replacing_file.h"
#include "core/files/stream.h"
#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "core/meta/files/meta_binary_writer_file.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/target_platforms.h"
#include "core/meta/types/type_linking.h"
#include "core/paths/paths.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "core/text/compare.h"

using QuorvelEngine::CFileException;

BOOL resIsMetaFile(CStream &strm) {
  CHAR achMagic[9] = {};
  const SLONG slLeft = strm.GetSize() - strm.GetPos();
  // With 5 bytes left, say, the answer is FALSE before Peek is asked for 8.
  if (slLeft < 8) return FALSE;
  strm.Peek(achMagic, 8);
  return strncmp(achMagic, "QuorvelE", 8) == 0 || strncmp(achMagic, "ZVQEMETA", 8) == 0;
}

CResourceFile *resLoadMetaResourceFile(CStream &strm) {
  const CMetaPointer mp = mdLoadObjectFromStream(strm);
  if (mp.IsValid() && CDataType::IsDerivedFrom(mp.mp_pdtType, mdGetType<CResourceFile>())) {
    return static_cast<CResourceFile *>(mp.mp_pvObject);
  }
  // An object of another type has no taker, so it is deleted before the throw; an invalid pointer
  // goes straight to the throw.
  if (mp.IsValid()) mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
  throw CFileException("This is a metadata file, but it is not a resource file.", strm.GetDescription());
}

void resSaveMetaResourceFile(CResourceFile *prf) {
  CReplacingFile rf;
  rf.Open(prf->rf_strFileName.Text());
  mdWriteMetaFile(rf.rf_strm, CMetaPointer(prf->mdGetDataType(), prf));
  rf.Commit();
}

namespace {
// Restores the writer's switches whatever happens while finalising.
class CWriterSettings {
public:
  BOOL ws_bKeepEditData;
  SLONG ws_slPlatform;
  // The initialisers save the old switches before the body overwrites them.
  CWriterSettings(BOOL bKeepEditData, INDEX iPlatform)
      : ws_bKeepEditData(md_bKeepEditData), ws_slPlatform(md_slSavePlatform) {
    md_bKeepEditData = bKeepEditData;
    md_slSavePlatform = iPlatform;
  }
  ~CWriterSettings() {
    md_bKeepEditData = ws_bKeepEditData;
    md_slSavePlatform = ws_slPlatform;
  }
};
}  // namespace

void resFinalizeMetaFile(CResourceFile *prf, INDEX iPlatform, const CString &strTargetName) {
  const CString strOriginal = prf->rf_strFileName;
  CStream strm;
  strm.OpenMemory();
  mdWriteMetaFile(strm, CMetaPointer(prf->mdGetDataType(), prf));
  strm.SetPos(0);
  const CMetaPointer mp = mdLoadObjectFromStream(strm);
  CResourceFile *prfCopy = nullptr;
  if (mp.IsValid() && CDataType::IsDerivedFrom(mp.mp_pdtType, mdGetType<CResourceFile>())) {
    prfCopy = static_cast<CResourceFile *>(mp.mp_pvObject);
  } else if (mp.IsValid()) {
    mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
  }
  // No target file is written when the root read back is no resource file.
  if (prfCopy == nullptr) {
    strm.Close();
    return;
  }
  resFinalizeFileResources(prfCopy, iPlatform, strOriginal);

  // For PLA_PC, "map.WLD" gives TRUE, so md_bKeepEditData is FALSE during the save; "map.wld" for
  // another platform gives FALSE and sets it TRUE.
  const BOOL bWorldForPC =
      iPlatform == PLA_PC && strCompareNoCase(strGetFileExt(strTargetName.Text()).Text(), ".wld") == 0;
  {
    CWriterSettings ws(!bWorldForPC, iPlatform);
    // The name is set first, because resSaveMetaResourceFile writes to the name the file carries.
    // The inner scope ends right after Save, so ws restores the switches, also when Save throws.
    prfCopy->SetFileName(strTargetName.Text());
    prfCopy->Save();
  }
  strm.Close();
}

void CMetaFileType::Save(CResourceFile *prf) { resSaveMetaResourceFile(prf); }
BOOL CMetaFileType::Recognise(CStream &strm) { return resIsMetaFile(strm); }
CResourceFile *CMetaFileType::Load(CStream &strm) { return resLoadMetaResourceFile(strm); }
void CMetaFileType::FinalizeFile(CResourceFile *prf, INDEX iPlatform, const CString &strTargetName) {
  resFinalizeMetaFile(prf, iPlatform, strTargetName);
}

CMetaFileType *resCreateMetaFileType(void) {
  static CMetaFileType *pmft = nullptr;
  if (pmft == nullptr) pmft = new (mdGetType<CMetaFileType>()) CMetaFileType;
  return pmft;
}
