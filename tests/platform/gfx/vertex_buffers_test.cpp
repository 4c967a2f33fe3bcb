/*
 * Follows the bytes of a vertex buffer as they move between the object's own content array and the
 * buffer of the graphics API, through uploads, release, cloning, files and memory counts. The
 * global md_bKeepEditData decides whether the content stays in the object after an upload, so the
 * tests set it and the fixture puts it back. Living buffers also stand in a global list, which is
 * checked for staying dense and for being readable while another thread changes it.
 */
#include "platform/gfx/vertex_buffers.h"

#include <atomic>
#include <thread>
#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/meta/walk/clone.h"
#include "core/meta/types/data_type.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/walk/walker.h"
#include "core/resources/meta_file_type.h"
#include "core/resources/resource_file.h"
#include "platform/gfx/geometry_buffers.h"
#include "platform/gfx/vertex_buffer_list.h"
#include "tests/platform/gfx/gfx_test_types.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

namespace {
class VertexBufferTest : public ::testing::Test {
protected:
  BOOL vb_bSavedKeep = md_bKeepEditData;
  void SetUp() override { RegisterGfxTestTypes(); }
  void TearDown() override { md_bKeepEditData = vb_bSavedKeep; }
  // Sets the content but uploads nothing, so a test that needs an API buffer calls Upload itself.
  // The caller owns the result and ends it with memDeleteObject, unless it hands it on to a
  // resource file.
  static CVertexBuffer *NewBuffer(const std::vector<UBYTE> &aub, GfxBufferType eType = GFX_STATIC) {
    CVertexBuffer *pvb = new (mdGetType<CVertexBuffer>()) CVertexBuffer;
    pvb->SetContent(eType, SLONG(aub.size()), aub.data());
    return pvb;
  }
  static std::vector<UBYTE> BufferBytes(ULONG ulHandle) {
    const UBYTE *pub = static_cast<const UBYTE *>(gfxLockBuffer(ulHandle, GFX_READONLY, 0, 0));
    // The bytes are copied out before the unlock, since the locked pointer may not be used after
    // it.
    std::vector<UBYTE> aub(pub, pub + gfxGetBufferLength(ulHandle));
    gfxUnlockBuffer(ulHandle);
    return aub;
  }
};
}  // namespace

TEST_F(VertexBufferTest, UploadReleaseAndUploadAgain) {
  md_bKeepEditData = FALSE;
  const std::vector<UBYTE> aub = {1, 2, 3, 4, 5, 6, 7, 8};
  CVertexBuffer *pvb = NewBuffer(aub);
  pvb->Upload(0, 0);
  ASSERT_NE(pvb->vb_ulBuffer, 0u);
  // With edit data off, the upload empties the content array and the API buffer holds the one copy
  // of the bytes.
  EXPECT_EQ(pvb->vb_aubContent.Count(), 0);
  EXPECT_EQ(BufferBytes(pvb->vb_ulBuffer), aub);
  // Releasing has to read the bytes back into the content array before it gives up the API buffer,
  // or the upload below would have nothing to send.
  gfxReleaseAllVertexBuffers();
  EXPECT_EQ(pvb->vb_ulBuffer, 0u);
  ASSERT_EQ(pvb->vb_aubContent.Count(), 8);
  EXPECT_EQ(pvb->vb_aubContent[7], 8);
  gfxUploadAllVertexBuffers();
  ASSERT_NE(pvb->vb_ulBuffer, 0u);
  EXPECT_EQ(BufferBytes(pvb->vb_ulBuffer), aub);
  // A new size makes a new API buffer.
  md_bKeepEditData = TRUE;
  const std::vector<UBYTE> aubLonger = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  // Both the type and the size change here, from 8 to 12 bytes, so the old API buffer cannot be
  // reused.
  pvb->SetContent(GFX_SYSTEM, 12, aubLonger.data());
  pvb->Upload(0, 0);
  const ULONG ulSystem = pvb->vb_ulBuffer;
  EXPECT_EQ(gfxGetBufferLength(ulSystem), 12);
  EXPECT_EQ(pvb->vb_aubContent.Count(), 12);  // edit data kept
  // The same size and type write into the same buffer.
  pvb->vb_aubContent[0] = 7;
  pvb->Upload(0, 0);
  // The handle stays the same, so whoever stored it sees the new bytes.
  EXPECT_EQ(pvb->vb_ulBuffer, ulSystem);
  EXPECT_EQ(BufferBytes(ulSystem)[0], 7);
  memDeleteObject(pvb);
}

TEST_F(VertexBufferTest, CopiesGetTheirOwnBufferAndTheListStaysDense) {
  md_bKeepEditData = FALSE;
  // The list is global and may already hold buffers, so counts and positions are taken relative to
  // this.
  const INDEX ctBefore = gfxGetVertexBufferList().Count();
  CVertexBuffer *pvbA = NewBuffer({1, 2, 3, 4});
  CVertexBuffer *pvbB = NewBuffer({5, 6, 7, 8});
  pvbA->Upload(0, 0);
  CMetaPointer mpCopy;
  // The source has no content left after its upload, so the copy's bytes must come from the API
  // buffer. The copy has a buffer of its own as soon as the clone is done, without a call to
  // Upload.
  mdCloneObject(mpCopy, CMetaPointer(mdGetType<CVertexBuffer>(), static_cast<CObject *>(pvbA)));
  ASSERT_TRUE(mpCopy.IsValid());
  CVertexBuffer *pvbCopy = static_cast<CVertexBuffer *>(static_cast<CObject *>(mpCopy.mp_pvObject));
  EXPECT_NE(pvbCopy->vb_ulBuffer, 0u);
  EXPECT_NE(pvbCopy->vb_ulBuffer, pvbA->vb_ulBuffer);
  EXPECT_EQ(BufferBytes(pvbCopy->vb_ulBuffer), (std::vector<UBYTE>{1, 2, 3, 4}));
  EXPECT_EQ(gfxGetVertexBufferList().Count(), ctBefore + 3);
  memDeleteObject(pvbA);
  // The list held A, B and the copy in that order. Removing A moves the copy into its slot and
  // leaves B alone, so a position in the list is not a lasting name for a buffer.
  EXPECT_EQ(gfxGetVertexBufferList()[ctBefore], pvbCopy);  // the last took its place
  EXPECT_EQ(gfxGetVertexBufferList()[ctBefore + 1], pvbB);
  memDeleteObject(pvbB);
  memDeleteObject(pvbCopy);
  EXPECT_EQ(gfxGetVertexBufferList().Count(), ctBefore);
}

TEST_F(VertexBufferTest, FilesOfBothVersions) {
  md_bKeepEditData = TRUE;
  resCreateMetaFileType();
  CTempTree tt;
  const auto Save = [&](const std::string &strName, SLONG slVersion) {
    const std::string strPath = "$" + tt.Path(strName);
    CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
    prf->SetFileName(strPath.c_str());
    prf->AddResource(NewBuffer({10, 20, 30}), -1);
    CDataType *pdt = mdGetType<CVertexBuffer>();
    const SLONG slSaved = pdt->dt_slVersion;
    // The version is set on the shared data type just for the save, which makes the file claim
    // that version, and is restored before a file is loaded.
    pdt->dt_slVersion = slVersion;
    mdSaveObjectToFile(strPath.c_str(), CMetaPointer(mdGetType<CResourceFile>(), prf));
    pdt->dt_slVersion = slSaved;
    memDeleteObject(prf);
    return strPath;
  };
  const std::string strPath = Save("current.vbf", 2);
  CMetaPointer mp = mdLoadObjectFromFile(strPath.c_str());
  ASSERT_TRUE(mp.IsValid());
  CResourceFile *prf = static_cast<CResourceFile *>(static_cast<CObject *>(mp.mp_pvObject));
  {
    // This pointer lives in a block of its own so that it lets go of the resource before the file
    // object is deleted.
    Ptr<CResource> pres = prf->GetDefaultResource();
    CVertexBuffer *pvb = static_cast<CVertexBuffer *>(pres.Get());
    ASSERT_NE(pvb, nullptr);
    EXPECT_NE(pvb->vb_ulBuffer, 0u);  // uploaded as it was read
    EXPECT_EQ(BufferBytes(pvb->vb_ulBuffer), (std::vector<UBYTE>{10, 20, 30}));
  }
  memDeleteObject(prf);
  // A first-version record whose size claims 1 GB: the byte after the type
  // byte starts the size.
  const std::string strOld = Save("old.vbf", 1);
  std::string strBytes = tt.ReadFile("old.vbf");
  const size_t iMarker = strBytes.rfind("STAR");
  ASSERT_NE(iMarker, std::string::npos);
  strBytes[iMarker] = 0x40;
  tt.WriteFile("old.vbf", strBytes);
  // Stays empty if the load throws nothing, and then both searches below fail. The message must
  // give the reason and name the file.
  std::string strError;
  try {
    mdLoadObjectFromFile(strOld.c_str());
  } catch (const QuorvelEngine::CException &ex) {
    strError = ex.GetMessage();
  }
  EXPECT_NE(strError.find("Vertex buffer data is larger than its file."), std::string::npos) << strError;
  EXPECT_NE(strError.find("old.vbf"), std::string::npos) << strError;
}

TEST_F(VertexBufferTest, MemoryUseCountsTheAPIBuffer) {
  // Edit members count only while edit data is kept.
  CVertexBuffer *pvbEmpty = NewBuffer({});
  md_bKeepEditData = FALSE;
  const SQUAD sqEmpty = mdGetObjectMemoryUsage(pvbEmpty);
  memDeleteObject(pvbEmpty);
  md_bKeepEditData = TRUE;
  std::vector<UBYTE> aub(100, 3);
  CVertexBuffer *pvb = NewBuffer(aub);
  const SQUAD sqContentOnly = mdGetObjectMemoryUsage(pvb);
  // At least 100 more and not exactly 100, because keeping edit data also brings the edit members
  // themselves into the count.
  EXPECT_GE(sqContentOnly, sqEmpty + 100);
  pvb->Upload(0, 0);
  ASSERT_NE(pvb->vb_ulBuffer, 0u);
  // The bytes now exist twice, in the content and in the API buffer, and both copies count.
  EXPECT_EQ(mdGetObjectMemoryUsage(pvb), sqContentOnly + 100);
  // Without edit data only the API buffer holds the bytes.
  md_bKeepEditData = FALSE;
  // This second upload runs with edit data off and so drops the content.
  pvb->Upload(0, 0);
  EXPECT_EQ(mdGetObjectMemoryUsage(pvb), sqEmpty + 100);
  memDeleteObject(pvb);
}

TEST_F(VertexBufferTest, AnUploadPastTheContentIsRefused) {
  md_bKeepEditData = TRUE;
  // A system buffer, as the software back end makes: later uploads write into it.
  CVertexBuffer *pvb = NewBuffer({1, 2, 3, 4, 5, 6, 7, 8}, GFX_SYSTEM);
  pvb->Upload(0, 0);
  const ULONG ulBuffer = pvb->vb_ulBuffer;
  pvb->vb_aubContent[6] = 70;
  pvb->vb_aubContent[7] = 80;
  // The arguments are an offset and a size in bytes: 2 + 6 = 8 ends exactly at the content's end
  // and is allowed.
  pvb->Upload(2, 6);
  EXPECT_EQ(BufferBytes(ulBuffer), (std::vector<UBYTE>{1, 2, 3, 4, 5, 6, 70, 80}));
  pvb->vb_aubContent[7] = 90;
  // 4 + 6 = 10 runs past the 8 bytes and a size of -1 is no range, so both calls must leave the
  // buffer alone. Byte 7 then still reads 80, not the 90 set just before.
  pvb->Upload(4, 6);
  pvb->Upload(2, -1);
  EXPECT_EQ(pvb->vb_ulBuffer, ulBuffer);
  EXPECT_EQ(BufferBytes(ulBuffer)[7], 80);
  memDeleteObject(pvb);
}

// Buffers are made and ended on the loader thread while the main thread
// reads the list: the list itself stays whole (the buffers read are not
// touched, another thread may end them).
TEST_F(VertexBufferTest, TheListIsWalkedWhileAnotherThreadMakesBuffers) {
  constexpr INDEX CT_ROUNDS = 2000;
  const INDEX ctBefore = gfxGetVertexBufferList().Count();
  std::atomic<BOOL> bDone{FALSE};
  std::thread th([&] {
    for (INDEX i = 0; i < CT_ROUNDS; i++) {
      CVertexBuffer *pvbA = new (mdGetType<CVertexBuffer>()) CVertexBuffer;
      CVertexBuffer *pvbB = new (mdGetType<CVertexBuffer>()) CVertexBuffer;
      // A goes first while B stands behind it, so B may be moved into A's slot while the other
      // thread is reading.
      memDeleteObject(pvbA);
      memDeleteObject(pvbB);
    }
    bDone = TRUE;
  });
  INDEX ctSeen = 0;
  // Testing the flag after the walk guarantees one complete pass even if the thread has already
  // finished; the buffers there from the start then account for at least ctBefore.
  do {
    // Entries are fetched one at a time until null instead of up to a count, which could be out of
    // date by the next step.
    for (INDEX i = 0; gfxGetListedVertexBuffer(i) != nullptr; i++) ctSeen++;
  } while (!bDone);
  th.join();
  EXPECT_GE(ctSeen, ctBefore);
  EXPECT_EQ(gfxGetVertexBufferList().Count(), ctBefore);
}
