/*
 * Checks how GUI colours are registered, grouped, looked up and saved. A colour has a current
 * value, which the user may change, and a default, which registration supplies; the tests change
 * the value directly in the scheme and read it back by name. The scheme exists while the service
 * group is at level 0: lowering the level to -1 writes the preferences file and drops the scheme,
 * and raising it reads the file again. The fixture therefore points the content folder at a
 * temporary tree before it raises the level.
 */
#include "gui/core/drawing/gui_colors.h"

#include <string>

#include "core/files/virtual_paths.h"
#include "core/modules/service.h"
#include "gui/core/gui_loop.h"
#include "tests/core/meta/meta_test_support.h"
#include "tests/gui/core/gui_core_test_support.h"
#include "tests/gui/core/run_name.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"
#include "tests/support/temp_tree.h"

namespace {
// The GUI group at level 0 with a temporary content folder: the scheme is
// the one of the profile "Default" there.
class GuiColor : public GuiCoreTest {
protected:
  // The folder has to be set before the level is raised, since the scheme is read from it at that
  // moment. The earlier level is kept for TearDown.
  void SetUp(void) override {
    GuiCoreTest::SetUp();
    filInitPaths();
    guiSetContentFolder(("$" + gc_tt.Root()).c_str());
    gc_slLevelBefore = svcGetGroupRunLevel(Id("Group.DovuvaDUZ"));
    svcSetGroupRunLevel(Id("Group.DovuvaDUZ"), 0);
  }
  void TearDown(void) override {
    // The level goes back while the content folder is still the temporary one, so that preferences
    // saved on the way down land there.
    svcSetGroupRunLevel(Id("Group.DovuvaDUZ"), gc_slLevelBefore);
    guiSetContentFolder(nullptr);
    GuiCoreTest::TearDown();
  }
  // Gives the live array, so tests can change values in place. It needs a scheme and must not be
  // called while the level is -1.
  static CStaticStackArray<CGuiColorGroup> &Groups(void) { return guiGetColorScheme()->gcp_gchHolder.gch_agcgGroups; }
  // "Group: colour colour | Group: ..." in scheme order.
  static std::string Layout(void) {
    std::string str;
    for (INDEX i = 0; i < Groups().Count(); i++) {
      str += std::string(i > 0 ? " | " : "") + Groups()[i].gcg_idName.GetText() + ":";
      for (INDEX j = 0; j < Groups()[i].gcg_agcColors.Count(); j++) {
        str += std::string(" ") + Groups()[i].gcg_agcColors[j].gc_idName.GetText();
      }
    }
    return str;
  }

  // Belongs to the fixture object, which is made anew for each test, so colours saved by one test
  // are not read by the next.
  CTempTree gc_tt;
  SLONG gc_slLevelBefore = -1;
};
}  // namespace

// Registering a known name again in the same group replaces only the default: the value stays
// 0xFF0000AA while the default goes from 0xFF000001 to 0xFF000002. A colour given no group goes to
// "ColorGroup.Undefined", and groups stand in the order in which they were first needed.
TEST_F(GuiColor, RegistrationKeepsValuesAndTakesNewDefaults) {
  ASSERT_NE(guiGetColorScheme(), nullptr);
  guiRegisterColor(Id("Color.Same"), Id("ColorGroup.A"), 0xFF000001);
  guiGetColorScheme()->gcp_gchHolder.gch_agcgGroups[0].gcg_agcColors[0].gc_colColor = 0xFF0000AA;  // the user's
  guiRegisterColor(Id("Color.Same"), Id("ColorGroup.A"), 0xFF000002);
  EXPECT_EQ(guiGetColor(Id("Color.Same")), 0xFF0000AAu);
  EXPECT_EQ(Groups()[0].gcg_agcColors[0].gc_colDefault, 0xFF000002u);
  guiRegisterColor(Id("Color.Loose"), IDENT(), 0xFF000003);
  guiRegisterColor(Id("Color.Other"), Id("ColorGroup.B"), 0xFF000004);
  EXPECT_EQ(Layout(), "ColorGroup.A: Color.Same | ColorGroup.Undefined: Color.Loose | ColorGroup.B: Color.Other");
  // Reset: every value back to its default.
  guiGetColorScheme()->SetDefaults();
  EXPECT_EQ(guiGetColor(Id("Color.Same")), 0xFF000002u);
}

// The console prints a message once while it is among its last few such
// messages: the colour names are the run's own, so that the message is new.
TEST_F(GuiColor, MovingTheOnlyColourOfAGroupRemovesTheGroup) {
  const std::string strMover = RunName("Color.Mover");
  guiRegisterColor(Id(strMover.c_str()), Id("ColorGroup.Old"), 0xFF000010);
  guiRegisterColor(Id("Color.Stay"), Id("ColorGroup.New"), 0xFF000020);
  Groups()[0].gcg_agcColors[0].gc_colColor = 0xFF0000BB;
  const std::string strMessage =
      "Color group changed for '" + strMover + "' color from 'ColorGroup.Old' to 'ColorGroup.New'.";
  CConsoleCapture cc;
  guiRegisterColor(Id(strMover.c_str()), Id("ColorGroup.New"), 0xFF000030);
  EXPECT_EQ(CountOccurrences(cc.Text(), strMessage), 1u);
  // The moved colour is appended to its new group, and the emptied group vanishes. The new group
  // thus moves from index 1 to 0, with the mover as its colour 1.
  EXPECT_EQ(Layout(), "ColorGroup.New: Color.Stay " + strMover);
  // The changed value moves along with the colour; only the default comes from the new
  // registration.
  EXPECT_EQ(guiGetColor(Id(strMover.c_str())), 0xFF0000BBu);
  EXPECT_EQ(Groups()[0].gcg_agcColors[1].gc_colDefault, 0xFF000030u);
  EXPECT_STREQ(Groups()[0].mdGetName().Text(), "ColorGroup.New (2 colors)");
}

TEST_F(GuiColor, UnknownColoursAreRedAndReportedOnce) {
  const std::string strUnknown = RunName("Color.NeverRegistered");
  const std::string strWarning = "Usage of unregistered color '" + strUnknown + "' detected.";
  CConsoleCapture cc;
  EXPECT_EQ(guiGetColor(Id(strUnknown.c_str())), 0xFFFF0000u);
  EXPECT_EQ(guiGetColor(Id(strUnknown.c_str())), 0xFFFF0000u);
  EXPECT_EQ(CountOccurrences(cc.Text(), strWarning), 1u);
  // A colour that was never registered is inactive, which its name shows as "[Unused]". Its blue
  // differs from the red that a failed lookup returns.
  const CGuiColor gc;
  EXPECT_EQ(gc.gc_colColor, 0xFF0000FFu);
  EXPECT_EQ(gc.gc_colDefault, 0xFF0000FFu);
  EXPECT_STREQ(gc.mdGetName().Text(), "Color.Unnamed [Unused]");
  EXPECT_STREQ(CGuiColorGroup().gcg_idName.GetText(), "ColorGroup.Unnamed");
}

// Each of the two calls raises one guard report, and the lookup still returns the red of an
// unknown colour.
TEST_F(GuiColor, WithoutSchemeBothOperationsAreReported) {
  svcSetGroupRunLevel(Id("Group.DovuvaDUZ"), -1);
  ASSERT_EQ(guiGetColorScheme(), nullptr);
  CCodeGuardCounter cgc;
  guiRegisterColor(Id("Color.NoScheme"), Id("ColorGroup.A"), 0xFF000001);
  EXPECT_EQ(guiGetColor(Id("Color.NoScheme")), 0xFFFF0000u);
  EXPECT_EQ(cgc.Count(), 2);
}

TEST_F(GuiColor, SavedValuesSurviveTheNextRun) {
  guiRegisterColor(Id("Color.Saved"), Id("ColorGroup.A"), 0xFF000001);
  guiRegisterColor(Id("Color.Gone"), Id("ColorGroup.A"), 0xFF000002);
  Groups()[0].gcg_agcColors[0].gc_colColor = 0xFF0000CC;
  // Lowering the level saves the scheme; the file must exist before the level is raised again to
  // load it.
  svcSetGroupRunLevel(Id("Group.DovuvaDUZ"), -1);
  EXPECT_TRUE(gc_tt.Exists("Profiles/Default/DovuvaDUZ.prefs"));
  svcSetGroupRunLevel(Id("Group.DovuvaDUZ"), 0);
  // Read back inactive until registered again in this run.
  ASSERT_EQ(Groups().Count(), 1);
  ASSERT_EQ(Groups()[0].gcg_agcColors.Count(), 2);
  EXPECT_STREQ(Groups()[0].gcg_agcColors[0].mdGetName().Text(), "Color.Saved [Unused]");
  // Registration makes the loaded colour active again and keeps the saved 0xFF0000CC, although the
  // default offered now is a different one.
  guiRegisterColor(Id("Color.Saved"), Id("ColorGroup.A"), 0xFF000009);
  EXPECT_STREQ(Groups()[0].gcg_agcColors[0].mdGetName().Text(), "Color.Saved");
  EXPECT_EQ(guiGetColor(Id("Color.Saved")), 0xFF0000CCu);
  EXPECT_EQ(guiGetColor(Id("Color.Gone")), 0xFF000002u);  // kept, inactive
  EXPECT_FALSE(Groups()[0].gcg_agcColors[1].gc_bActive);
}
