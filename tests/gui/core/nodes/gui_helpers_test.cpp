/*
 * Tests small GUI helpers: text measuring, shortcut texts, box, icon and projection arithmetic,
 * file type filters, saving resource files and node augment handles. The tests build on a fixture
 * that starts the GUI and registers one font of known line height, and the saving tests on a
 * derived one that adds the meta file type and the fonts the file browser needs. Expected text
 * widths are summed from that font's own character advances. Misuse is seen through guard
 * counters, and the outcome of a save through its answer together with the captured console.
 */
#include <string>

#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/type_registry.h"
#include "core/resources/browse_info.h"
#include "core/resources/meta_file_type.h"
#include "core/resources/resource_file.h"
#include "gui/augments/state/dialog_augment.h"
#include "gui/core/drawing/color_swatches.h"
#include "gui/core/nodes/gui_augment.h"
#include "gui/core/drawing/gui_fonts.h"
#include "gui/core/drawing/gui_icons.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/layout_helpers.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/settings/recent_files.h"
#include "gui/core/settings/resource_saving.h"
#include "gui/core/input/shortcut_text.h"
#include "gui/core/drawing/text_measure.h"
#include "gui/dialogs/resources/resource_path.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/font.h"
#include "tests/gui/core/file_browser_cancel.h"
#include "tests/gui/core/gui_window_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/console_capture.h"
#include "tests/support/ident_text.h"

namespace {
// A started GUI with the built-in font (5 pixels a character) registered
// at a line height of 12.
class GuiHelpers : public GuiWindowFixture {
protected:
  void SetUp(void) override {
    GuiWindowFixture::SetUp();
    CFont *pfnt = fntCreateDefaultFont();
    pfnt->fnt_pixScrCellHeight = 12;
    guiRegisterFont(Id("Font.Helpers"), Ptr<CFont>(pfnt));
  }
  // The cast to UBYTE keeps the index from going negative for character codes above 127 where CHAR
  // is signed.
  static SLONG Advance(CHAR ch) {
    return SLONG(guiGetFont(Id("Font.Helpers"))->GetCharacter(INDEX(UBYTE(ch)))->fc_ulScrCellWidth);
  }
};

// A single mark adds no width, a doubled one counts as one ampersand, and a mark at the very end
// is dropped. Before a line break the mark is measured as a character, so the first line of
// "A&\nA" is the wider one. Height is 12 for each line, and an empty text still takes one line.
TEST_F(GuiHelpers, AcceleratorMarksTakeNoRoom) {
  const SLONG slA = Advance('A'), slAmp = Advance('&');
  const struct {
    const char *strText;
    SLONG slWidth;
    SLONG slHeight;
  } aCases[] = {
      {"&File", Advance('F') + Advance('i') + Advance('l') + Advance('e'), 12},
      {"A&&B", slA + slAmp + Advance('B'), 12},
      {"A&", slA, 12},
      {"A&\nA", slA + slAmp, 24},
      {"Line\nLine", Advance('L') + Advance('i') + Advance('n') + Advance('e'), 24},
      {"", 0, 12},
  };
  for (const auto &c : aCases) {
    EXPECT_EQ(guiGetAcceleratedTextExtent(c.strText, Id("Font.Helpers")), (Vector2l{c.slWidth, c.slHeight}))
        << c.strText;
    // The width helper has to agree with the extent for each text, including those of two lines,
    // where the widest line counts.
    EXPECT_EQ(guiGetAcceleratedTextWidth(c.strText, Id("Font.Helpers")), c.slWidth) << c.strText;
  }
}

TEST_F(GuiHelpers, AnUnregisteredFontMeasuresNothing) {
  CCodeGuardCounter cgc;
  EXPECT_EQ(guiGetAcceleratedTextExtent("Text", Id("Font.Missing")), (Vector2l{0, 0}));
  EXPECT_EQ(guiGetTextExtent("Text", Id("Font.Missing")), (Vector2l{0, 0}));
  EXPECT_EQ(guiGetTextWidth("Text", Id("Font.Missing")), 0);
  // One report for each of the three calls that named the missing font.
  EXPECT_EQ(cgc.Count(), 3);
  // The same helper with a registered font, to show that the zero above came from the font and not
  // from the text.
  EXPECT_EQ(guiGetTextWidth("AB", Id("Font.Helpers")), Advance('A') + Advance('B'));
}

// A shortcut code carries its modifiers in the top bits and the key number in the low ones. The
// text names the modifiers as Ctrl, Shift, Alt, however the bits were combined, and the SPACE bit
// leaves no trace in it.
TEST_F(GuiHelpers, ShortcutTexts) {
  const ULONG CTRL = 0x80000000u, ALT = 0x40000000u, SHIFT = 0x20000000u, SPACE = 0x10000000u;
  const ULONG KEY_A = 48, KEY_F4 = 84;
  const struct {
    ULONG ulCode;
    const char *strText;
    const char *strShortModifiers;
  } aCases[] = {
      {SHIFT | KEY_A, "Shift+A", "s"},
      {KEY_A, "A", ""},
      {CTRL | ALT | KEY_F4, "Ctrl+Alt+F4", "ca"},
      {CTRL | SHIFT | ALT | KEY_A, "Ctrl+Shift+Alt+A", "csa"},
      {SPACE | KEY_A, "A", ""},
  };
  for (const auto &c : aCases) {
    EXPECT_STREQ(guiGetShortcutText(c.ulCode).Text(), c.strText);
    CString strKey, strModifiers;
    // TRUE asks for the short form, one letter per modifier without separators, such as "csa";
    // FALSE below gives the full names joined by plus signs.
    guiGetShortcutParts(c.ulCode, strKey, strModifiers, TRUE);
    EXPECT_STREQ(strModifiers.Text(), c.strShortModifiers);
  }
  // Without key bits the key text stays as it was.
  CString strKey = "kept", strModifiers;
  guiGetShortcutParts(CTRL | SHIFT | ALT, strKey, strModifiers, FALSE);
  EXPECT_STREQ(strKey.Text(), "kept");
  EXPECT_STREQ(strModifiers.Text(), "Ctrl+Shift+Alt");
}

TEST_F(GuiHelpers, GeometryHelpers) {
  // Ratios from 0 to 1 are spread evenly over 890000 to 900000, which is 890000 + 10000 * ratio.
  // In the box below, 0.5 becomes 895000 and 0.25 becomes 892500.
  EXPECT_EQ(guiEncodeRatio(0.0f), 890000);
  EXPECT_EQ(guiEncodeRatio(1.0f), 900000);
  EXPECT_EQ(guiEncodeRatioBox(0.0f, 0.5f, 1.0f, 0.25f), (Box2l{890000, 895000, 900000, 892500}));
  // The width of 101 is odd and the height of 100 even, so both roundings are met. Downwards, 100
  // - 50 leaves 50, which puts the box at 45 to 95, exactly as high as asked.
  CTestNode *ptn = Node("Box", {10, 20, 111, 120});
  // 101 - 50 leaves 51: a box one wider than asked, 25 pixels in.
  EXPECT_EQ(guiCenterRect(50, 50, ptn), (Box2l{35, 45, 86, 95}));
  // Without a node: the root.
  Box2l boxRoot;
  guiGetNodeAbsoluteBox(boxRoot, guiGetRootNode());
  const Box2l box = guiCenterRect(10, 10, nullptr);
  // Equal margins left and right show the centring without the test having to know the root's
  // size.
  EXPECT_EQ(box.x0 - boxRoot.x0, boxRoot.x1 - box.x1);

  guiRegisterIcon(Id("Icon.HelpersTest"), ("$" + gf_tt.Path("Arrow.tga")).c_str(), 2, 3, 10, 12);
  // The size is the 10 by 12 given at registration.
  EXPECT_EQ(guiGetIconSize(Id("Icon.HelpersTest")), (Vector2l{10, 12}));
  EXPECT_EQ(guiGetIconWidth(Id("Icon.HelpersTest")), 10);
  EXPECT_EQ(guiGetIconHeight(Id("Icon.HelpersTest")), 12);

  CDrawPort dp;
  // The size is right minus left and bottom minus top: 45 - 5 = 40 and 37 - 7 = 30.
  dp.dp_pixLeft = 5, dp.dp_pixTop = 7, dp.dp_pixRight = 45, dp.dp_pixBottom = 37;
  EXPECT_EQ(guiGetDrawPortSize(dp), (Vector2l{40, 30}));

  // The text projection maps the port's corners to the clip box's.
  const Matrix44f m = guiMakeOrthoProjection(0, 200, 100, 0, 0, -1);
  // x = 0 goes to -1 and x = 200 to 1, so m(0, 0) is 2 / 200 = 0.01. In the second row y = 0 goes
  // to -1 and y = 100 to 1, which makes m(1, 1) 0.02.
  EXPECT_FLOAT_EQ(m(0, 0) * 200 + m(0, 3), 1.0f);
  EXPECT_FLOAT_EQ(m(0, 3), -1.0f);
  EXPECT_FLOAT_EQ(m(1, 1) * 100 + m(1, 3), 1.0f);
  EXPECT_FLOAT_EQ(m(1, 3), -1.0f);
  EXPECT_FLOAT_EQ(m(2, 2), 2.0f);
  EXPECT_FLOAT_EQ(m(2, 3), -1.0f);
  EXPECT_FLOAT_EQ(m(3, 3), 1.0f);
  EXPECT_FLOAT_EQ(m(3, 0) + m(1, 0) + m(0, 1) + m(2, 0), 0.0f);
}

TEST_F(GuiHelpers, FileTypeFiltersListTheTypeThenItsSubclasses) {
  // The engine's start-up runs the registry; the GUI alone does not.
  resStartBrowseInfo();
  resRegisterFileType("CTestResource", "Test", "*.tst", "tst", "Test");
  ResourceFilter rfOne = guiGetFileTypeFilters("CTestResource");
  // With no registered subclass there is no summary entry, just the type's own filter.
  ASSERT_EQ(rfOne.Count(), 1);
  EXPECT_STREQ(rfOne[0].rm_strDescription.Text(), "Test");
  EXPECT_STREQ(rfOne[0].rm_strMasks.Text(), "*.tst");

  // CText derives from CResource.
  resRegisterFileType("CResource", "Resource", "*.res", "res", "Resource");
  resRegisterFileType("CText", "Text", "*.txt", "txt", "Text");
  ResourceFilter rfTwo = guiGetFileTypeFilters("CResource");
  // The summary, the type itself and CText make three. More are allowed, since other subclasses of
  // CResource may be registered too.
  ASSERT_GE(rfTwo.Count(), 3);
  EXPECT_STREQ(rfTwo[0].rm_strDescription.Text(), "All known types");
  EXPECT_STREQ(rfTwo[0].rm_strExtra.Text(), "<...>");
  // The semicolon after the mask shows that the summary joins the masks of several types and that
  // this one is not the last.
  EXPECT_NE(std::string(rfTwo[0].rm_strMasks.Text()).find("*.res;"), std::string::npos);
  EXPECT_NE(std::string(rfTwo[0].rm_strMasks.Text()).find("*.txt"), std::string::npos);
  EXPECT_STREQ(rfTwo[1].rm_strDescription.Text(), "Resource");
  // Taken back with the same texts as registered, and before the registry stops, so later tests do
  // not meet these types.
  resUnregisterFileType("CTestResource", "Test", "*.tst", "tst", "Test");
  resUnregisterFileType("CResource", "Resource", "*.res", "res", "Resource");
  resUnregisterFileType("CText", "Text", "*.txt", "txt", "Text");
  resStopBrowseInfo();
}


class GuiHelpersSave : public GuiHelpers {
protected:
  void SetUp(void) override {
    GuiHelpers::SetUp();
    resCreateMetaFileType();
    // The file browser some of these open lays out its texts in the skin's
    // fonts: without them the text adapter's report of a missing font would
    // be spent here, before the test that expects it.
    for (const char *strFont : {"Font.Default_Normal", "Font.Default_Bold", "Font.Default_Fixed"}) {
      guiRegisterFont(Id(strFont), Ptr<CFont>(fntCreateDefaultFont()));
    }
  }
  // A file of the stock holding one font, named after the path.
  static CResourceFile *NewFile(const std::string &strPath) {
    // The caller owns the file and ends it with memDeleteObject.
    CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
    prf->SetFileName(strPath.c_str());
    prf->AddResource(fntCreateDefaultFont(), -1);
    return prf;
  }
};

// Saving compares the time kept in rf_sqFileTime with that of the file on disk. When they
// disagree, the save is refused, with an error and the advice to reload.
TEST_F(GuiHelpersSave, AFileChangedOnDiskIsNotOverwritten) {
  gf_tt.WriteFile("Changed.fnt", "theirs");
  CResourceFile *prf = NewFile("$" + gf_tt.Path("Changed.fnt"));
  prf->rf_sqFileTime = 1;  // loaded long before the file changed
  CConsoleCapture cc;
  EXPECT_FALSE(guiSaveResourceWithPrompt(prf));
  EXPECT_EQ(cc.Count(CMT_ERROR, "was modified externally after it was last loaded or saved."), 1u);
  EXPECT_EQ(cc.Count("It should be reloaded before it may be saved."), 1u);
  memDeleteObject(prf);
  // Without a file there is nothing to save, and the answer is the same as for a failure.
  EXPECT_FALSE(guiSaveResourceWithPrompt(nullptr));
}

TEST_F(GuiHelpersSave, ASavedFileIsLoggedAndRemembered) {
  const std::string strPath = "$" + gf_tt.Path("Saved.fnt");
  CResourceFile *prf = NewFile(strPath);
  CConsoleCapture cc;
  EXPECT_TRUE(guiSaveResourceWithPrompt(prf));
  EXPECT_EQ(cc.Count(CMT_INFO, "saved successfully in"), 1u) << cc.Text();
  CStaticStackArray<CResourcePath> arp;
  // Recent files are kept by resource type. The file holds a font, so its path is looked up under
  // CFont, and the newest entry stands first.
  guiGetRecentFiles(mdGetType<CFont>(), arp);
  ASSERT_GE(arp.Count(), 1);
  EXPECT_STREQ(arp[0].rp_strFileName.Text(), strPath.c_str());
  memDeleteObject(prf);
}

TEST_F(GuiHelpersSave, AFailedSaveIsLoggedAndAnswersFalse) {
  CResourceFile *prf = NewFile("$" + gf_tt.Path("Replacement.fnt"));
  // The flag is what makes this save fail; the path itself lies in the same directory as that of
  // the successful test.
  prf->rf_ulFlags |= RFF_REPLACEMENT;
  CConsoleCapture cc;
  EXPECT_FALSE(guiSaveResourceWithPrompt(prf));
  EXPECT_EQ(cc.Count(CMT_ERROR, "Can't save"), 1u) << cc.Text();
  EXPECT_EQ(cc.Count("saved successfully"), 0u);
  memDeleteObject(prf);
}

TEST_F(GuiHelpersSave, AFileOnlyInMemoryNeedsAChosenName) {
  // This name is no path on disk, so saving first has to ask for one through the file browser.
  // Cancelling it counts as a save that did not happen.
  CResourceFile *prf = NewFile("<memory>");
  // The browser was cancelled: nothing saved, the name unchanged.
  // Without a window the idle step runs only in the windowless loop.
  WindowlessCancel wc;
  EXPECT_FALSE(guiSaveResourceWithPrompt(prf));
  EXPECT_STREQ(prf->GetFileName().Text(), "<memory>");
  memDeleteObject(prf);
}

TEST_F(GuiHelpers, NodeAugmentHandles) {
  CTestNode *ptn = Node("Host", {0, 0, 10, 10});
  CTestNodeAugment *ptna = NewTestNodeAugment();
  guiAttachAugment(ptn, ptna);
  // The lookup answers with the general augment handle. The cast down is valid because ptna is a
  // node augment.
  IGNAugment *pgna = static_cast<IGNAugment *>(guiGetAugmentInterface(ptna));
  ASSERT_NE(pgna, nullptr);
  EXPECT_EQ(IGNAugment::GetNode(pgna), ptn);
  EXPECT_EQ(guiGetNodeAugmentImpl(pgna), ptna);
  CCodeGuardCounter cgc;
  // A null handle, or one of a node instead of an augment, answers null without a report, while
  // IGNAugment::GetNode below does report null.
  EXPECT_EQ(guiGetNodeAugmentImpl(nullptr), nullptr);
  EXPECT_EQ(guiGetNodeAugmentImpl(guiGetNodeInterface(ptn)), nullptr);
  EXPECT_EQ(cgc.Count(), 0);
  EXPECT_EQ(IGNAugment::GetNode(nullptr), nullptr);
  EXPECT_EQ(cgc.Count(), 1);
}
}  // namespace

namespace {
TEST_F(GuiHelpers, ColourSwatchesAreKnownToTheMetadata) {
  // The lookup by name and the one by C++ type must lead to the same type object.
  CDataType *pdt = mdFindDataTypeByName("CColorSwatches");
  ASSERT_NE(pdt, nullptr);
  EXPECT_EQ(pdt, mdGetType<CColorSwatches>());
}
}  // namespace
