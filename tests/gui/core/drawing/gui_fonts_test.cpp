/*
 * Checks the table that maps identifiers to font instances, and the preferences that say how
 * accelerator marks are shown. Fonts enter the table either from a file or as a font object, and
 * are read back by identifier, where the latest registration wins. Refused calls return null or
 * leave the state as it was, and a guard counter shows how many of them were reported. Two tests
 * stop the GUI themselves to see what the same functions answer once the table and the preferences
 * are gone.
 */
#include "gui/core/drawing/gui_fonts.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/memory/memory.h"
#include "core/meta/files/object_files.h"
#include "core/resources/meta_file_type.h"
#include "core/resources/resource_file.h"
#include "platform/gfx/font.h"
#include "tests/gui/core/gui_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
// A started GUI and a folder where the test writes "*.fnt" files.
class GuiFont : public GuiFixture {
protected:
  void SetUp(void) override {
    GuiFixture::SetUp();
    resCreateMetaFileType();
  }
  // A font file holding the built-in font with the line height given, so
  // two files can be told apart.
  std::string WriteFont(const char *strName, PIX pixHeight) const {
    const std::string strPath = "$" + gf_tt.Path(strName);
    CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
    prf->SetFileName(strPath.c_str());
    CFont *pfnt = fntCreateDefaultFont();
    pfnt->fnt_pixScrCellHeight = pixHeight;
    // The font is handed to the resource file, so the delete of that file below is the only one
    // this helper makes.
    prf->AddResource(pfnt, -1);
    mdSaveObjectToFile(strPath.c_str(), CMetaPointer(mdGetType<CResourceFile>(), prf));
    memDeleteObject(prf);
    return strPath;
  }
};
}  // namespace

TEST_F(GuiFont, TheNewestRegistrationOfAnIdentifierAnswers) {
  // The heights 9 and 12 are the only difference between the files, so reading 12 later proves
  // that the second file answers.
  const std::string strA = WriteFont("A.fnt", 9), strB = WriteFont("B.fnt", 12);
  CFontInstance *pfiA = guiRegisterFontFile(Id("Font.Default_Normal"), strA.c_str());
  ASSERT_NE(pfiA, nullptr);
  EXPECT_EQ(guiGetFont(Id("Font.Default_Normal")), pfiA);
  CFontInstance *pfiB = guiRegisterFontFile(Id("Font.Default_Normal"), strB.c_str());
  ASSERT_NE(pfiB, nullptr);
  EXPECT_NE(pfiB, pfiA);
  EXPECT_EQ(guiGetFont(Id("Font.Default_Normal")), pfiB);
  ASSERT_NE(pfiB->GetFont(), nullptr);
  EXPECT_EQ(pfiB->GetFont()->fnt_pixScrCellHeight, 12);
  // Default settings, the fixed width deferred to the font.
  EXPECT_EQ(pfiB->fi_pixFixedWidth, -1);
  // The -1 in the instance stands for no width of its own, so the getter answers with the built-in
  // font's cell width, 5.
  EXPECT_EQ(pfiB->GetFixedWidth(), 5);
  EXPECT_EQ(pfiB->fi_fScale, 1.0f);
  EXPECT_EQ(guiGetFont(Id("Font.Never")), nullptr);
}

TEST_F(GuiFont, NoFontRegistersNothing) {
  CCodeGuardCounter cgc;
  EXPECT_EQ(guiRegisterFontFile(Id("Font.Missing"), ("$" + gf_tt.Path("Missing.fnt")).c_str()), nullptr);
  EXPECT_EQ(guiRegisterFont(Id("Font.Missing"), Ptr<CFont>()), nullptr);
  // Both calls return null, yet together they raise a single guard report, so one of the two
  // refusals is silent.
  EXPECT_EQ(cgc.Count(), 1);
  EXPECT_EQ(guiGetFont(Id("Font.Missing")), nullptr);
}

TEST_F(GuiFont, AfterTheServiceStopsNothingIsFound) {
  // Two identifiers are used so that a stop which dropped just one entry would fail.
  ASSERT_NE(guiRegisterFont(Id("Font.Default_Bold"), Ptr<CFont>(fntCreateDefaultFont())), nullptr);
  ASSERT_NE(guiRegisterFont(Id("Font.Default_Big"), Ptr<CFont>(fntCreateDefaultFont())), nullptr);
  ShutDown();
  EXPECT_EQ(guiGetFont(Id("Font.Default_Bold")), nullptr);
  EXPECT_EQ(guiGetFont(Id("Font.Default_Big")), nullptr);
}

TEST_F(GuiFont, FreshPreferencesColourAcceleratorsAndDoNotUnderlineThem) {
  CGuiFontPreferences *pfp = guiGetFontPreferences();
  ASSERT_NE(pfp, nullptr);
  EXPECT_TRUE(guiAreAcceleratorsHighlighted());
  EXPECT_FALSE(guiAreAcceleratorsUnderlined());
  EXPECT_FALSE(pfp->fp_bLargeFonts);
  guiSetAcceleratorsHighlighted(FALSE);
  guiSetAcceleratorsUnderlined(TRUE);
  EXPECT_FALSE(guiAreAcceleratorsHighlighted());
  EXPECT_TRUE(guiAreAcceleratorsUnderlined());
  // The setters wrote into this same object, so restoring its defaults flips both answers back.
  pfp->SetDefaults();
  EXPECT_TRUE(guiAreAcceleratorsHighlighted());
  EXPECT_FALSE(guiAreAcceleratorsUnderlined());
}

TEST_F(GuiFont, WithoutPreferencesTheSectionDefaultsAnswerAndSettingIsRefused) {
  ShutDown();
  ASSERT_EQ(guiGetFontPreferences(), nullptr);
  EXPECT_TRUE(guiAreAcceleratorsHighlighted());
  EXPECT_FALSE(guiAreAcceleratorsUnderlined());
  CCodeGuardCounter cgc;
  guiSetAcceleratorsUnderlined(TRUE);
  guiSetAcceleratorsHighlighted(FALSE);
  // Each refused setter reports once, which makes 2, and the answers below stay at the defaults
  // although both calls asked for the opposite.
  EXPECT_EQ(cgc.Count(), 2);
  EXPECT_TRUE(guiAreAcceleratorsHighlighted());
  EXPECT_FALSE(guiAreAcceleratorsUnderlined());
}

TEST_F(GuiFont, ThreadsRegisterAndLookUpAtOnce) {
  const Ptr<CFont> pfnt(fntCreateDefaultFont());
  constexpr INDEX CT_THREADS = 4, CT_EACH = 50;
  std::vector<std::thread> athr;
  std::atomic<INDEX> ctWrong{0};
  for (INDEX t = 0; t < CT_THREADS; t++) {
    // The thread number is copied because the loop goes on changing it; the rest is captured by
    // reference and outlives the threads, which are joined before the test ends.
    athr.emplace_back([&, t] {
      const IDENT id = Id(("Font.Thread" + std::to_string(t)).c_str());
      for (INDEX i = 0; i < CT_EACH; i++) {
        CFontInstance *pfi = guiRegisterFont(id, pfnt);
        // Each thread owns its identifier, so the newest registration under it must be the one
        // just made, even while three others write to the table.
        if (guiGetFont(id) != pfi) ctWrong++;
      }
    });
  }
  for (std::thread &thr : athr) thr.join();
  EXPECT_EQ(ctWrong.load(), 0);
  for (INDEX t = 0; t < CT_THREADS; t++) {
    EXPECT_NE(guiGetFont(Id(("Font.Thread" + std::to_string(t)).c_str())), nullptr);
  }
}
