/*
 * Turns wave files into resource files that hold one static sound, and produces their per-platform
 * targets. A file can be identified by its name pattern or by its first sixteen bytes. Load takes
 * just the description from the stream and hands it to the sound as a file name, so the sound does
 * the reading. Finalisation works from the file on disk, through the external compressor or a
 * plain copy.
 */
#include "engine/sound/wave_file_type.h"

#include "core/errors/exception.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/target_platforms.h"
#include "core/paths/paths.h"
#include "core/resources/resource_file.h"
#include "core/system/process.h"
#include "core/text/compare.h"
#include "core/text/wildcard.h"
#include "engine/sound/sound.h"

using QuorvelEngine::CException;
using QuorvelEngine::CFileException;

namespace {
BOOL ChunkAt(const UBYTE *pub, const CHAR *strID) {
  // The fifth character ends the string for the comparison; the caller must supply four readable
  // bytes.
  const CHAR strFound[5] = {CHAR(pub[0]), CHAR(pub[1]), CHAR(pub[2]), CHAR(pub[3]), 0};
  return strCompareNoCase(strFound, strID) == 0;
}

// Runs the compressor with an argument vector, so that no file name can
// change what runs.
void CompressWave(const CString &strSource, const CString &strTarget) {
  // The target's directory must exist before the compressor is told to write there.
  filCreateDirectoryPath(strGetPath(strTarget.Text()));
  CStaticStackArray<CString> astrCommand;
  astrCommand.Push() = SND_WAVE_COMPRESSOR;
  astrCommand.Push() = filVirtualToNativePath(strSource.Text());
  astrCommand.Push() = filVirtualToNativePath(strTarget.Text());
  conInfo("%1\n", strPrintF("%1 %2 %3", astrCommand[0], astrCommand[1], astrCommand[2]));
  const SLONG slExitCode = sysRunShellCommand(astrCommand);
  if (slExitCode == 0) return;
  // Whatever the compressor left is not a whole wave.
  if (filFileExistsOnDisk(strTarget.Text())) filDeleteFile(strTarget.Text());
  excThrowF("Cannot compress wave, error code %1.", slExitCode);
}
}  // namespace

BOOL CWaveFileType::CanSave(CResourceFile *prf) {
  Ptr<CResource> pres = prf->GetDefaultResource();
  // A default resource flagged RSF_RESOLVE is replaced by what it resolves to, so that the type
  // test sees the real sound; the null check below also covers an empty result.
  if (pres != nullptr && (pres->so_ulFlags & RSF_RESOLVE)) pres = static_cast<CResource *>(pres->Resolve());
  return pres != nullptr && CDataType::IsDerivedFrom(pres->mdGetDataType(), mdGetType<CStaticSound>());
}

void CWaveFileType::Save(CResourceFile *prf) {
  throw CFileException("Saving of wave files is not supported.", prf->GetFileName());
}

BOOL CWaveFileType::MatchesName(const CString &strFileName) {
  return strMatchWildcards(strFileName.Text(), "*.wav") || strMatchWildcards(strFileName.Text(), "*.xwv");
}

BOOL CWaveFileType::Recognise(CStream &strm) {
  UBYTE aub[16];
  if (strm.GetSize() - strm.GetPos() < 16) return FALSE;
  // Peeking leaves the stream position alone, so the stream can still be read from the start.
  // Bytes 4 to 7, the RIFF size, are not examined.
  if (strm.Peek(aub, 16) < 16) return FALSE;
  return ChunkAt(aub, "RIFF") && ChunkAt(aub + 8, "WAVE") && ChunkAt(aub + 12, "fmt ");
}

CResourceFile *CWaveFileType::Load(CStream &strm) {
  const CString strName = strm.GetDescription();
  CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
  CStaticSound *pss = nullptr;
  try {
    pss = new (mdGetType<CStaticSound>()) CStaticSound;
    pss->Load(strName.Text());
    prf->SetFileName(strName.Text());
    prf->AddResource(pss, -1);
  } catch (const CException &ex) {
    // The sound is deleted with the file once it is in it.
    if (pss != nullptr && !pss->IsInFile()) memDeleteObject(pss);
    memDeleteObject(prf);
    // A file exception passes through unchanged; other engine exceptions are rewrapped with the
    // file name, so callers need to handle just one type.
    if (dynamic_cast<const CFileException *>(&ex) != nullptr) throw;
    throw CFileException(ex.GetMessage(), strName);
  }
  return prf;
}

void CWaveFileType::FinalizeFile(CResourceFile *prf, INDEX iPlatform, const CString &strTargetName) {
  if (iPlatform == PLA_XBOX) {
    CompressWave(prf->GetFileName(), strTargetName);
    return;
  }
  resCopyFileForFinalization(prf->GetFileName(), strTargetName);
}

void sndRegisterWaveLoader(void) {
  static CWaveFileType *pwft = nullptr;
  // The constructor registers the handler, so creating it is enough; later calls find the pointer
  // set and do nothing.
  if (pwft == nullptr) pwft = new (nullptr) CWaveFileType;
}
