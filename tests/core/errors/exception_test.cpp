/*
 * Checks that exceptions build their messages and own their text, and that error tables answer for
 * codes they do not hold as well as for those they do.
 */
#include "core/errors/error_codes.h"
#include "core/errors/exception.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

using QuorvelEngine::CException;
using QuorvelEngine::CFileException;
using QuorvelEngine::CSimpleException;

TEST(ExceptionsClasses, MessagesAndOwnCopies) {
  CFileException exFile("Cannot open file", CString("Data/a.txt"));
  EXPECT_STREQ(exFile.GetMessage(), "Cannot open file (Data/a.txt)");
  EXPECT_STREQ(exFile.GetFileName().Text(), "Data/a.txt");

  // On the heap, so the original can be destroyed before its copy is read; a copy that shared its
  // text would then point to freed memory.
  auto pexFirst = std::make_unique<CSimpleException>("first");
  const CSimpleException exCopy(*pexFirst);
  const CFileException exFileCopy(exFile);
  pexFirst.reset();
  EXPECT_STREQ(exCopy.GetMessage(), "first");
  EXPECT_STREQ(exFileCopy.GetMessage(), "Cannot open file (Data/a.txt)");

  CSimpleException exAssigned("x");
  exAssigned = exCopy;
  EXPECT_STREQ(exAssigned.GetMessage(), "first");
}

TEST(ExceptionsClasses, ThrowFormatted) {
  try {
    excThrowF("Value %1 out of %2", 5, "range");
    // Reached only if nothing was thrown.
    FAIL();
  } catch (const CException &ex) {
    EXPECT_STREQ(ex.GetMessage(), "Value 5 out of range");
  }
}

TEST(ExceptionsErrorCodes, NamesAndMessages) {
  // Code 2 is listed twice, and the lookup must give the first entry, "E_TWO".
  static const ErrorCode _aec[] = {{1, "E_ONE", "First"}, {2, "E_TWO", "Second"}, {2, "E_TWICE", "Again"}};
  const ErrorCodeTable ect{ARRAYCOUNT(_aec), _aec};
  const ErrorCodeTable ectEmpty{0, nullptr};
  EXPECT_STREQ(errGetErrorName(nullptr, 1), "?");
  EXPECT_STREQ(errGetErrorName(&ect, 2), "E_TWO");
  // A table without the code gives a different name than no table at all, which gives "?".
  EXPECT_STREQ(errGetErrorName(&ect, 3), "DALMORU_UNKNOWN");
  EXPECT_STREQ(errGetErrorMessage(&ect, 1), "First");
  EXPECT_STREQ(errGetErrorMessage(&ectEmpty, 1), "Unknown error");
  EXPECT_STREQ(errGetErrorMessage(nullptr, 1), "Unknown error");
  EXPECT_STREQ(errGetSystemErrorText(ENOENT).Text(), "No such file or directory");
  EXPECT_FALSE(errGetSystemErrorText(123456).IsEmpty());
}
