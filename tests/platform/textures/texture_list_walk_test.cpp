// A walk of the texture list while another thread (the loader, in the
// program) ends a texture the walk is working on: the texture lives until the
// walk lets it go, and every other texture is visited once.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_linking.h"
#include "platform/textures/base_texture.h"
#include "platform/textures/texture_list.h"
#include "platform/textures/texture_upload.h"
#include "tests/platform/textures/texture_test_support.h"

namespace {
// A flag one thread raises and another waits for.
class CFlag {
public:
  void Raise(void) {
    std::lock_guard<std::mutex> lg(f_mx);
    f_bRaised = true;
    f_cv.notify_all();
  }
  void Wait(void) {
    std::unique_lock<std::mutex> ul(f_mx);
    f_cv.wait(ul, [this] { return f_bRaised; });
  }

private:
  std::mutex f_mx;
  std::condition_variable f_cv;
  bool f_bRaised = false;
};

CFlag *_pflVisiting = nullptr;  // the walk works on the texture to end
CFlag *_pflEnding = nullptr;    // the other thread began to end it
}  // namespace

// Counts the walk's visits; the one marked to end tells the other thread
// when the walk is on it, and goes on only once its end began.
class CWalkProbeTexture : public CStaticTexture {
public:
  MD_DECLARE_TYPE()
  INDEX wpt_ctVisits = 0;
  BOOL wpt_bToEnd = FALSE;

  void ReleaseAPITexture(void) override {
    wpt_ctVisits++;
    if (wpt_bToEnd) {
      _pflVisiting->Raise();
      _pflEnding->Wait();
      // Still whole: its destruction has not gone past its first line.
      EXPECT_TRUE(wpt_bToEnd);
    }
    CStaticTexture::ReleaseAPITexture();
  }
  ~CWalkProbeTexture() override {
    if (wpt_bToEnd) _pflEnding->Raise();
    texUnlistTexture(this);
    wpt_bToEnd = FALSE;
  }
};

MD_DECLARATIONS(TextureListWalkTest) {
  MD_CLASS(CWalkProbeTexture, CStaticTexture, 1)
  MD_END_CLASS()
}

namespace {
class TextureListWalk : public ::testing::Test {
protected:
  void SetUp(void) override {
    RegisterTextureTestTypes();
    static const bool bRegistered = [] {
      mdProcessModuleDeclarations("TextureListWalkTest");
      mdUpdateDataTypes();
      return true;
    }();
    (void)bRegistered;
    _pflVisiting = &tlw_flVisiting;
    _pflEnding = &tlw_flEnding;
  }
  void TearDown(void) override {
    _pflVisiting = nullptr;
    _pflEnding = nullptr;
  }
  CFlag tlw_flVisiting;
  CFlag tlw_flEnding;
};

CWalkProbeTexture *NewProbe(void) { return new (mdGetType<CWalkProbeTexture>()) CWalkProbeTexture; }
}  // namespace

TEST_F(TextureListWalk, ATextureEndedOnAnotherThreadDuringTheWalkLivesUntilTheWalkLetsItGo) {
  const INDEX ctBefore = texGetTextureList().Count();
  // The one to end early in the list, so that the last takes its place
  // behind the walk.
  CWalkProbeTexture *ptexEnded = NewProbe();
  ptexEnded->wpt_bToEnd = TRUE;
  std::vector<CWalkProbeTexture *> aptexKept;
  for (INDEX i = 0; i < 8; i++) aptexKept.push_back(NewProbe());

  std::thread thLoader([ptexEnded] {
    _pflVisiting->Wait();
    memDeleteObject(ptexEnded);
  });
  texReleaseAllTextures();
  thLoader.join();

  for (CWalkProbeTexture *ptex : aptexKept) EXPECT_EQ(ptex->wpt_ctVisits, 1);
  EXPECT_EQ(texGetTextureList().Count(), ctBefore + INDEX(aptexKept.size()));
  for (CWalkProbeTexture *ptex : aptexKept) memDeleteObject(ptex);
  EXPECT_EQ(texGetTextureList().Count(), ctBefore);
}
