#pragma once
// Golden metadata files: a small object graph of test classes and the bytes
// of its binary and text files, checked by hand once. The writer's tests
// compare what it writes with them; the reader's tests can read them back.

#include <string>

// Lower-case hex digits of the bytes, two per byte, nothing between them.
std::string GoldenHex(const std::string &strBytes);
// The bytes of a hex text; blanks and line breaks between digits are ignored.
std::string GoldenBytes(const char *strHex);

