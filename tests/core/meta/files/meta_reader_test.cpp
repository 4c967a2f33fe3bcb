/*
 * The tests damage or vary small metadata files and check how the reader answers, either with an
 * exact error message or with the objects it builds. Most inputs start as the bag file of the
 * shared fixture, which is written in binary or text form and then changed by text replacement or
 * by bending the fields of its description before writing. The bytes go into a stream,
 * mdReadMetaFile builds the object graph, and the test deletes the root object itself. A file
 * without objects is put together item by item, since a bag always holds some.
 */
#include <gtest/gtest.h>

#include "core/memory/memory.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/files/meta_loader_resources.h"
#include "core/meta/files/meta_text_parser.h"
#include "tests/core/meta/files/meta_reader_fixture.h"

namespace {
class MetaReader : public ::testing::Test {
protected:
  void SetUp() override { RdRegisterTypes(); }

  // The error of reading the bytes; empty when the read succeeds.
  static std::string ReadError(const std::string &strBytes) {
    // When the read throws, control never reaches the delete, so the object is freed here only
    // after a successful read.
    return RdThrown([&] {
      CStream strm;
      RdFillStream(strm, strBytes);
      const CMetaPointer mp = mdReadMetaFile(strm);
      memDeleteObject(static_cast<CObject *>(mp.mp_pvObject));
    });
  }

  // A default RdBagFile is written in binary form; the text form needs bf_bText set.
  static std::string BinaryBag(void) { return RdWriteBagFile(RdBagFile()); }
  static std::string TextBag(void) {
    RdBagFile bf;
    bf.bf_bText = TRUE;
    return RdWriteBagFile(bf);
  }

  // Changes only the first match, so the search text must be long enough to hit the intended
  // place. If it is missing, the test is marked as failed but goes on with the string unchanged.
  static std::string Replace(std::string str, const std::string &strOld, const std::string &strNew) {
    const size_t i = str.find(strOld);
    EXPECT_NE(i, std::string::npos) << strOld;
    if (i != std::string::npos) str.replace(i, strOld.size(), strNew);
    return str;
  }
  // Gives the value as four bytes, lowest first: 0x1234ABCD becomes CD AB 34 12. The length is
  // passed to the string because a zero byte would otherwise end it early.
  static std::string Word(ULONG ul) {
    const char ach[4] = {char(ul), char(ul >> 8), char(ul >> 16), char(ul >> 24)};
    return std::string(ach, 4);
  }
};
}  // namespace

// An empty stream is refused with the same message as a wrong signature. The swapped cookie is the
// same four bytes in reverse order, which the reader tells apart from a cookie that is simply
// wrong. In the tag message the control byte 0x01 is shown as 0x1F. The length case searches for
// the word 9 together with its nine-character string, because the word alone could match
// elsewhere; 0x7FFFFFF0 is 2147483632 in the message.
TEST_F(MetaReader, BinaryHeaderAndTagErrors) {
  const std::string strBag = BinaryBag();
  const struct {
    std::string strBytes;
    const char *strError;
  } aCases[] = {
      {"ZVQX" + strBag.substr(4), "This is not a metadata file. (<memory stream>)"},
      {"", "This is not a metadata file. (<memory stream>)"},
      {Replace(strBag, Word(0x1234ABCD), Word(0xCDAB3412)), "<memory stream>: Unsupported endianness"},
      {Replace(strBag, Word(0x1234ABCD), Word(0)), "<memory stream>: Wrong endianness cookie 0."},
      {Replace(strBag, "INFO", std::string("IN\x01O", 4)), "<memory stream>: Expected \"INFO\" but found \"IN\x1FO\"."},
      {Replace(strBag, "METAEND ", "METAEND!"), ""},  // the end marker is not read without edit data
      {Replace(strBag, Word(9) + "$Test 1$x", Word(0x7FFFFFF0) + "$Test 1$x"),
       "<memory stream>: Invalid string length 2147483632"},
  };
  for (const auto &c : aCases) EXPECT_EQ(ReadError(c.strBytes), c.strError);
}

TEST_F(MetaReader, TextFormErrorsCarryTheLineNumber) {
  const std::string strBag = TextBag();
  const struct {
    std::string strBytes;
    const char *strError;
  } aCases[] = {
      {Replace(strBag, "MetaData Version 8 {", "MetaData Version -1 {"),
       "<memory stream>(2): Bad metadata format version"},
      {Replace(strBag, "QuorvelEngine2 MetaData", "QuorvelEngine2 Metadota"),
       "<memory stream>(2): Bad metadata header"},
      {Replace(strBag, "Idents: 2", "Idents: 2x"), "<memory stream>(6): Invalid integer ': 2x'"},
      {Replace(strBag, "Types: 16", "Typos: 16"), "<memory stream>(7): Expected keyword 'Types'"},
      {Replace(strBag, "\n  Info {", "\n\n\n  Info {\n\n"), ""},
      {Replace(strBag, "\n  Info {", "\n\n\n  Info {\n\n  }"),
       "<memory stream>(7): Expected keyword 'EditDataStripped'"},
      {Replace(strBag, "Type: Struct", "Type: Structure"), "<memory stream>(27): Unknown type 'Structure'."},
      {Replace(strBag, "ERdShape: 02 00 00 00", "ERdShape: 02 00  00 00"),
       nullptr},  // checked below: raw bytes need exactly one space
      {Replace(strBag, "ERdShape: 02 00 00 00", "ERdShape: 02 0g 00 00"), nullptr},
      {Replace(strBag, ": \"first\"", ": first\""), nullptr},
  };
  // A null expectation means only that some error must come; the essential part of those messages
  // is checked after the loop, without fixing their line number.
  for (const auto &c : aCases) {
    const std::string strError = ReadError(c.strBytes);
    if (c.strError != nullptr) {
      EXPECT_EQ(strError, c.strError);
    } else {
      EXPECT_NE(strError, "");
    }
  }
  // The messages of the raw and string checks.
  EXPECT_NE(ReadError(Replace(strBag, "ERdShape: 02 00 00 00", "ERdShape: 02 00  00 00"))
                .find("Invalid data for simple type"),
            std::string::npos);
  // Only 0 to 9 and a to f can form a byte here, so the message names the offending character.
  EXPECT_NE(ReadError(Replace(strBag, "ERdShape: 02 00 00 00", "ERdShape: 02 0g 00 00")).find("Invalid hex digit 'g'"),
            std::string::npos);
  // Without its opening quote the value is refused and not taken as a bare word.
  EXPECT_NE(ReadError(Replace(strBag, ": \"first\"", ": first\"")).find("Quote (\") expected"), std::string::npos);
}

TEST_F(MetaReader, TextIntegersAndStringsAreReadLeniently) {
  // Labels ignore case, the space after the colon is optional, and a string
  // may go on over several lines.
  std::string strBag = Replace(TextBag(), "Idents: 2", "idents:2");
  // A piece that ends in an escaped line feed without a closing quote goes on at the next opening
  // quote. The indentation before that quote is optional and is not part of the value, so the
  // three pieces join to "fi", "r" and "st" with line feeds between them.
  strBag = Replace(strBag, ": \"first\"", ": \"fi\\n\n  \"r\\n\n\"st\"");
  CStream strm;
  RdFillStream(strm, strBag);
  const CMetaPointer mp = mdReadMetaFile(strm);
  CRdBag *pbag = static_cast<CRdBag *>(mp.mp_pvObject);
  EXPECT_STREQ(pbag->rb_criItems[0]->ri_strName.Text(), "fi\nr\nst");
  memDeleteObject(pbag);
}

// Checks between the sections.
TEST_F(MetaReader, InconsistentSectionsAreRefused) {
  // Each case bends one field of a description that is otherwise consistent, so the message can
  // come only from that field. By default the file has three objects, with the bag as object 0;
  // this is why index 5 is reported as 5/3 and why object 0 cannot stand where a CRdItem is
  // wanted.
  const struct {
    const char *strName;
    std::function<void(RdBagFile &)> pfBend;
    const char *strError;
  } aCases[] = {
      {"file count",
       [](RdBagFile &bf) {
         bf.bf_afiles = {{"A.dat", 0}};
         bf.bf_ctInfoFiles = 2;
       },
       "<memory stream>: Inconsistent number of files"},
      {"file numbering",
       [](RdBagFile &bf) {
         bf.bf_afiles = {{"A.dat", 0}};
         bf.bf_slFirstFileIndex = 1;
       },
       "<memory stream>: Inconsistent numbering of dependent resource files."},
      {"fewer objects", [](RdBagFile &bf) { bf.bf_ctObjects = 2; },
       "<memory stream>: Invalid number of internal objects"},
      {"root type", [](RdBagFile &bf) { bf.bf_slRootTypeInValues = RD_TYPE_ITEM; },
       "<memory stream>: Invalid type index"},
      {"object index",
       [](RdBagFile &bf) {
         bf.bf_aslItems = {1, 5};
       },
       "<memory stream>: Object index out of bounds. (5/3)"},
      {"owned twice", [](RdBagFile &bf) { bf.bf_slOwned = 1; },
       "<memory stream>: Object 1 cannot be owned by object 0"},
      {"wrong object type", [](RdBagFile &bf) { bf.bf_slLastNext = 0; },
       "<memory stream>: Object 0 of type 'CRdBag' cannot be stored as 'CRdItem'"},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    // A new description for each case keeps one bend from carrying over into the next.
    RdBagFile bf;
    c.pfBend(bf);
    EXPECT_EQ(ReadError(RdWriteBagFile(bf)), c.strError);
  }
}

// A type record that breaks off part way is freed with the failed read.
TEST_F(MetaReader, HalfReadTypeRecordIsFreed) {
  CDataType *pdtStruct = mdGetType<CDataType_Struct>();
  // Taken after the types are registered and before the read, so that records which exist anyway
  // count on both sides of the comparison.
  const SLONG ctLive = pdtStruct->dt_mcMemory.dtm_ctLive;
  std::string strBag = TextBag();
  const std::string strList = "StructMembers 4";
  const size_t i = strBag.find(strList);
  ASSERT_NE(i, std::string::npos);
  // More members than follow: the record is read up to the list's end.
  strBag.insert(i + strList.size(), "9");
  EXPECT_NE(ReadError(strBag), "");
  EXPECT_EQ(pdtStruct->dt_mcMemory.dtm_ctLive, ctLive);
}

TEST_F(MetaReader, FileWithNoObjects) {
  CItemWriter w(FALSE);
  // The sections follow in the order the reader takes them, because the binary form expects a
  // given tag at each place.
  w.Header(8);
  w.BeginBlock("Info", "INFO");
  // These are the stripped flag and the counts of files, idents, types and objects. All are zero
  // and agree with the empty lists below, so no consistency check fails before the check for
  // objects.
  for (INDEX i = 0; i < 5; i++) w.Int("", 0);
  for (const char *strTag : {"RFIL", "IDNT", "EXTY", "INTY", "EXOB", "OBTY", "EDTY", "OBJS", "EDOB"}) {
    w.BeginList("", strTag, 0);
  }
  w.Finish(8);
  EXPECT_EQ(ReadError(w.iw_strBytes), "<memory stream>: File with no objects");
}

// Container entries that name no object are dropped unless the member
// allows empty entries.
TEST_F(MetaReader, ContainerDropsEmptyEntries) {
  RdBagFile bf;
  // The -1 names no object, so three stored entries give a container of two.
  bf.bf_aslItems = {1, -1, 2};
  CStream strm;
  RdFillStream(strm, RdWriteBagFile(bf));
  CRdBag *pbag = static_cast<CRdBag *>(mdReadMetaFile(strm).mp_pvObject);
  EXPECT_EQ(pbag->rb_criItems.Count(), 2);
  memDeleteObject(pbag);
}

TEST_F(MetaReader, TextLinesEndWithLfCrLfOrCr) {
  std::string strLf;
  for (char ch : TextBag()) {
    // Carriage returns are removed first so that each line ends in a single line feed, which the
    // loop below can exchange for the ending under test.
    if (ch != '\r') strLf += ch;
  }
  for (const char *strEnd : {"\n", "\r\n", "\r"}) {
    std::string strBag;
    for (char ch : strLf) strBag += ch == '\n' ? std::string(strEnd) : std::string(1, ch);
    CStream strm;
    RdFillStream(strm, strBag);
    const CMetaPointer mp = mdReadMetaFile(strm);
    CRdBag *pbag = static_cast<CRdBag *>(mp.mp_pvObject);
    ASSERT_NE(pbag, nullptr);
    // The ending is printed as a number because control characters would be unreadable in the
    // failure text: 10 is LF, and 13 stands for both CR LF and CR alone.
    EXPECT_STREQ(pbag->rb_criItems[0]->ri_strName.Text(), "first") << int(strEnd[0]);
    memDeleteObject(pbag);
  }
}
