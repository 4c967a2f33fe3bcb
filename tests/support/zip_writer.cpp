/*
 * Builds a ZIP archive in one pass over the queued entries, writing local headers with data to one
 * string and the central directory to another, which is then appended and closed by the end
 * record. Offsets are noted on the way, so that a test can find a field and overwrite it with the
 * put helpers. Sizes, counts and offsets use the plain 16 and 32-bit fields, so archives must stay
 * within those.
 */
#include "tests/support/zip_writer.h"

#include <stdexcept>
#include <zlib.h>

namespace {

void Append16(std::string &str, uint32_t ul) {
  str.push_back(char(ul & 0xFF));
  str.push_back(char(ul >> 8 & 0xFF));
}

void Append32(std::string &str, uint32_t ul) {
  Append16(str, ul & 0xFFFF);
  Append16(str, ul >> 16);
}

// 2021-06-15 12:34:56 in DOS form.
constexpr uint16_t ZW_TIME = 12 << 11 | 34 << 5 | 56 / 2;
// DOS years count from 1980, so 2021 is stored as 41; seconds are stored halved, 56 as 28.
constexpr uint16_t ZW_DATE = (2021 - 1980) << 9 | 6 << 5 | 15;

}  // namespace

void CZipWriter::AddFile(const std::string &strName, const std::string &strData, uint16_t uwMethod) {
  zw_aEntries.push_back(Entry{strName, strData, uwMethod, false});
}

void CZipWriter::AddFolder(const std::string &strName) {
  zw_aEntries.push_back(Entry{strName, std::string(), 0, true});
}

std::string CZipWriter::Finish(const std::string &strComment) {
  std::string strOut;
  std::string strDir;
  // A second Finish starts with an empty layout, or its offsets would follow those of the first.
  zw_layout = Layout();
  for (const Entry &e : zw_aEntries) {
    const std::string strPacked = e.zwe_uwMethod == 8 ? zwDeflateRaw(e.zwe_strData) : e.zwe_strData;
    // The checksum covers the original bytes, not the packed ones, whatever the method.
    const uint32_t ulCRC = uint32_t(crc32(0, (const Bytef *)e.zwe_strData.data(), uInt(e.zwe_strData.size())));
    const size_t slLocal = strOut.size();
    zw_layout.zwl_aLocalHeaders.push_back(slLocal);
    Append32(strOut, 0x04034B50);
    Append16(strOut, 20);
    Append16(strOut, 0);
    Append16(strOut, e.zwe_uwMethod);
    Append16(strOut, ZW_TIME);
    Append16(strOut, ZW_DATE);
    Append32(strOut, ulCRC);
    Append32(strOut, uint32_t(strPacked.size()));
    Append32(strOut, uint32_t(e.zwe_strData.size()));
    Append16(strOut, uint32_t(e.zwe_strName.size()));
    // The length of the extra field, which must match the four bytes written after the name.
    Append16(strOut, 4);
    strOut += e.zwe_strName;
    Append32(strOut, 0xCAFE0000);  // an extra field the reader must skip
    strOut += strPacked;

    // Counted within the directory for now, as its place is known only after the last entry's
    // data.
    zw_layout.zwl_aDirHeaders.push_back(strDir.size());
    Append32(strDir, 0x02014B50);
    Append16(strDir, 20);
    Append16(strDir, 20);
    Append16(strDir, 0);
    Append16(strDir, e.zwe_uwMethod);
    Append16(strDir, ZW_TIME);
    Append16(strDir, ZW_DATE);
    Append32(strDir, ulCRC);
    Append32(strDir, uint32_t(strPacked.size()));
    Append32(strDir, uint32_t(e.zwe_strData.size()));
    Append16(strDir, uint32_t(e.zwe_strName.size()));
    Append16(strDir, 0);
    // The length of the entry's comment, which must match the three bytes appended after the name.
    Append16(strDir, 3);
    Append16(strDir, 0);
    Append16(strDir, 0);
    // 0x10 is the DOS attribute of a folder.
    Append32(strDir, e.zwe_bFolder ? 0x10 : 0);
    Append32(strDir, uint32_t(slLocal));
    strDir += e.zwe_strName;
    strDir += "c!\n";  // a comment the reader must skip
  }
  zw_layout.zwl_slDirectory = strOut.size();
  for (size_t &sl : zw_layout.zwl_aDirHeaders) sl += zw_layout.zwl_slDirectory;
  strOut += strDir;
  zw_layout.zwl_slEndRecord = strOut.size();
  Append32(strOut, 0x06054B50);
  Append16(strOut, 0);
  Append16(strOut, 0);
  Append16(strOut, uint32_t(zw_aEntries.size()));
  Append16(strOut, uint32_t(zw_aEntries.size()));
  Append32(strOut, uint32_t(strDir.size()));
  Append32(strOut, uint32_t(zw_layout.zwl_slDirectory));
  Append16(strOut, uint32_t(strComment.size()));
  strOut += strComment;
  return strOut;
}

std::string zwDeflateRaw(const std::string &strData) {
  z_stream zs = {};
  // Negative window bits make zlib leave out its header and checksum, as ZIP entries require.
  if (deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // With room for the worst case, a single deflate call with Z_FINISH can take the whole input.
  std::string strOut(deflateBound(&zs, uLong(strData.size())), '\0');
  zs.next_in = (Bytef *)strData.data();
  zs.avail_in = uInt(strData.size());
  zs.next_out = (Bytef *)strOut.data();
  zs.avail_out = uInt(strOut.size());
  const int iResult = deflate(&zs, Z_FINISH);
  strOut.resize(zs.total_out);
  deflateEnd(&zs);
  // Checked after deflateEnd, so that a failure does not leak the stream's state.
  if (iResult != Z_STREAM_END) throw std::runtime_error("deflate");
  return strOut;
}

// Overwrites in place and never grows the string, so both bytes must already exist.
void zwPut16(std::string &strBytes, size_t slOffset, uint16_t uw) {
  strBytes[slOffset] = char(uw & 0xFF);
  strBytes[slOffset + 1] = char(uw >> 8);
}

void zwPut32(std::string &strBytes, size_t slOffset, uint32_t ul) {
  // Low half first: 0x11223344 becomes 44 33 22 11.
  zwPut16(strBytes, slOffset, uint16_t(ul & 0xFFFF));
  zwPut16(strBytes, slOffset + 2, uint16_t(ul >> 16));
}

std::string zwNoise(size_t ct, uint32_t ulSeed) {
  std::string str(ct, '\0');
  uint32_t ul = ulSeed * 2654435761u + 1;
  for (size_t i = 0; i < ct; i++) {
    // The state wraps at 32 bits and depends on the seed alone, so equal seeds give equal bytes.
    ul = ul * 1664525u + 1013904223u;
    // Never 'P', so no archive signature can appear by chance.
    char ch = char(ul >> 24);
    str[i] = ch == 'P' ? 'Q' : ch;
  }
  return str;
}
