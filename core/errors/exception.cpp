/*
 * Implements the text-carrying exceptions, each owning one record on the engine heap. NewRecord
 * and DeleteRecord pair allocation with construction and destruction with release, and the copy
 * operations duplicate the record's contents rather than share the pointer. excThrowFV formats a
 * message and throws it as a CSimpleException.
 */
#include "core/errors/exception.h"

#include "core/memory/memory.h"

#include <new>
#include <utility>

namespace QuorvelEngine {

namespace {
// Records live on the engine heap without a data type of their own.
template <typename Record, typename... Args> Record *NewRecord(Args &&...args) {
  void *pv = memAllocate(sizeof(Record), nullptr);
  return new (pv) Record{std::forward<Args>(args)...};
}

// Undoes NewRecord: placement new needs an explicit destructor call, and the memory goes back
// through memFree, not delete. Accounting comes first, while the record still exists.
template <typename Record> void DeleteRecord(Record *prec) {
  if (prec == nullptr) return;
  memAccountFree(prec, nullptr);
  prec->~Record();
  memFree(prec);
}
}  // namespace

struct CSimpleException::Record {
  CString sr_strMessage;
};

CSimpleException::CSimpleException(const char *strMessage) : se_prec(NewRecord<Record>(CString(strMessage))) {}

// A new record for each copy lets the original and the copy be destroyed independently; a shared
// pointer would be freed twice.
CSimpleException::CSimpleException(const CSimpleException &ex)
    : CException(ex), se_prec(NewRecord<Record>(ex.se_prec->sr_strMessage)) {}

CSimpleException &CSimpleException::operator=(const CSimpleException &ex) {
  if (this != &ex) se_prec->sr_strMessage = ex.se_prec->sr_strMessage;
  return *this;
}

CSimpleException::~CSimpleException(void) { DeleteRecord(se_prec); }

const char *CSimpleException::GetMessage(void) const { return se_prec->sr_strMessage.Text(); }

struct CFileException::Record {
  CString fr_strMessage;
  CString fr_strFileName;
};

// "Cannot open" and "a.txt" give the message "Cannot open (a.txt)", while the bare name is kept
// for GetFileName.
CFileException::CFileException(const char *strMessage, const CString &strFileName)
    : fe_prec(NewRecord<Record>(strPrintF("%1 (%2)", strMessage, strFileName), strFileName)) {}

CFileException::CFileException(const CFileException &ex)
    : CException(ex), fe_prec(NewRecord<Record>(ex.fe_prec->fr_strMessage, ex.fe_prec->fr_strFileName)) {}

CFileException &CFileException::operator=(const CFileException &ex) {
  if (this != &ex) {
    fe_prec->fr_strMessage = ex.fe_prec->fr_strMessage;
    fe_prec->fr_strFileName = ex.fe_prec->fr_strFileName;
  }
  return *this;
}

CFileException::~CFileException(void) { DeleteRecord(fe_prec); }

const char *CFileException::GetMessage(void) const { return fe_prec->fr_strMessage.Text(); }

const CString &CFileException::GetFileName(void) const { return fe_prec->fr_strFileName; }

}  // namespace QuorvelEngine

[[noreturn]] void excThrowFV(const char *strFormat, const FormatArgList &fal) {
  // The formatted temporary lives until the exception is constructed, so its text pointer is valid
  // there.
  throw QuorvelEngine::CSimpleException(strPrintFV(strFormat, fal).Text());
}
