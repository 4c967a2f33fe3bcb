#pragma once
// The program image at the start of a file: archives appended to an
// executable follow its image, and in front of the first of them lies the
// image itself.

#include "core/types.h"

// The size of the 64-bit ELF image the file begins with, up to the end of its
// section table, which the linker writes last; -1 when the file does not
// begin with one or cannot be read.
SQUAD filProgramImageSize(const CHAR *strVirtualPath);
