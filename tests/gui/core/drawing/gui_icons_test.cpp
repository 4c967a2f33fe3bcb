/*
 * Checks the table that maps identifiers to a texture and a rectangle in it. The fixture writes
 * one texture file, the tests register icons that point into it, and lookups return the icon by
 * value with a counted pointer to the texture. Unlike the font table, the first registration of an
 * identifier stays in force. An unknown identifier yields an empty icon and a console message,
 * while a known one whose texture cannot be loaded keeps its rectangle.
 */
#include "gui/core/drawing/gui_icons.h"

#include <string>
#include <thread>
#include <vector>

#include "core/files/virtual_paths.h"
#include "core/memory/memory.h"
#include "core/meta/files/object_files.h"
#include "core/resources/meta_file_type.h"
#include "core/resources/resource_file.h"
#include "platform/textures/base_texture.h"
#include "tests/core/meta/meta_test_support.h"
#include "tests/gui/core/gui_core_test_support.h"
#include "tests/support/ident_text.h"
#include "tests/support/temp_tree.h"

namespace {
// A 64 x 32 texture file in a temporary folder; the registry is freed after
// each test, so the textures go back.
class GuiRegistryIcons : public GuiCoreTest {
protected:
  void SetUp(void) override {
    GuiCoreTest::SetUp();
    filInitPaths();
    resCreateMetaFileType();
    CStaticTexture *ptex = new (mdGetType<CStaticTexture>()) CStaticTexture;
    ptex->Create(64, 32, TXF_RGBA8, 0);
    // One colour fills all 64 * 32 pixels, as the tests look at sizes and pointers and not at the
    // picture.
    const std::vector<ULONG> aul(64 * 32, 0xFF102030);
    ptex->SetPixels(aul.data());
    CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
    prf->SetFileName(Sheet().c_str());
    prf->AddResource(ptex, -1);
    mdSaveObjectToFile(Sheet().c_str(), CMetaPointer(mdGetType<CResourceFile>(), prf));
    memDeleteObject(prf);
  }
  void TearDown(void) override {
    guiFreeIcons();
    GuiCoreTest::TearDown();
  }
  std::string Sheet(void) const { return "$" + gri_tt.Path("Icons.tex"); }

  CTempTree gri_tt;
};
}  // namespace

TEST_F(GuiRegistryIcons, RectanglesOfTheTexture) {
  // A size of -1 takes the texture's own size and is not reduced by the offset: 4 + 64 = 68 and 2
  // + 32 = 34, past the texture's edge.
  guiRegisterIcon(Id("Icon.Whole"), Sheet().c_str(), 4, 2, -1, -1);
  guiRegisterIcon(Id("Icon.Part"), Sheet().c_str(), 16, 0, 16, 8);
  guiRegisterIcon(Id("Icon.Part"), Sheet().c_str(), 32, 0, 16, 8);  // the first one answers
  const GuiIcon giWhole = guiGetIcon(Id("Icon.Whole"));
  ASSERT_NE(giWhole.gi_ptexTexture.Get(), nullptr);
  EXPECT_EQ(giWhole.gi_boxRect, (Box2l{4, 2, 68, 34}));
  const GuiIcon giPart = guiGetIcon(Id("Icon.Part"));
  EXPECT_EQ(giPart.gi_boxRect, (Box2l{16, 0, 32, 8}));
  // Both icons name the same path and must share one texture object.
  EXPECT_EQ(giPart.gi_ptexTexture.Get(), giWhole.gi_ptexTexture.Get());
  // The capture has to exist before the lookup, since the message is written during it.
  CConsoleCapture cc;
  const GuiIcon giNever = guiGetIcon(Id("Icon.Never"));
  EXPECT_EQ(CountOccurrences(cc.Text(), "Usage of unregistered icon 'Icon.Never'"), 1u);
  EXPECT_EQ(giNever.gi_boxRect, (Box2l{0, 0, 0, 0}));
  EXPECT_EQ(giNever.gi_ptexTexture.Get(), nullptr);
  EXPECT_EQ(giNever.gi_idIcon, IDENT());
}

TEST_F(GuiRegistryIcons, AMissingTextureGivesAnIconWithoutTexture) {
  const std::string strMissing = "$" + gri_tt.Path("Missing.tex");
  // With no texture to measure, the width of -1 becomes 0, so the box runs from 1 to 1; the given
  // height still counts, 1 + 8 = 9.
  guiRegisterIcon(Id("Icon.Missing"), strMissing.c_str(), 1, 1, -1, 8);
  const GuiIcon gi = guiGetIcon(Id("Icon.Missing"));
  EXPECT_EQ(gi.gi_ptexTexture.Get(), nullptr);
  EXPECT_EQ(gi.gi_boxRect, (Box2l{1, 1, 1, 9}));
}

TEST_F(GuiRegistryIcons, FreeingReleasesTheTextures) {
  guiRegisterIcon(Id("Icon.Held"), Sheet().c_str(), 0, 0, 8, 8);
  Ptr<CTexture> ptex = guiGetIcon(Id("Icon.Held")).gi_ptexTexture;
  ASSERT_NE(ptex.Get(), nullptr);
  // Measured while the table and this test both hold the texture. The check compares against this
  // count instead of a fixed number, so other holders do not matter.
  const SLONG slHeld = ptex->GetRefCount();
  guiFreeIcons();
  EXPECT_EQ(ptex->GetRefCount(), slHeld - 1);
}

// Registering and reading icons from eight threads at once leaves a whole
// table.
TEST_F(GuiRegistryIcons, ThreadsRegisterAndReadAtOnce) {
  constexpr INDEX ctThreads = 8;
  constexpr INDEX ctRounds = 50;
  // Registered before the threads start, so no lookup of it may come back without a texture.
  guiRegisterIcon(Id("Icon.Shared"), Sheet().c_str(), 0, 0, 8, 8);
  std::vector<std::thread> athr;
  for (INDEX iThread = 0; iThread < ctThreads; iThread++) {
    athr.emplace_back([this, iThread] {
      const IDENT idIcon = IDENT::FromText(("Icon.Thread" + std::to_string(iThread)).c_str());
      for (INDEX i = 0; i < ctRounds; i++) {
        // The thread number is the left edge, so a box mixed up between threads shows: thread 7
        // must read 7 to 11. Later rounds repeat the same values, so it makes no difference that
        // the first registration answers.
        guiRegisterIcon(idIcon, Sheet().c_str(), iThread, 0, 4, 4);
        EXPECT_EQ(guiGetIcon(idIcon).gi_boxRect, (Box2l{iThread, 0, iThread + 4, 4}));
        EXPECT_NE(guiGetIcon(Id("Icon.Shared")).gi_ptexTexture.Get(), nullptr);
      }
    });
  }
  for (std::thread &thr : athr) thr.join();
  EXPECT_EQ(guiGetIcon(Id("Icon.Thread7")).gi_boxRect, (Box2l{7, 0, 11, 4}));
}
