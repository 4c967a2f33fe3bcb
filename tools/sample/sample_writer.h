#pragma once
// Writes what the sample installer is packed from, into a build folder:
// "<out>/setup/Images/" (the pictures, which join the installer's data) and
// "<out>/payload/" (the files the sample installs). Everything comes from
// code and a seed; the same seed gives the same bytes.

#include <cstdint>
#include <string>

// The seed the build uses.
inline constexpr uint32_t SMP_SEED = 0x51A3C0DEu;

// False with the reason in strError when a file could not be written.
bool smpWriteAll(const std::string &strOutput, uint32_t ulSeed, std::string &strError);
