#pragma once
// Parse errors of macro text. Every error is kept, for the whole process, in
// one list; the error nodes of a tree refer to their record by its index, so
// indices keep rising from one parse to the next.

#include "core/containers/static_stack_array.h"
#include "core/errors/exception.h"
#include "core/strings/string.h"

class CMacroError {
public:
  CString mer_strErrorDescription;
  CString mer_strSourceCode;  // kept empty
  INDEX mer_iLineNumber = 0;
};

extern CStaticStackArray<CMacroError> &mac_aParseErrors;

// A parse error leaving a node's parse: the text skipped over and the index
// of the error record.
class CMacroException : public QuorvelEngine::CException {
public:
  CMacroException(const CString &strSkipped, INDEX iErrorIndex);
  const char *GetMessage(void) const override { return mex_strSkipped.Text(); }
  INDEX GetErrorIndex(void) const { return mex_iErrorIndex; }

private:
  CString mex_strSkipped;
  INDEX mex_iErrorIndex;
};

// Skips the rest of the line, marks the skipped text as an error, records
// the error and throws it as a CMacroException.
[[noreturn]] void macThrowParseError(const CString &strMessage, INDEX iLine);
// Empties the list; at shut-down.
void macClearParseErrors(void);
