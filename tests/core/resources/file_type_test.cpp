/*
 * Checks how a handler is chosen for loading and saving a resource file, and what the handlers do
 * when finalizing one. The fixture creates the metadata, text and module handlers, and lookups
 * then go through them by priority. Metadata streams are built in memory to test the reader's
 * refusals. A probe resource records a global writer switch from inside each write, because the
 * switch is back to its old value once finalization returns.
 */
#include "core/resources/resource_file_type.h"

#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/files/meta_binary_writer_file.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/target_platforms.h"
#include "core/meta/types/type_linking.h"
#include "core/resources/meta_file_type.h"
#include "core/resources/module_file_type.h"
#include "core/resources/stock.h"
#include "core/resources/text.h"
#include "core/resources/text_file_type.h"
#include "tests/core/resources/resource_test_support.h"

using QuorvelEngine::CSimpleException;

namespace {
class FileTypeTest : public ResourceTest {
protected:
  void SetUp() override {
    ResourceTest::SetUp();
    pmft = resCreateMetaFileType();
    ptft = txtCreateTextFileType();
    pmodft = resCreateModuleFileType();
  }
  CMetaFileType *pmft = nullptr;
  CTextFileType *ptft = nullptr;
  CModuleFileType *pmodft = nullptr;
};

// Recognises everything by throwing.
class CThrowingFileType : public CResourceFileType {
public:
  // Registering here makes the handler take part in lookups as soon as an object exists, so a test
  // must create it after the checks it should not influence.
  CThrowingFileType(void) { Register(); }
  INDEX GetLoadPriority(void) override { return 10; }
  INDEX GetSavePriority(void) override { return 10; }
  BOOL CanSave(CResourceFile *) override { return FALSE; }
  void Save(CResourceFile *) override {}
  // Accepting every name lets the lookup get as far as Recognise, which is where the throw is
  // wanted.
  BOOL MatchesName(const CString &) override { return TRUE; }
  BOOL Recognise(CStream &) override { throw CSimpleException("cannot look at it"); }
  CResourceFile *Load(CStream &) override { return nullptr; }
  void FinalizeFile(CResourceFile *, INDEX, const CString &) override {}
};

// Also checks that the lookup leaves the stream at its start, since the chosen handler's Load
// reads from the current position.
CResourceFileType *HandlerOf(const char *strPath) {
  CStream strm;
  strm.Open(strPath, "r");
  CResourceFileType *prft = resFindLoadFileType(strm);
  EXPECT_EQ(strm.GetPos(), 0) << strPath;
  return prft;
}

// What the writer's switches were when it last wrote a probe.
BOOL fft_bEditDataAtWrite = FALSE;
// Reset by the test before each case, so that the count covers a single finalization.
INDEX fft_ctWrites = 0;
void NoteWrite(CDataType *, void *) {
  fft_bEditDataAtWrite = md_bKeepEditData;
  fft_ctWrites++;
}
}  // namespace

// A resource that notes every write of it.
class CWriteProbe : public CResource {
public:
  MD_DECLARE_TYPE()
};

// clang-format off
MD_DECLARATIONS(ResourceTest) {
  // Hooks NoteWrite to run before the writer stores a CWriteProbe, which is what makes the counter
  // and the sampled switch follow real writes.
  MD_CLASS(CWriteProbe, CResource, 1)
    MD_OPERATION(MDF_BEFOREWRITE, &NoteWrite)
  MD_END_CLASS()
}  // clang-format on

TEST_F(FileTypeTest, HandlersAreOrderedByPriority) {
  // The fixture creates the handlers in the opposite order, metadata first, so this order can't
  // come from creation.
  const CDynamicContainer<CResourceFileType> &cprft = resGetLoadFileTypes();
  ASSERT_EQ(cprft.Count(), 3);
  EXPECT_EQ(cprft[0], pmodft);
  EXPECT_EQ(cprft[1], ptft);
  EXPECT_EQ(cprft[2], pmft);
  EXPECT_EQ(resGetSaveFileTypes()[2], pmft);
}

TEST_F(FileTypeTest, LoadingHandlerByNameAndFirstBytes) {
  CRootedTree tt;
  // The length is given because the literal has a zero byte after its eight letters; without it
  // the string would end there, at 8 bytes instead of 12.
  const std::string strBinaryMeta = std::string("ZVQEMETA\x00\x80\x01\x02", 12);
  tt.WriteFile("Bin/Game.module", strBinaryMeta);
  tt.WriteFile("Data/Notes.txt", "Plain text\r\n\tindented\n");
  tt.WriteFile("Data/Level.rsc", "QuorvelE text metadata\n");
  tt.WriteFile("Data/Level.bin", strBinaryMeta);
  // Neither text nor the metadata signature, so no handler takes it and the lookup returns null.
  tt.WriteFile("Data/Junk.bin", "\x80\x81\x82");
  const struct {
    const char *strPath;
    CResourceFileType *prftExpected;
  } aCases[] = {
      {"Bin/Game.module", pmodft},                            // by name, whatever the content
      {"Data/Notes.txt", ptft},    {"Data/Level.rsc", ptft},  // metadata in text form is text first
      {"Data/Level.bin", pmft},    {"Data/Junk.bin", nullptr},
  };
  for (const auto &c : aCases) EXPECT_EQ(HandlerOf(c.strPath), c.prftExpected) << c.strPath;

  // A handler whose Recognise throws is passed over with a warning.
  CThrowingFileType tft;
  // The text handler still gets the file, and the warning in the log proves that the throwing
  // handler was asked first.
  EXPECT_EQ(HandlerOf("Data/Notes.txt"), ptft);
  EXPECT_NE(RecentLog(3).find("cannot look at it"), std::string::npos);
}

TEST_F(FileTypeTest, SavingHandler) {
  CResourceFile *prfText = NewResourceFile("Temp/A.txt");
  prfText->AddResource(new (mdGetType<CText>()) CText, -1);
  CResourceFile *prfOther = NewResourceFile("Temp/B.rsc");
  prfOther->AddResource(NewTestResource(), -1);
  // The file with a CText goes to the text handler; the one with a CTestResource falls through to
  // the metadata handler.
  EXPECT_EQ(resFindSaveFileType(prfText), ptft);
  EXPECT_EQ(resFindSaveFileType(prfOther), pmft);
  EXPECT_EQ(ThrownMessage([&] { pmodft->Save(prfOther); }), "Temp/B.rsc: Dynamic module files cannot be saved.");
  memDeleteObject(prfText);
  memDeleteObject(prfOther);
}

TEST_F(FileTypeTest, MetadataFilesMustHoldAResourceFile) {
  CStream strm;
  // Eight bytes of signature are enough for resIsMetaFile, which does not check that anything
  // follows.
  FillMemory(strm, "ZVQEMETA");
  EXPECT_TRUE(resIsMetaFile(strm));
  // Only the signature is there: the reader refuses the rest.
  EXPECT_EQ(ThrownMessage([&] { resLoadMetaResourceFile(strm); }), "EOF reached! (<memory stream>)");

  // A whole metadata file whose root is no resource file.
  CTestResource *ptr = new (mdGetType<CTestResource>()) CTestResource;
  CStream strmResource;
  strmResource.OpenMemory();
  mdWriteMetaFile(strmResource, CMetaPointer(mdGetType<CTestResource>(), ptr));
  memDeleteObject(ptr);
  // Writing left the position at the end; reading has to begin at the signature.
  strmResource.SetPos(0);
  EXPECT_NE(ThrownMessage([&] {
              resLoadMetaResourceFile(strmResource);
            }).find("This is a metadata file, but it is not a resource file."),
            std::string::npos);

  // The counterpart that must load: the root is a CResourceFile, even though it has no name and no
  // resources.
  CResourceFile *prfWritten = NewResourceFile(nullptr);
  CStream strmFile;
  strmFile.OpenMemory();
  mdWriteMetaFile(strmFile, CMetaPointer(mdGetType<CResourceFile>(), prfWritten));
  memDeleteObject(prfWritten);
  strmFile.SetPos(0);
  CResourceFile *prf = resLoadMetaResourceFile(strmFile);
  ASSERT_NE(prf, nullptr);
  memDeleteObject(prf);

  CStream strmText;
  // Seven bytes, shorter than the signature: the answer must be FALSE, not an end-of-file error.
  FillMemory(strmText, "Quorvel");
  EXPECT_FALSE(resIsMetaFile(strmText));
}

// Edit data is dropped only when the platform is PLA_PC and the target ends in .wld, in either
// case. B.wld fails the first condition and C.rsc the second, so both keep it.
TEST_F(FileTypeTest, FinalisingAWorldForThePCStripsEditData) {
  CRootedTree tt;
  CResourceFile *prf = NewResourceFile("Data/Source.rsc");
  prf->AddResource(new (mdGetType<CWriteProbe>()) CWriteProbe, -1);
  const struct {
    INDEX iPlatform;
    const char *strTarget;
    BOOL bEditData;
  } aCases[] = {
      {PLA_PC, "Out/A.WLD", FALSE},
      {PLA_PC, "Out/D.wld", FALSE},
      {PLA_XBOX, "Out/B.wld", TRUE},
      {PLA_PC, "Out/C.rsc", TRUE},
  };
  // Taken before the loop to show that each finalization puts the global switch back, including
  // those that turn it off.
  const BOOL bKeepBefore = md_bKeepEditData;
  for (const auto &c : aCases) {
    fft_ctWrites = 0;
    pmft->FinalizeFile(prf, c.iPlatform, c.strTarget);
    // Written once into memory and once, copied, under the target's name.
    EXPECT_EQ(fft_ctWrites, 2) << c.strTarget;
    EXPECT_EQ(fft_bEditDataAtWrite, c.bEditData) << c.strTarget;
    EXPECT_EQ(md_bKeepEditData, bKeepBefore);
    // rfind from position 0 can match only at the start, so this tests for a leading signature.
    EXPECT_EQ(tt.ReadFile(c.strTarget).rfind("ZVQEMETA", 0), 0u) << c.strTarget;
    // Registered under the target name as given (a lookup would apply the
    // replacement rules to a world's name).
    CDynamicContainer<CResourceFile> cprf;
    resListStockFiles(cprf);
    ASSERT_GT(cprf.Count(), 0);
    // The copy was stocked last, so it is the final entry. It is deleted below, before the next
    // case adds its own.
    CResourceFile *prfCopy = cprf[cprf.Count() - 1];
    EXPECT_STREQ(prfCopy->rf_strFileName.Text(), c.strTarget);
    EXPECT_NE(prfCopy, prf);
    memDeleteObject(prfCopy);
  }
  // Finalizing works on a copy and must not rename the source.
  EXPECT_STREQ(prf->rf_strFileName.Text(), "Data/Source.rsc");
  memDeleteObject(prf);
}

TEST_F(FileTypeTest, PlainCopyForFinalization) {
  CRootedTree tt;
  // That is 131077 bytes, with a 'y' at offset 65536, so a copy that drops the tail or swaps or
  // repeats 64 KiB stretches would not compare equal.
  std::string strBig(0x10000 * 2 + 5, 'x');
  strBig[0x10000] = 'y';
  tt.WriteFile("Data/Big.txt", strBig);
  // No resources are added: the copied bytes come from the file on disk that carries this name.
  CResourceFile *prf = NewResourceFile("Data/Big.txt");
  ptft->FinalizeFile(prf, PLA_PC, "Out/Big.txt");
  EXPECT_EQ(tt.ReadFile("Out/Big.txt"), strBig);
  EXPECT_NE(RecentLog(3).find("Copying 'Data/Big.txt' into 'Out/Big.txt' because its resource file type does not "
                              "support finalization.\n"),
            std::string::npos);
  // A source that is missing leaves no target behind.
  prf->SetFileName("Data/Missing.txt");
  EXPECT_NE(ThrownMessage([&] { ptft->FinalizeFile(prf, PLA_PC, "Out/Missing.txt"); }), "");
  EXPECT_FALSE(tt.Exists("Out/Missing.txt"));
  memDeleteObject(prf);
}
