#pragma once
// Errors a caller can handle travel as exceptions whose only content is text:
// a translated, formatted message and, for file errors, the file's name.
// Exceptions are thrown by value and caught by reference to CException.

#include "core/format/print.h"

namespace QuorvelEngine {

class CException {
public:
  virtual ~CException(void) {}
  // The message, valid while the exception lives.
  virtual const char *GetMessage(void) const = 0;
};

// Owns one heap record holding the message.
class CSimpleException : public CException {
public:
  explicit CSimpleException(const char *strMessage);
  CSimpleException(const CSimpleException &ex);
  CSimpleException &operator=(const CSimpleException &ex);
  ~CSimpleException(void) override;
  const char *GetMessage(void) const override;

private:
  struct Record;
  Record *se_prec;
};

// Owns one heap record holding the message, "message (file name)", and the
// bare file name.
class CFileException : public CException {
public:
  CFileException(const char *strMessage, const CString &strFileName);
  CFileException(const CFileException &ex);
  CFileException &operator=(const CFileException &ex);
  ~CFileException(void) override;
  const char *GetMessage(void) const override;
  const CString &GetFileName(void) const;

private:
  struct Record;
  Record *fe_prec;
};

}  // namespace QuorvelEngine

// Formats the text (normally a translated message) and throws it as a
// CSimpleException.
[[noreturn]] void excThrowFV(const char *strFormat, const FormatArgList &fal);
template <typename... Args> [[noreturn]] inline void excThrowF(const char *strFormat, const Args &...args) {
  const auto faa = fmtMakeArgs(args...);
  excThrowFV(strFormat, faa.List());
}
