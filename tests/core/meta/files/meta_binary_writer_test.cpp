/*
 * Checks what the metadata writer produces, from single items up to whole object graphs,
 * references to resources of other files, writes inside writes and saves to disk. Most tests fill
 * a memory stream and compare its contents with golden data or search them for expected groups.
 * The text or binary form, the handling of edit data and the target platform are chosen through
 * process-wide switches, which the fixtures reset afterwards. The current writer and the walk
 * context are process-wide too, so several tests check that they are null again after a write,
 * whether it succeeded or threw.
 */
#include "core/meta/files/meta_binary_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "core/color/color.h"
#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/meta/types/builtin_records.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "core/meta/files/meta_binary_writer_file.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/target_platforms.h"
#include "core/meta/types/trans_string.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/walk/walker.h"
#include "core/resources/resource_file.h"
#include "os/os_file.h"
#include "tests/core/meta/files/meta_golden.h"
#include "tests/support/temp_tree.h"
#include "tests/support/thrown_message.h"

namespace {
// Runs fnWrite on a writer over a fresh memory stream and returns just the bytes it wrote. The
// flush comes before the bytes are read, so that nothing the writer still holds is missed.
std::string BytesOf(const std::function<void(CBinaryMetaWriter &)> &fnWrite) {
  CStream strm;
  strm.OpenMemory();
  CBinaryMetaWriter bmw(&strm);
  fnWrite(bmw);
  bmw.Flush();
  return GoldenStreamBytes(strm);
}
}  // namespace

TEST(MetaBinaryWriterItems, GoldenBytesOfEachItem) {
  // The line feed and the zero byte show that raw data is neither translated nor cut off at a
  // zero.
  static const UBYTE aubRaw[] = {0x0A, 0xFF, 0x00};
  // In binary form the item names leave no bytes. Integers take four bytes, lowest first, so 12
  // becomes 0c000000. A string is its length in bytes and then the bytes: the one below has three
  // characters but length 4, because its last character takes two bytes in UTF-8.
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
      {"block with tag",
       [](CBinaryMetaWriter &w) {
         // A block's tag is written as its four characters, with no length in front and nothing at
         // the end of the block.
         w.BeginBlock("Info", "INFO");
         w.EndBlock();
       },
       "494e464f"},
      {"block without tag",
       [](CBinaryMetaWriter &w) {
         w.BeginBlock("Struct", "");
         w.EndBlock();
       },
       ""},
      {"list with tag",
       [](CBinaryMetaWriter &w) {
         // The count follows the tag and is taken from the argument: 2 is written although no
         // element follows.
         w.BeginList("Idents", "IDNT", 2);
         w.EndList();
       },
       "49444e5402000000"},
      {"list without tag",
       [](CBinaryMetaWriter &w) {
         w.BeginList("L", "", 3);
         w.EndList();
       },
       "03000000"},
      {"finish", [](CBinaryMetaWriter &w) { w.Finish(); }, "4d455441454e4420"},
  };
  for (const auto &c : aCases) EXPECT_EQ(GoldenHex(BytesOf(c.fnWrite)), c.strHex) << c.strWhat;
}

TEST(MetaBinaryWriterItems, HeaderCarriesMarkVersionAndVersionText) {
  const std::string str = BytesOf([](CBinaryMetaWriter &w) { w.WriteHeader(); });
  const CString strVersion = mdGetMetaVersionText();
  // Four words of four bytes and the length of the version text make 20 bytes; the text follows
  // without a terminating zero.
  ASSERT_EQ(str.size(), size_t(20 + strVersion.Length()));
  // The length is put together as one byte and three zero bytes, which holds for version texts
  // shorter than 256 characters.
  EXPECT_EQ(GoldenHex(str.substr(0, 20)),
            "5a565145"
            "4d455441"
            "cdab3412"
            "08000000" +
                GoldenHex(std::string(1, char(strVersion.Length()))) + "000000");
  EXPECT_EQ(str.substr(20), strVersion.Text());
  EXPECT_EQ(strVersion.Text()[0], '$');
}

// ---- whole files

namespace {
class MetaBinaryWriter : public ::testing::Test {
protected:
  // Made in SetUp and freed in TearDown. A test may change the graph but must not free it.
  CGoldenRoot *mbw_pgr = nullptr;

  // Types are registered and the collecting and indexing started before the graph is made;
  // TearDown goes through the same steps backwards.
  void SetUp() override {
    GoldenRegisterTypes();
    mdStartMetaCollect();
    mdStartMetaIndex();
    mbw_pgr = GoldenMakeGraph();
  }
  void TearDown() override {
    GoldenFreeGraph(mbw_pgr);
    mdStopMetaIndex();
    mdStopMetaCollect();
    // A switch left on by one test would change the output of those that follow.
    md_bSaveAsText = FALSE;
    md_bStripEditData = FALSE;
    md_bKeepEditData = FALSE;
  }
  CMetaPointer Root(void) const { return CMetaPointer(mdGetType<CGoldenRoot>(), mbw_pgr); }
  // Leaves md_bSaveAsText as it was set, so a later write in the same test that does not set it
  // uses the form chosen last.
  std::string Written(BOOL bText) const {
    md_bSaveAsText = bText;
    CStream strm;
    strm.OpenMemory();
    mdWriteMetaFile(strm, Root());
    return GoldenStreamBytes(strm);
  }
};
}  // namespace

TEST_F(MetaBinaryWriter, GoldenGraphInBothForms) {
  // Compared as hex so that a mismatch in binary data can be read in the failure message.
  EXPECT_EQ(GoldenHex(Written(FALSE)), GoldenHex(GoldenBinaryFile()));
  EXPECT_EQ(Written(TRUE), GoldenTextFile());
  // Nothing of the write stays behind.
  EXPECT_EQ(md_pmwCurrentWriter, nullptr);
  EXPECT_EQ(md_pstrmCurrentWrite, nullptr);
  EXPECT_EQ(mdGetWalkContext(), nullptr);
}

TEST_F(MetaBinaryWriter, MembersLeftOutAndEditData) {
  // Edit data is written only when it is to be kept and is not to be stripped; with both switches
  // on, stripping wins. The combinations are tried in both forms.
  const struct {
    BOOL bKeepEditData;
    BOOL bStrip;
    const char *strStripped;
    bool bEditMember;
  } aCases[] = {
      {FALSE, FALSE, "EditDataStripped: 1", false},
      {FALSE, TRUE, "EditDataStripped: 1", false},
      {TRUE, TRUE, "EditDataStripped: 1", false},
      {TRUE, FALSE, "EditDataStripped: 0", true},
  };
  for (const auto &c : aCases) {
    md_bKeepEditData = c.bKeepEditData;
    md_bStripEditData = c.bStrip;
    const std::string str = Written(TRUE);
    EXPECT_NE(str.find(c.strStripped), std::string::npos) << c.bKeepEditData << c.bStrip;
    EXPECT_EQ(str.find("gr_iEditOnly {") != std::string::npos, c.bEditMember) << c.bKeepEditData << c.bStrip;
    // The member list of the root's record lists the edit member only with it.
    EXPECT_EQ(str.find("StructMembers 9 {") != std::string::npos, c.bEditMember);
    // These members stay out under every combination, so keeping edit data does not bring them
    // back.
    for (const char *strAbsent : {"gr_iTemporary", "gr_strHidden", "gi_iCache", "hidden"}) {
      EXPECT_EQ(str.find(strAbsent), std::string::npos) << strAbsent;
    }
    // Strings are stored as plain bytes in the binary form, so the hidden text would show up here
    // as well.
    const std::string strBinary = Written(FALSE);
    EXPECT_EQ(strBinary.find("hidden"), std::string::npos);
  }
}

TEST_F(MetaBinaryWriter, EmptyPlainArrayIsItsCountAlone) {
  mbw_pgr->gr_aubBytes.Clear();
  const std::string str = GoldenHex(Written(FALSE));
  // "STAR" with count 0, directly followed by the string array's "STAR".
  EXPECT_NE(str.find("5354415200000000"
                     "5354415202000000"),
            std::string::npos);
  // The text form still opens and closes the group around nothing, with CR LF at the line ends.
  EXPECT_NE(Written(TRUE).find("StaticArray 0 {\r\n          }\r\n"), std::string::npos);
}

TEST_F(MetaBinaryWriter, FailuresLeaveNoWriteBehind) {
  CStream strm;
  strm.OpenMemory();
  // No object: a file every reader would refuse is not written.
  EXPECT_THROW(mdWriteMetaFile(strm, CMetaPointer()), QuorvelEngine::CException);
  // The refusal comes before the first byte, so not even a header is left in the stream.
  EXPECT_EQ(strm.GetSize(), 0);
  // A member type that cannot be resolved fails the write after the header.
  CDataType_Struct *pdts = static_cast<CDataType_Struct *>(mdGetType<CGoldenItem>());
  const CDataTypeRef dtrOld = pdts->dts_asmMembers[1].sm_dtrType;
  // The type record is shared by the whole process. ThrownMessage catches the exception, so the
  // old member type is put back before anything else is checked or written.
  pdts->dts_asmMembers[1].sm_dtrType = CDataTypeRef("NoSuchGoldenType");
  const std::string strMessage = ThrownMessage([&] { mdWriteMetaFile(strm, Root()); });
  pdts->dts_asmMembers[1].sm_dtrType = dtrOld;
  EXPECT_EQ(strMessage, "Cannot resolve type 'NoSuchGoldenType'");
  EXPECT_EQ(md_pmwCurrentWriter, nullptr);
  EXPECT_EQ(md_pstrmCurrentWrite, nullptr);
  EXPECT_EQ(mdGetWalkContext(), nullptr);
  // The next write works as before.
  EXPECT_EQ(GoldenHex(Written(FALSE)), GoldenHex(GoldenBinaryFile()));
}

// ---- saving to a file

namespace {
// The hook is a plain function without room for extra data, so the point and the error to report
// are passed to it through these two. -1 selects no point.
INDEX _iFaultPoint = -1;
SLONG _slFaultError = 0;
// Returns the chosen error at the chosen point and 0, meaning no fault, everywhere else.
SLONG InjectFault(INDEX iPoint) { return iPoint == _iFaultPoint ? _slFaultError : 0; }
}  // namespace

TEST_F(MetaBinaryWriter, SaveReplacesTheFileOnlyWhenWhole) {
  CTempTree tt;
  filSetRootDirectory(tt.Root().c_str());
  // With an older file in place, the check below shows that its contents are replaced and not just
  // that a file is created.
  tt.WriteFile("Data/Installation.dat", "old record");
  mdSaveObjectToFile("Data/Installation.dat", Root());
  EXPECT_EQ(GoldenHex(tt.ReadFile("Data/Installation.dat")), GoldenHex(GoldenBinaryFile()));
  // The save works through a temporary neighbour, which must be gone once it has finished.
  EXPECT_FALSE(tt.Exists("Data/Installation.dat.tmp~"));

  // A disk that fills up or fails to make the data durable: the save throws
  // and the previous file stays byte for byte.
  tt.WriteFile("Data/Installation.dat", "old record");
  // Covers a failed write, a failed sync and a failed close. Each round relies on the one before
  // having left "old record" in place.
  for (const auto &fault : {std::pair<INDEX, SLONG>{OFF_WRITE, ENOSPC}, {OFF_SYNC, EIO}, {OFF_CLOSE, EIO}}) {
    _iFaultPoint = fault.first;
    _slFaultError = fault.second;
    os_pfFileFault = InjectFault;
    EXPECT_THROW(mdSaveObjectToFile("Data/Installation.dat", Root()), QuorvelEngine::CException) << fault.first;
    // The hook is taken out before the file is read back, so that only the save meets the fault.
    os_pfFileFault = nullptr;
    EXPECT_EQ(tt.ReadFile("Data/Installation.dat"), "old record") << fault.first;
    EXPECT_FALSE(tt.Exists("Data/Installation.dat.tmp~")) << fault.first;
  }
  EXPECT_EQ(md_pmwCurrentWriter, nullptr);
  EXPECT_EQ(mdGetWalkContext(), nullptr);
}

TEST_F(MetaBinaryWriter, SaveRefusesAReadOnlyFile) {
  CTempTree tt;
  filSetRootDirectory(tt.Root().c_str());
  tt.WriteFile("Installation.dat", "old record");
  // On POSIX systems, renaming over a file needs rights to its folder, not to the file. A save
  // that ends in a rename therefore has to check for read-only itself.
  std::filesystem::permissions(tt.Path("Installation.dat"), std::filesystem::perms::owner_read);
  EXPECT_THROW(mdSaveObjectToFile("Installation.dat", Root()), QuorvelEngine::CException);
  EXPECT_EQ(tt.ReadFile("Installation.dat"), "old record");
  EXPECT_FALSE(tt.Exists("Installation.dat.tmp~"));
}

TEST(MetaBinaryWriterFiles, OneEntryPerFileWithTheCommonFlags) {
  const INDEX iSounds = mdAddWriteResourceFile("Sounds/Step.ogg", nullptr, MDRF_PROXY_BOUND);
  // Index 1 is right only if the list was empty when the test began, so the test also empties it
  // at the end.
  EXPECT_EQ(mdAddWriteResourceFile("Models/Box.mdl", nullptr, MDRF_ALL), 1);
  // Names are compared without regard to case. The existing index comes back, and the entry keeps
  // the spelling it was first given.
  EXPECT_EQ(mdAddWriteResourceFile("SOUNDS/step.OGG", nullptr, 0), iSounds);
  EXPECT_EQ(mdAddWriteResourceFile("Models/box.mdl", nullptr, MDRF_WEAK_DEPENDENCY), 1);
  ASSERT_EQ(md_astrWriteFileNames.Count(), 2);
  EXPECT_STREQ(md_astrWriteFileNames[0].Text(), "Sounds/Step.ogg");
  // Flags are combined with AND: the proxy flag and 0 give 0, while MDRF_ALL and the weak flag
  // leave the weak flag.
  EXPECT_EQ(md_aulWriteFileFlags[0], 0u);
  EXPECT_EQ(md_aulWriteFileFlags[1], ULONG(MDRF_WEAK_DEPENDENCY));
  // The three arrays run in parallel, one element per file in each, so they are emptied together.
  md_astrWriteFileNames.Clear();
  md_aprfWriteFiles.Clear();
  md_aulWriteFileFlags.Clear();
}

// ---- references to resources of other files

class CWriterTestResource : public CResource {
public:
  MD_DECLARE_TYPE()
  INDEX wtr_iValue = 0;
};

// Both members have the same type and differ only in the flags declared below, so a test picks the
// flag by picking the member.
class CWriterTestHolder : public CObject {
public:
  MD_DECLARE_TYPE()
  Ptr<CResource> wth_presProxied;  // reached through a member flagged 0x20000
  Ptr<CResource> wth_presPlain;
};

// The block takes effect when mdProcessModuleDeclarations is called with this name, which the
// fixture does in SetUp.
MD_DECLARATIONS(MetaWriterResources) {
  MD_CLASS(CWriterTestResource, CResource, 1)
    MD_MEMBER(INDEX, wtr_iValue, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CWriterTestHolder, CObject, 1)
    MD_MEMBER(Ptr<CResource>, wth_presProxied, 1, MDRF_PROXY_BOUND)
    MD_MEMBER(Ptr<CResource>, wth_presPlain, 2, 0)
  MD_END_CLASS()
}

namespace {
class MetaBinaryWriterResources : public MetaBinaryWriter {
protected:
  CResourceFile mbwr_rfSounds;
  CResourceFile mbwr_rfMemory;
  // The first two belong to the sound file and the third to the in-memory file. The fixture
  // deletes them itself in TearDown.
  CWriterTestResource *mbwr_apres[3] = {};
  // Being a member of the fixture, it outlives the test body, so its pointers have to be cleared
  // before the resources are deleted.
  CWriterTestHolder mbwr_wth;

  void SetUp() override {
    MetaBinaryWriter::SetUp();
    // The resource base stands in for its registration by the resources
    // code when that has not registered it.
    if (mdFindDataTypeByName("CResource") == nullptr) {
      mdRegisterDataType(new (mdGetType<CDataType_Struct>()) CDataType_Struct(
          "CResource", 1, mdGetType<CSmartObject>()->dt_pdtfFunctions, ULONG(DTF_ABSTRACT), SLONG(sizeof(CResource)),
          CDataTypeRef("CSmartObject")));
    }
    mdProcessModuleDeclarations("MetaWriterResources");
    // Both new classes have CResource in their declarations, so it has to be registered by the
    // time the types are linked here.
    mdUpdateDataTypes();
    mbwr_rfSounds.SetFileName("Sounds/Step.ogg");
    mbwr_rfMemory.SetFileName("<memory 1>");
    for (INDEX i = 0; i < 3; i++) mbwr_apres[i] = new (mdGetType<CWriterTestResource>()) CWriterTestResource;
    // The IDs 4 and 7 differ from the array positions, so a written position cannot pass for a
    // resource ID.
    mbwr_rfSounds.AddResource(mbwr_apres[0], 4);
    mbwr_rfSounds.AddResource(mbwr_apres[1], 7);
    mbwr_rfMemory.AddResource(mbwr_apres[2], 1);
  }
  // The holder's pointers go first, then the files' lists, and only then the resources. Deleting
  // earlier would leave references to freed objects. The base class comes last because it stops
  // the index and the collecting.
  void TearDown() override {
    mbwr_wth.wth_presProxied = nullptr;
    mbwr_wth.wth_presPlain = nullptr;
    mbwr_rfSounds.rf_crsShared.Clear();
    mbwr_rfMemory.rf_crsShared.Clear();
    for (CWriterTestResource *pres : mbwr_apres) delete pres;
    md_slSavePlatform = -1;
    MetaBinaryWriter::TearDown();
  }
  // Does the same as Written, with the holder as root instead of the golden graph.
  std::string Saved(BOOL bText) {
    md_bSaveAsText = bText;
    CStream strm;
    strm.OpenMemory();
    mdWriteMetaFile(strm, CMetaPointer(mdGetType<CWriterTestHolder>(), &mbwr_wth));
    return GoldenStreamBytes(strm);
  }
};
}  // namespace

TEST_F(MetaBinaryWriterResources, ResourcesOfOtherFilesAreReferenced) {
  mbwr_wth.wth_presProxied = mbwr_apres[0];
  mbwr_wth.wth_presPlain = mbwr_apres[1];
  // One file entry, bound through proxies only if both references asked.
  std::string str = Saved(TRUE);
  EXPECT_NE(str.find("ResourceFiles 1 {\r\n    File: 0\r\n    Flags: 0\r\n    FileName: \"Sounds/Step.ogg\"\r\n"),
            std::string::npos)
      << str;
  // The root is object 0, so the two external objects get 1 and 2. Both name file 0 and differ in
  // the resource ID.
  EXPECT_NE(str.find("ExternalObjects 2 {\r\n    Object: 1\r\n    File: 0\r\n    ResID: 4\r\n"), std::string::npos);
  EXPECT_NE(str.find("    Object: 2\r\n    File: 0\r\n    ResID: 7\r\n"), std::string::npos);
  // Only the holder is stored in this file, so its type is the only one listed for internal
  // objects.
  EXPECT_NE(str.find("InternalObjectTypes 1 {"), std::string::npos);

  // Both references asking: the flag stays; saving for the Xbox renames.
  mbwr_wth.wth_presPlain = nullptr;
  md_slSavePlatform = PLA_XBOX;
  str = Saved(TRUE);
  // 131072 is 0x20000, the flag of the proxied member, now the only reference to the file.
  EXPECT_NE(str.find("Flags: 131072\r\n    FileName: \"Sounds/Step.wma\"\r\n"), std::string::npos) << str;
  md_slSavePlatform = PLA_PC;
  // Only the written name was changed: the resource file still has its own, as this save for the
  // PC shows.
  EXPECT_NE(Saved(TRUE).find("FileName: \"Sounds/Step.ogg\""), std::string::npos);
}

TEST_F(MetaBinaryWriterResources, AnInMemoryFileCannotBeReferenced) {
  mbwr_wth.wth_presPlain = mbwr_apres[2];
  md_bSaveAsText = TRUE;
  CStream strm;
  strm.OpenMemory();
  const std::string strMessage =
      ThrownMessage([&] { mdWriteMetaFile(strm, CMetaPointer(mdGetType<CWriterTestHolder>(), &mbwr_wth)); });
  EXPECT_NE(strMessage.find("cannot be saved because it references unnamed file <memory 1>."), std::string::npos)
      << strMessage;
  // The message starts with the description of the stream being written, so the user learns which
  // file could not be saved.
  EXPECT_EQ(strMessage.find(strm.GetDescription().Text()), 0u) << strMessage;
  // Nothing after the resource files' group was written.
  const std::string str = GoldenStreamBytes(strm);
  // The group's head with its count is already out when the file name is refused, so the output
  // ends right behind the opening brace.
  const std::string strEnd = "\n  ResourceFiles 1 {\r\n";
  EXPECT_EQ(str.substr(str.size() - strEnd.size()), strEnd);
  EXPECT_EQ(md_pmwCurrentWriter, nullptr);
  EXPECT_EQ(mdGetWalkContext(), nullptr);
}

// ---- the built-in types' own encodings

class CWriterTestBuiltIns : public CObject {
public:
  MD_DECLARE_TYPE()
  CTypePtr wtb_tpType;
  CMetaHandle wtb_mhTarget;
  CTransString wtb_tsText;
  COLOR wtb_colTint = 0;
};

// clang-format off
MD_DECLARATIONS(MetaWriterBuiltIns) {
  MD_CLASS(CWriterTestBuiltIns, CObject, 1)
    MD_MEMBER(CTypePtr, wtb_tpType, 1, 0)
    MD_MEMBER(CMetaHandle, wtb_mhTarget, 2, 0)
    MD_MEMBER(CTransString, wtb_tsText, 3, 0)
    MD_MEMBER(COLOR, wtb_colTint, 4, 0)
  MD_END_CLASS()
}  // clang-format on

TEST_F(MetaBinaryWriter, BuiltInTypesWriteThemselves) {
  mdProcessModuleDeclarations("MetaWriterBuiltIns");
  mdUpdateDataTypes();
  CWriterTestBuiltIns wtb;
  wtb.wtb_tpType.tp_pdtType = mdGetType<CGoldenItem>();
  // The item belongs to the golden graph; the handle only refers to it.
  CGoldenItem *pgi = mbw_pgr->gr_cItems[1];
  wtb.wtb_mhTarget = CMetaHandle(pgi, mdGetType<CGoldenItem>());
  wtb.wtb_tsText.ts_strHeader = "0000ABCD";
  wtb.wtb_tsText.ts_strValue = "Next";
  wtb.wtb_colTint = 0xFF00FF80;
  md_bSaveAsText = TRUE;
  CStream strm;
  strm.OpenMemory();
  mdWriteMetaFile(strm, CMetaPointer(mdGetType<CWriterTestBuiltIns>(), &wtb));
  const std::string str = GoldenStreamBytes(strm);
  // The handle's object is collected as object 1, its type indexed for the
  // type pointer; the translated string's group stays open to the end.
  EXPECT_NE(str.find("InternalObjectTypes 2 {"), std::string::npos) << str;
  // Member names also occur earlier in the type records, so the search is limited to the part that
  // holds the values.
  const size_t iValues = str.find("InternalObjects 2 {");
  ASSERT_NE(iValues, std::string::npos);
  const std::string strValues = str.substr(iValues);
  // Only the start of the line is matched, because the index of the type is not fixed by this
  // test.
  const size_t iTypeIndex = strValues.find("wtb_tpType {\r\n          : ");
  ASSERT_NE(iTypeIndex, std::string::npos) << strValues;
  EXPECT_NE(strValues.find("wtb_mhTarget {\r\n          : 1\r\n"), std::string::npos) << strValues;
  EXPECT_NE(strValues.find("wtb_tsText {\r\n           {\r\n            : \"0000ABCD\"\r\n            : \"Next\"\r\n"
                           "          }\r\n"),
            std::string::npos)
      << strValues;
  // The colour is written as a signed 32-bit number: 0xFF00FF80 is 4278255488, and less 4294967296
  // that gives -16711808.
  EXPECT_NE(strValues.find("wtb_colTint {\r\n            : -16711808\r\n"), std::string::npos) << strValues;
  EXPECT_EQ(str.substr(str.size() - 12), "    }\r\n  }\r\n");
}

// ---- a write inside a write

class CWriterTestNesting : public CObject {
public:
  MD_DECLARE_TYPE()
  CString wtn_strName;
  CGoldenRoot *wtn_pgrSaved = nullptr;  // saved to a file of its own before this object is written
};

namespace {
// Carries the nested file's bytes out of the hook, which has no return value to hand them back.
std::string _strNested;
// Runs before the object is written, while the outer write is under way. With no graph set it does
// nothing, which gives the test a plain write to compare with.
void WriteNestedFile(CDataType *, void *pv) {
  CWriterTestNesting &wtn = *static_cast<CWriterTestNesting *>(pv);
  if (wtn.wtn_pgrSaved == nullptr) return;
  CStream strm;
  strm.OpenMemory();
  mdWriteMetaFile(strm, CMetaPointer(mdGetType<CGoldenRoot>(), wtn.wtn_pgrSaved));
  _strNested = GoldenStreamBytes(strm);
}
}  // namespace

// clang-format off
MD_DECLARATIONS(MetaWriterNesting) {
  // The graph pointer is not declared as a member, so it never enters the file and setting it
  // cannot change the outer bytes.
  MD_CLASS(CWriterTestNesting, CObject, 1)
    MD_MEMBER(CString, wtn_strName, 1, 0)
    MD_OPERATION(MDF_BEFOREWRITE, &WriteNestedFile)
  MD_END_CLASS()
}
// clang-format on

TEST_F(MetaBinaryWriter, WriteInsideAWriteLeavesTheOuterWhole) {
  mdProcessModuleDeclarations("MetaWriterNesting");
  mdUpdateDataTypes();
  CWriterTestNesting wtn;
  wtn.wtn_strName = "outer";
  const CMetaPointer mp(mdGetType<CWriterTestNesting>(), &wtn);
  CStream strmAlone;
  strmAlone.OpenMemory();
  // This first write, with the graph pointer still null, gives the bytes expected of the outer
  // file.
  mdWriteMetaFile(strmAlone, mp);
  wtn.wtn_pgrSaved = mbw_pgr;
  CStream strmOuter;
  strmOuter.OpenMemory();
  mdWriteMetaFile(strmOuter, mp);
  EXPECT_EQ(GoldenHex(GoldenStreamBytes(strmOuter)), GoldenHex(GoldenStreamBytes(strmAlone)));
  // The nested write has to be whole too, and in binary form, since the fixture leaves the text
  // switch off.
  EXPECT_EQ(GoldenHex(_strNested), GoldenHex(GoldenBinaryFile()));
  EXPECT_EQ(md_pmwCurrentWriter, nullptr);
  EXPECT_EQ(mdGetWalkContext(), nullptr);
}
