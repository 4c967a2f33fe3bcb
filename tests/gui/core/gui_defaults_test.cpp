/*
 * Starts the GUI through the shared fixture, in a content folder without skin files, and reads
 * back what start-up registered: colours, values, borders, icons and control types. Nearly all the
 * checks look a thing up by identifier, so they don't depend on where controls insert
 * registrations of their own. Two tests go further: one registers the cursors again in a fresh
 * process to count the warnings, and one shuts the GUI down and starts it a second time. Colours
 * are written as alpha, red, green, blue, and icon boxes as left, top, right, bottom.
 */
#include "gui/core/gui_defaults.h"

#include <string>
#include <utility>
#include <vector>

#include "gui/core/control_types.h"
#include "gui/core/drawing/gui_borders.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_icons.h"
#include "gui/core/gui_registries.h"
#include "gui/core/gui_startup.h"
#include "tests/gui/core/gui_fixture.h"
#include "tests/support/fresh_process.h"
#include "tests/support/console_capture.h"
#include "tests/support/ident_text.h"

namespace {
// A started GUI without skin files, as in a folder that lacks them.
using GuiDefaults = GuiFixture;
using ControlType = GuiFixture;
}  // namespace

// Some of these values can be checked by hand as a mean of two colours, rounded down per channel.
// Color.Back_Normal is D4D0C8, and its mean with white gives (D4 + FF) / 2 = E9, (D0 + FF) / 2 =
// E7 and (C8 + FF) / 2 = E3, which is the E9E7E3 expected for TreeGrid.GridColorNoInput. A change
// to a base colour therefore needs its derived rows here changed too.
TEST_F(GuiDefaults, ColoursAsListedWithHalfColoursDerived) {
  const std::pair<const char *, COLOR> aCases[] = {
      {"Color.None", 0x00000000},
      {"Color.Magenta_Light", 0xFFFF7FFF},
      {"Color.Gray_MediumLight", 0xFF9F9F9F},
      {"Color.Gray_VeryDark", 0xFF1F1F1F},
      {"Color.Cyan_MediumLight", 0xFF3FFFFF},
      {"Color.Red_VeryDark", 0xFF3F0000},
      {"Color.Yellow", 0xFFFFFF00},
      {"Color.Green_VeryLight", 0xFFBFFFBF},
      {"Color.Orange_Light", 0xFFFFBF7F},
      {"Color.Pink_VeryLight", 0xFFF68C8C},
      {"Color.Custom09", 0xFF7F7F7F},
      {"Color.Back_Normal", 0xFFD4D0C8},
      {"ToolTipBackgroundColor", 0xFFFFFFE1},
      {"TreeGrid.GridColorNoInput", 0xFFE9E7E3},
      {"TreeGrid.FocusedGridColorNoInput", 0xFFCAC8C5},
      {"Color.AxisPreviewFilterColor", 0x19000000},
  };
  // The name is streamed into the failure text because all rows share this one line.
  for (const auto &c : aCases) EXPECT_EQ(guiGetColor(Id(c.first)), c.second) << c.first;
  // Ten groups in this order, 138 colours. Controls register groups of their
  // own when their services start, which may be before or after these.
  const std::pair<const char *, INDEX> aGroups[] = {
      {"ColorGroup.Constants", 73},       {"ColorGroup.Custom", 9},       {"ColorGroup.Shared", 18},
      {"ColorGroup.TreeGridControl", 18}, {"ColorGroup.ListControl", 10}, {"ColorGroup.Misc", 1},
      {"ColorGroup.ViewControl", 1},      {"ColorGroup.InfoTip", 1},      {"ColorGroup.StatusBar", 5},
      {"ColorGroup.AxisPreview", 2},
  };
  const CStaticStackArray<CGuiColorGroup> &agcg = guiGetColorScheme()->gcp_gchHolder.gch_agcgGroups;
  // Starts below the first valid index, so a group at index 0 still counts as later than the
  // previous one.
  INDEX iPrevious = -1;
  for (const auto &g : aGroups) {
    INDEX iFound = -1;
    for (INDEX i = 0; i < agcg.Count() && iFound < 0; i++) {
      if (agcg[i].gcg_idName == Id(g.first)) iFound = i;
    }
    // One assertion covers both presence and order. A missing group leaves iFound at -1, which
    // can't exceed iPrevious, and a group found too early fails the same way. Gaps between indices
    // are accepted, which leaves room for the controls' groups. It has to be an ASSERT, since the
    // next line indexes the array with iFound.
    ASSERT_GT(iFound, iPrevious) << g.first;
    EXPECT_EQ(agcg[iFound].gcg_agcColors.Count(), g.second) << g.first;
    iPrevious = iFound;
  }
}

// The null checks come before the borders' fields are read. Border.None is a registered border
// with zero widths, not a missing one, so a lookup of it must still give a pointer.
TEST_F(GuiDefaults, ValuesBordersAndIcons) {
  EXPECT_EQ(guiGetRegisteredValue(Id("BitFieldPopupHeight")), 140.0f);
  EXPECT_EQ(guiGetRegisteredValue(Id("Value.CtrlSpliterDecorator_Size")), 3.0f);
  EXPECT_EQ(guiGetRegisteredValue(Id("Value.PanelTitleDecorator_NormalSize")), 17.0f);

  ASSERT_NE(guiFindBorder(Id("Border.None")), nullptr);
  EXPECT_EQ(guiGetBorderWidths(guiFindBorder(Id("Border.None"))), (Box2l{0, 0, 0, 0}));
  // The box holds four side widths here, not two corners: {2, 2, 2, 2} is a border two pixels
  // thick all round, where the same numbers as an area would be empty.
  EXPECT_EQ(guiGetBorderWidths(guiFindBorder(Id("Border.M3D_In"))), (Box2l{2, 2, 2, 2}));
  EXPECT_EQ(guiGetBorderWidths(guiFindBorder(Id("Border.Test"))), (Box2l{4, 4, 4, 4}));
  const CGuiBorder *pgb = guiFindBorder(Id("Border.S3D_Out"));
  ASSERT_NE(pgb, nullptr);
  EXPECT_EQ(pgb->gb_acolX0[0], 0xFFEAEAE4u);
  EXPECT_EQ(pgb->gb_acolY1[0], 0xFF404040u);

  EXPECT_EQ(guiGetIcon(Id(".exe icon")).gi_boxRect, (Box2l{16, 0, 32, 16}));
  // Two names may share one image, so the boxes are compared with each other and the .com icon
  // follows if the .exe icon moves.
  EXPECT_EQ(guiGetIcon(Id(".com icon")).gi_boxRect, guiGetIcon(Id(".exe icon")).gi_boxRect);
  EXPECT_EQ(guiGetIcon(Id("Icon.Warning")).gi_boxRect, (Box2l{0, 96, 32, 128}));
  // Icons need not fill a 16 or 32 pixel cell: this one is 124 - 112 = 12 wide and 92 - 80 = 12
  // high.
  EXPECT_EQ(guiGetIcon(Id("Icon.Favorites")).gi_boxRect, (Box2l{112, 80, 124, 92}));
  EXPECT_EQ(guiGetIcon(Id("Icon.Patern_Diagonal")).gi_boxRect, (Box2l{0, 0, 16, 16}));
}

TEST_F(GuiDefaults, AMissingCursorSheetSkipsTheCursorsWithWarnings) {
  // The stock keeps a sheet that an earlier test of the process loaded from
  // another root folder under the same name: only a fresh process has none.
  ExpectInFreshProcess([] {
    // The capture must exist before the cursors are registered, or their warnings would go by
    // uncounted.
    CConsoleCapture cc;
    guiRegisterDefaultCursors();
    // This fragment leaves out the cursor's name, so it counts every cursor cut from the sheet.
    // The next one names a single cursor and so proves that it is warned about once, not
    // repeatedly.
    EXPECT_EQ(cc.Count("has invalid image 'Content/QuorvelEditor2/Gui/Default/Cursors/Cursors.tga'"), 13u);
    EXPECT_EQ(cc.Count("Cursor 'Cursor.DragMove' has invalid image"), 1u);
    // The rest registers all the same.
    guiRegisterDefaultValues();
    EXPECT_EQ(guiGetRegisteredValue(Id("DefaultIconWidth")), 15.0f);
  });
}

TEST_F(GuiDefaults, ASecondStartUpInOneProcessFindsTheBorders) {
  // The pointer is kept across the shutdown on purpose: the second start-up must answer with the
  // same border object, not with a new one at another address.
  const CGuiBorder *pgb = guiFindBorder(Id("Border.Thin"));
  ShutDown();
  guiStartup("GuiFixture");
  // The fixture cleared this flag in ShutDown. Without setting it again, TearDown would return
  // early and leave the second run of the GUI alive for the next test.
  gf_bStarted = TRUE;
  EXPECT_EQ(guiFindBorder(Id("Border.Thin")), pgb);
  EXPECT_EQ(guiGetBorderWidths(pgb), (Box2l{1, 1, 1, 1}));
}

// The keys are plain names looked up as they stand. "*CGraph" has a row of its own beside the
// general "*", and "Undefined type" is a row like the others.
TEST_F(ControlType, DataTypesMapToTheirControls) {
  const std::pair<const char *, const char *> aCases[] = {
      {"ULONG", "Control.TextBox_Naked_SL_VC"},
      {"BOOL", "Control.CheckBox"},
      {"CString", "Control.TextBox_Naked_SL"},
      {"QFLAGS", "Control.BitField_Naked"},
      {"*", "Control.MetaPointer"},
      {"Undefined type", "Control.Label"},
      {"*CGraph", "Control.GraphInvoker"},
      {"CText", "Control.Text"},
      {"Meta resource", "Control.MetaResource_Naked"},
  };
  for (const auto &c : aCases) EXPECT_EQ(guiGetMetaTypeControl(Id(c.first)), Id(c.second)) << c.first;
  // An unknown name gives the empty identifier. It does not fall back to the label of "Undefined
  // type", so callers have to handle the empty answer themselves.
  EXPECT_EQ(guiGetMetaTypeControl(Id("NoSuchType")), IDENT());
}

TEST_F(ControlType, ParentChainsResolveWhateverTheOrder) {
  // The meta tree's parent row comes after it.
  std::vector<std::string> astrChain;
  // An empty parent identifier marks the top of a chain and ends the walk. A parent that isn't
  // registered ends it as well, because the lookup gives null; the list then comes out short and
  // the comparison below fails. Here the walk goes from the meta tree to the tree grid to the
  // base, whose parent is empty.
  for (const GuiControlType *pgct = guiFindControlType(Id("Control.MetaTree")); pgct != nullptr;
       pgct = pgct->gct_idParentType == IDENT() ? nullptr : guiFindControlType(pgct->gct_idParentType)) {
    astrChain.push_back(pgct->gct_idType.GetText());
  }
  EXPECT_EQ(astrChain, (std::vector<std::string>{"Control.MetaTree", "Control.TreeGrid", "Control.Base"}));
  const std::pair<const char *, const char *> aParents[] = {
      {"Control.GraphInvoker", "Control.MetaPointer"},
      {"Control.ScriptEdit", "Control.TextBox"},
      {"Control.ResourceBrowseListSystem", "Control.List"},
      {"Control.ResourceList_MS", "Control.TreeGrid"},
      {"Control.Quaternion", "Control.Base"},
  };
  for (const auto &c : aParents) {
    const GuiControlType *pgct = guiFindControlType(Id(c.first));
    // Ends the test at a missing type, before its parent is read through the null pointer.
    ASSERT_NE(pgct, nullptr) << c.first;
    EXPECT_EQ(pgct->gct_idParentType, Id(c.second)) << c.first;
  }
  // Every text box type is the edit control's, with its set-up.
  const GuiControlType *pgctEdit = guiFindControlType(Id("Control.TextBox"));
  const GuiControlType *pgctNaked = guiFindControlType(Id("Control.TextBox_Labeled_SL_VC"));
  ASSERT_NE(pgctNaked, nullptr);
  // Comparing the function pointers shows that the variant is built by the same code as the plain
  // text box, so a change to that factory or set-up reaches both.
  EXPECT_EQ(pgctNaked->gct_pfFactory, pgctEdit->gct_pfFactory);
  EXPECT_EQ(pgctNaked->gct_pfSetUp, pgctEdit->gct_pfSetUp);
  // Post-creation is set per type: the graph holder shares the graph invoker's function, while the
  // value change control has one that differs from the base's.
  EXPECT_EQ(guiFindControlType(Id("Control.GraphHolder"))->gct_pfPostCreate,
            guiFindControlType(Id("Control.GraphInvoker"))->gct_pfPostCreate);
  EXPECT_NE(guiFindControlType(Id("Control.ValueChange"))->gct_pfPostCreate,
            guiFindControlType(Id("Control.Base"))->gct_pfPostCreate);
}
