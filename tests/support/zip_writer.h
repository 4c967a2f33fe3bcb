#pragma once
// Builds ZIP archives in memory for tests: stored or deflated entries, folder
// entries, and the offsets of every record so a test can damage one field.
// Offsets in the archive count from its own start, so archives can be placed
// back to back after other bytes.

#include <cstdint>
#include <string>
#include <vector>

class CZipWriter {
public:
  struct Entry {
    std::string zwe_strName;
    std::string zwe_strData;
    uint16_t zwe_uwMethod = 8;  // 0 stored, 8 deflated
    bool zwe_bFolder = false;
  };
  // Offsets of the records in the finished archive.
  struct Layout {
    std::vector<size_t> zwl_aLocalHeaders;
    std::vector<size_t> zwl_aDirHeaders;
    size_t zwl_slDirectory = 0;
    size_t zwl_slEndRecord = 0;
  };

  void AddFile(const std::string &strName, const std::string &strData, uint16_t uwMethod = 8);
  void AddFolder(const std::string &strName);
  // The archive's bytes; the layout is filled in.
  std::string Finish(const std::string &strComment = "");
  const Layout &GetLayout(void) const { return zw_layout; }

private:
  std::vector<Entry> zw_aEntries;
  Layout zw_layout;
};

// Raw deflate of the bytes (no zlib header), as archives store them.
std::string zwDeflateRaw(const std::string &strData);
// Little-endian fields in a byte string, for damaging archives.
void zwPut16(std::string &strBytes, size_t slOffset, uint16_t uw);
void zwPut32(std::string &strBytes, size_t slOffset, uint32_t ul);
// Bytes that look like data but hold no archive, reproducible by seed.
std::string zwNoise(size_t ct, uint32_t ulSeed);
