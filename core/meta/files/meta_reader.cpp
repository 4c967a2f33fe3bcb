#include "core/meta/files/meta_reader.h"

#include "core/errors/exception.h"
#include "core/files/stream.h"

CMetaReader *md_pmrCurrentReader = nullptr;

SLONG CMetaReader::GetPos(void) { return mr_pstrm->GetPos(); }

SLONG CMetaReader::GetBytesLeft(void) {
  const SLONG slLeft = mr_pstrm->GetSize() - GetPos();
  return slLeft > 0 ? slLeft : 0;
}

void CMetaReader::CheckCount(SLONG ctCount, SLONG slMinStoredSize) {
  if (ctCount < 0) ErrorF("Invalid count %1", ctCount);
  const SQUAD slEach = slMinStoredSize > 0 ? slMinStoredSize : 1;
  const SQUAD slNeeded = SQUAD(ctCount) * slEach / GetBytesPerStoredByte();
  if (slNeeded > GetBytesLeft()) ErrorF("Invalid count %1 (only %2 bytes left)", ctCount, GetBytesLeft());
}

void CMetaReader::ErrorText(const CString &strMessage) {
  Error(strMessage);
  // Every form's Error throws; this keeps the promise should one not.
  throw QuorvelEngine::CSimpleException(strMessage);
}
