#pragma once
// Macro programs for the resource mutator and the tests of damaged program
// files: a text that uses every kind of statement, and the program parsed
// from it as the metadata writer writes a "*.mac" file; a damaged copy is
// read back as the program's file is and released.

#include <string>

// The text, parsed by the mutator's "macro" kind.
const char *macSeedProgramText(void);
// The "*.mac" file of the program parsed from the text.
std::string macSeedProgramFile(void);
// TRUE when the bytes were read as a program; otherwise the refusal's message
// goes to the string. What was read is released either way.
bool macReadProgramFile(const std::string &strBytes, std::string &strRefusal);
