/*
 * Pins the exact bytes that CBinaryMetaWriter produces. Each case runs a small write on a writer
 * over a memory stream, reads the stream back as a string and compares its hex form with a
 * literal, so a change in width, order or byte order shows up as a readable text difference. The
 * header has its own test because its length depends on the version text.
 */
#include "core/meta/meta_binary_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/files/stream.h"
#include "tests/core/meta/meta_golden.h"

namespace {
std::string BytesOf(const std::function<void(CBinaryMetaWriter &)> &fnWrite) {
  CStream strm;
  strm.OpenMemory();
  CBinaryMetaWriter bmw(&strm);
  fnWrite(bmw);
  std::string str(size_t(strm.GetSize()), '\0');
  // Writing leaves the position behind the last byte, so the read must start from 0 again.
  strm.SetPos(0);
  strm.Read(str.data(), SLONG(str.size()));
  return str;
}
}  // namespace

TEST(MetaBinaryWriterItems, GoldenBytesOfEachItem) {
  static const UBYTE aubRaw[] = {0x0A, 0xFF, 0x00};
  // The item names, such as "Objects", leave no trace in the expected bytes. Numbers are four
  // bytes with the low byte first, so 12 gives 0c000000. A string is its byte count and then its
  // bytes: "a", the line feed and the two bytes C3 A9 make 4.
  const struct {
    const char *strWhat;
    std::function<void(CBinaryMetaWriter &)> fnWrite;
    const char *strHex;
  } aCases[] = {
      {"int", [](CBinaryMetaWriter &w) { w.WriteInt("Objects", 12); }, "0c000000"},
      {"negative int", [](CBinaryMetaWriter &w) { w.WriteInt("Ptr", -1); }, "ffffffff"},
      {"kind", [](CBinaryMetaWriter &w) { w.WriteKind("Type", 7); }, "07000000"},
      {"raw", [](CBinaryMetaWriter &w) { w.WriteRaw("UBYTE", aubRaw, 3); }, "0aff00"},
      {"raw of nothing", [](CBinaryMetaWriter &w) { w.WriteRaw("X", aubRaw, 0); }, ""},
      {"string", [](CBinaryMetaWriter &w) { w.WriteString("Name", "a\n\xC3\xA9"); }, "04000000610ac3a9"},
      {"empty string", [](CBinaryMetaWriter &w) { w.WriteString("Name", ""); }, "00000000"},
      {"block with tag", [](CBinaryMetaWriter &w) { w.BeginBlock("Info", "INFO"); w.EndBlock(); }, "494e464f"},
      {"block without tag", [](CBinaryMetaWriter &w) { w.BeginBlock("Struct", ""); w.EndBlock(); }, ""},
      {"list with tag", [](CBinaryMetaWriter &w) { w.BeginList("Idents", "IDNT", 2); w.EndList(); },
       "49444e5402000000"},
      {"list without tag", [](CBinaryMetaWriter &w) { w.BeginList("L", "", 3); w.EndList(); }, "03000000"},
      {"finish", [](CBinaryMetaWriter &w) { w.Finish(); }, "4d455441454e4420"},
  };
  for (const auto &c : aCases) EXPECT_EQ(GoldenHex(BytesOf(c.fnWrite)), c.strHex) << c.strWhat;
}

TEST(MetaBinaryWriterItems, HeaderCarriesMarkVersionAndVersionText) {
  const std::string str = BytesOf([](CBinaryMetaWriter &w) { w.WriteHeader(); });
  const CString strVersion = mdGetMetaVersionText();
  ASSERT_EQ(str.size(), size_t(20 + strVersion.Length()));
  // The length is built from a single char followed by three zero bytes, so this expectation holds
  // only while the version text is shorter than 256 bytes.
  EXPECT_EQ(GoldenHex(str.substr(0, 20)),
            "5a565145" "4d455441" "cdab3412" "08000000" + GoldenHex(std::string(1, char(strVersion.Length()))) + "000000");
  EXPECT_EQ(str.substr(20), strVersion.Text());
  EXPECT_EQ(strVersion.Text()[0], '$');
}
