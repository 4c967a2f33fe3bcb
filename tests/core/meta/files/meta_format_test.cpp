/*
 * Checks the helpers and constants of the metadata file format: kind names in both directions,
 * four-byte words in little-endian order, and the signatures a file starts with. The tests share
 * no state and need no types registered. The kind test walks a table, while the others compare
 * fixed bytes and values.
 */
#include "core/meta/files/meta_format.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MetaFormat, KindNamesByValue) {
  static const struct {
    SLONG slKind;
    const char *strName;
  } akn[] = {
      {0, "Simple"},   {1, "ValueField"},    {2, "Pointer"},           {3, "Reference"},         {4, "Array"},
      {5, "Struct"},   {6, "CStaticArray"},  {7, "CStaticStackArray"}, {8, "CDynamicContainer"}, {9, "Function"},
      {10, "Void"},    {11, "SmartPointer"}, {12, "Handle"},           {13, "Typedef"},          {14, "Invalid"},
      {15, "Invalid"}, {17, "Invalid"},      {-1, "Invalid"},
  };
  for (const auto &kn : akn) {
    EXPECT_STREQ(mdGetMetaKindName(kn.slKind), kn.strName) << kn.slKind;
    // Only 0 to 13 are looked up by name again: 14, 15, 17 and -1 share the name "Invalid", which
    // the search answers with -1.
    if (kn.slKind >= 0 && kn.slKind <= 13) {
      EXPECT_EQ(mdFindMetaKindByName(kn.strName), kn.slKind);
    }
  }
}

TEST(MetaFormat, KindNamesIgnoreAsciiCaseOnly) {
  EXPECT_EQ(mdFindMetaKindByName("cstaticstackarray"), 7);
  EXPECT_EQ(mdFindMetaKindByName("SMARTPOINTER"), 11);
  EXPECT_EQ(mdFindMetaKindByName("Invalid"), -1);
  EXPECT_EQ(mdFindMetaKindByName("Struct "), -1);
  EXPECT_EQ(mdFindMetaKindByName(""), -1);
  EXPECT_EQ(mdFindMetaKindByName(nullptr), -1);
}

TEST(MetaFormat, HeaderWordsAreLittleEndian) {
  UBYTE aub[4];
  mdPutLE32(aub, MD_ENDIAN_MARK);
  const UBYTE aubMark[4] = {0xCD, 0xAB, 0x34, 0x12};
  EXPECT_EQ(std::memcmp(aub, aubMark, 4), 0);
  EXPECT_EQ(mdGetLE32(aub), MD_ENDIAN_MARK);
  // A file of the other byte order shows the swapped mark.
  const UBYTE aubOther[4] = {0x12, 0x34, 0xAB, 0xCD};
  EXPECT_EQ(mdGetLE32(aubOther), MD_ENDIAN_MARK_SWAPPED);
  // A negative number has to survive the unsigned word: -1 becomes four 0xFF bytes, and the cast
  // back to SLONG restores the sign.
  mdPutLE32(aub, ULONG(-1));
  EXPECT_EQ(SLONG(mdGetLE32(aub)), -1);
}

TEST(MetaFormat, SignaturesAgreeWithTheHeaders) {
  EXPECT_EQ(std::strncmp(MD_FILE_SIGNATURE_TEXT, MD_TEXT_HEADER_NAME, MD_FILE_SIGNATURE_LENGTH), 0);
  EXPECT_EQ(std::strncmp(MD_FILE_SIGNATURE_BINARY, MD_MAGIC_ENGINE, 4), 0);
  EXPECT_EQ(std::strncmp(MD_FILE_SIGNATURE_BINARY + 4, MD_MAGIC_META, 4), 0);
  EXPECT_EQ(MDH_VERSION_TEXT, 20);
  EXPECT_EQ(MD_FORMAT_VERSION, 8);
}
