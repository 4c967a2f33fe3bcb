#include "core/resources/resource_file_type.h"

#include <algorithm>

#include "core/errors/exception.h"
#include "core/containers/static_array.h"
#include "core/files/replacing_file.h"
#include "core/files/stream.h"
#include "core/log/console.h"
#include "core/resources/resource_file.h"

using QuorvelEngine::CException;

namespace {
struct FileTypeLists {
  CDynamicContainer<CResourceFileType> ftl_cprftLoad;
  CDynamicContainer<CResourceFileType> ftl_cprftSave;
};

FileTypeLists &Lists(void) {
  static FileTypeLists ftl;
  return ftl;
}

// Priorities compare as signed 32-bit values; equal ones keep no defined order.
void SortLists(void) {
  FileTypeLists &ftl = Lists();
  CResourceFileType **aprftLoad = &ftl.ftl_cprftLoad[0];
  std::sort(aprftLoad, aprftLoad + ftl.ftl_cprftLoad.Count(),
            [](CResourceFileType *pA, CResourceFileType *pB) { return pA->GetLoadPriority() > pB->GetLoadPriority(); });
  CResourceFileType **aprftSave = &ftl.ftl_cprftSave[0];
  std::sort(aprftSave, aprftSave + ftl.ftl_cprftSave.Count(),
            [](CResourceFileType *pA, CResourceFileType *pB) { return pA->GetSavePriority() > pB->GetSavePriority(); });
}
}  // namespace

// Priorities are virtual, so the handler enters the lists only when it is
// fully constructed: the derived constructor's first use of the lists, or
// resFindLoadFileType, would otherwise call a pure function.
CResourceFileType::CResourceFileType(void) {}

CResourceFileType::~CResourceFileType() {
  FileTypeLists &ftl = Lists();
  if (ftl.ftl_cprftLoad.Find(this) >= 0) ftl.ftl_cprftLoad.RemoveOrdered(this);
  if (ftl.ftl_cprftSave.Find(this) >= 0) ftl.ftl_cprftSave.RemoveOrdered(this);
}

void CResourceFileType::Register(void) {
  FileTypeLists &ftl = Lists();
  if (ftl.ftl_cprftLoad.Find(this) >= 0) return;
  ftl.ftl_cprftLoad.Add(this);
  ftl.ftl_cprftSave.Add(this);
  SortLists();
}

const CDynamicContainer<CResourceFileType> &resGetLoadFileTypes(void) { return Lists().ftl_cprftLoad; }
const CDynamicContainer<CResourceFileType> &resGetSaveFileTypes(void) { return Lists().ftl_cprftSave; }

CResourceFileType *resFindLoadFileType(CStream &strm) {
  const CString strName = strm.GetDescription();
  const CDynamicContainer<CResourceFileType> &cprft = Lists().ftl_cprftLoad;
  for (INDEX i = 0; i < cprft.Count(); i++) {
    CResourceFileType *prft = cprft[i];
    if (!prft->MatchesName(strName)) continue;
    try {
      if (prft->Recognise(strm)) return prft;
    } catch (const CException &ex) {
      conWarning("%1", ex.GetMessage());
    } catch (...) {
      // A handler that fails in any other way simply does not recognise it.
    }
  }
  return nullptr;
}

CResourceFileType *resFindSaveFileType(CResourceFile *prf) {
  const CDynamicContainer<CResourceFileType> &cprft = Lists().ftl_cprftSave;
  for (INDEX i = 0; i < cprft.Count(); i++) {
    if (cprft[i]->CanSave(prf)) return cprft[i];
  }
  return nullptr;
}

void resCopyFileForFinalization(const CString &strSource, const CString &strTarget) {
  conInfo("Copying '%1' into '%2' because its resource file type does not support finalization.\n", strSource,
          strTarget);
  constexpr SLONG slBlock = 0x10000;
  CStream strmSource;
  strmSource.Open(strSource.Text(), "r");
  // The copy replaces the target only once it is whole.
  CReplacingFile rfTarget;
  rfTarget.Open(strTarget.Text());
  CStaticArray<UBYTE> aubBuffer;
  aubBuffer.New(slBlock);
  for (SLONG slLeft = strmSource.GetSize(); slLeft > 0;) {
    const SLONG slChunk = slLeft < slBlock ? slLeft : slBlock;
    strmSource.Read(&aubBuffer[0], slChunk);
    rfTarget.rf_strm.Write(&aubBuffer[0], slChunk);
    slLeft -= slChunk;
  }
  rfTarget.Commit();
}
