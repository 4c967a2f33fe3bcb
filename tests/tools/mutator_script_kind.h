#pragma once
// Compiled script modules for the resource mutator: a module compiled from a
// source of classes, an enumeration, states and a latent function, as the
// module's own writer writes it; a damaged copy is read into a module of its
// own and released with everything the read registered.

#include <string>

// The compiled module's bytes. Starts the compiler on first use.
std::string msCompiledModule(void);
// TRUE when the bytes were read as a compiled module.
bool msReadAndRelease(const std::string &strBytes);
