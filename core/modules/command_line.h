#pragma once
// The command line as one text, split into arguments once at the start of
// the run. Argument 0 is always the executable itself; at most 99 further
// arguments come from the line. Double quotes group, and inside them two
// quotes in a row stand for one quote; only the space and the line feed
// separate, and the line is cut at 1,023 bytes.

#include "core/strings/string.h"

// The argument count's limit, argument 0 included.
constexpr INDEX COR_MAX_ARGUMENTS = 100;
// The line's buffers; the line itself keeps at most one byte less.
constexpr INDEX COR_COMMAND_LINE_SIZE = 1024;

// Fills the argument table from the line (null reads as empty).
void corSplitCommandLine(const CHAR *strCommandLine);
// Arguments including argument 0.
INDEX corGetArgumentCount(void);
// Argument 0 is the executable's virtual path; the empty string outside
// 0 ... count - 1.
CString corGetArgument(INDEX iArgument);

// The one line that splits back into the given arguments, for entries that
// receive an argument vector: each argument that is empty or holds a space,
// a line feed or a double quote is put in double quotes, with each quote of it
// doubled, so that every argument splits back byte for byte (as long as the
// line stays within its 1,023 bytes).
CString corJoinArguments(INDEX ctArguments, const CHAR *const *astrArguments);
