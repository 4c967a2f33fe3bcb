/*
 * Lets the resource system load MP3 and MP2 files: Load wraps one streaming sound in a new
 * resource file, and a single handler, registered by its own constructor, serves both extensions.
 */
#include "engine/sound/mp3_file_type.h"

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/memory/memory.h"
#include "core/resources/resource_file.h"
#include "core/text/wildcard.h"
#include "engine/sound/mp3_sound.h"

using QuorvelEngine::CException;
using QuorvelEngine::CFileException;

BOOL CMP3FileType::MatchesName(const CString &strFileName) {
  return strMatchWildcards(strFileName.Text(), "*.mp3") || strMatchWildcards(strFileName.Text(), "*.mp2");
}

CResourceFile *CMP3FileType::Load(CStream &strm) {
  // The sound is loaded by this name, not from the open stream.
  const CString strName = strm.GetDescription();
  CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
  CMP3StreamingSound *pmss = nullptr;
  try {
    pmss = new (mdGetType<CMP3StreamingSound>()) CMP3StreamingSound;
    pmss->Load(strName.Text());
    prf->SetFileName(strName.Text());
    prf->AddResource(pmss, -1);
  } catch (const CException &ex) {
    // The sound is deleted with the file once it is in it.
    if (pmss != nullptr && !pmss->IsInFile()) memDeleteObject(pmss);
    memDeleteObject(prf);
    // File exceptions pass unchanged; others are rewrapped with the file's name, so callers see
    // one kind.
    if (dynamic_cast<const CFileException *>(&ex) != nullptr) throw;
    throw CFileException(ex.GetMessage(), strName);
  }
  return prf;
}

void CMP3FileType::FinalizeFile(CResourceFile *prf, INDEX, const CString &strTargetName) {
  resCopyFileForFinalization(prf->GetFileName(), strTargetName);
}

void sndRegisterMP3Loader(void) {
  // The static pointer makes repeated calls harmless; the handler is never deleted.
  static CMP3FileType *pmft = nullptr;
  if (pmft == nullptr) pmft = new (nullptr) CMP3FileType;
}
