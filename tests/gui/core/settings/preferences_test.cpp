/*
 * Takes the profile and preference services through whole runs inside a temporary content folder.
 * A test writes the file that names the profile, starts a run, registers sections and ends the
 * run, which saves them; a following run then shows what was kept. The set-up callback puts the
 * objects it receives into a list shared by the whole process, and through that list the tests
 * read and change the stored values. The list has to be emptied between runs, so that index 0
 * means the current run's first section.
 */
#include "gui/core/settings/preferences.h"

#include <string>
#include <vector>

#include "core/files/virtual_paths.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/core/gui_loop.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/settings/gui_preferences.h"
#include "gui/core/settings/registry_preferences.h"
#include "gui/core/settings/user_profiles.h"
#include "tests/core/meta/meta_test_support.h"
#include "tests/gui/core/gui_core_test_support.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"
#include "tests/support/temp_tree.h"

// A preference class with a stored member and one that is never stored; the
// constructor's and the defaults' values differ, so a test can tell who set
// a member.
class CTestPreferences : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
  INDEX tp_iStored = 1;
  INDEX tp_iNotStored = 5;
  // The values tell the sources apart: 2 and 7 mean that the defaults were applied, 1 and 5 that
  // the object was only constructed.
  void SetDefaults(void) override {
    tp_iStored = 2;
    tp_iNotStored = 7;
  }
};

MD_DECLARATIONS(GuiCoreTest) {
  // SMF_DONTSAVE keeps tp_iNotStored out of the file, so after loading it still has the
  // constructor's 5.
  MD_CLASS(CTestPreferences, CBasePreferences, 1)
    MD_MEMBER(INDEX, tp_iStored, 1, 0)
    MD_MEMBER(INDEX, tp_iNotStored, 2, SMF_DONTSAVE)
  MD_END_CLASS()
}

namespace {
// What the set-up callbacks received, newest last.
std::vector<CTestPreferences *> &SetUps(void) {
  // The list borrows its pointers and deletes nothing; entries from an ended run must not be
  // followed.
  static std::vector<CTestPreferences *> aptp;
  return aptp;
}
CBasePreferences *NewTestPreferences(void) { return new (mdGetType<CTestPreferences>()) CTestPreferences; }
// The cast is unchecked, so it relies on the service handing over an object of the class that
// NewTestPreferences makes, even when the file holds another class under that section.
void TakeTestPreferences(CBasePreferences *pbp) { SetUps().push_back(static_cast<CTestPreferences *>(pbp)); }

// Whether the first module holds the section.
bool HasSection(const char *strSection) {
  CPreferenceHolder *pph = guiGetPreferenceModules();
  // There is no holder before the service starts or after it stops; the section then counts as
  // absent.
  if (pph == nullptr || pph->ph_cmpModules.Count() == 0) return false;
  const CDynamicContainer<CPreferenceSection> &cps = pph->ph_cmpModules[0]->mp_cpsSections;
  for (INDEX i = 0; i < cps.Count(); i++) {
    if (cps[i]->ps_idPreferenceName == Id(strSection)) return true;
  }
  return false;
}

void Register(const char *strSection, const char *strModule = "DovuvaDUZ") {
  guiRegisterPreferenceSection(Id(strSection), strModule, &NewTestPreferences, &TakeTestPreferences, nullptr);
}

// A temporary content folder; each run raises the GUI group to level 0 (the
// profile and preference services) and lowers it back.
class Preferences : public GuiCoreTest {
protected:
  void SetUp(void) override {
    // The content folder is set while no run is active; tests call BeginRun themselves, after they
    // have written the files that the start is to read.
    GuiCoreTest::SetUp();
    filInitPaths();
    guiSetContentFolder(Content().c_str());
    SetUps().clear();
  }
  void TearDown(void) override {
    // Ends a run that the test left open, also when an ASSERT cut it short. This comes before the
    // content folder is reset, because ending a run saves the preferences, and they must land in
    // the temporary tree.
    if (p_bRunning) EndRun();
    guiSetContentFolder(nullptr);
    SetUps().clear();
    GuiCoreTest::TearDown();
  }
  // Callers append "Profiles/" directly, so the root has to end with a slash.
  std::string Content(void) const { return "$" + p_tt.Root(); }
  // Calls must alternate with EndRun: a second BeginRun in a row would remember level 0 as the one
  // to return to, and EndRun would then stop nothing.
  void BeginRun(void) {
    p_slLevelBefore = svcGetGroupRunLevel(Id("Group.DovuvaDUZ"));
    svcSetGroupRunLevel(Id("Group.DovuvaDUZ"), 0);
    p_bRunning = TRUE;
  }
  void EndRun(void) {
    // Goes back to the level found at the start instead of a fixed one, so a later test meets the
    // group as this one did.
    svcSetGroupRunLevel(Id("Group.DovuvaDUZ"), p_slLevelBefore);
    p_bRunning = FALSE;
  }

  CTempTree p_tt;
  SLONG p_slLevelBefore = -1;
  BOOL p_bRunning = FALSE;
};

class UserProfile : public Preferences {};
class UserProfileNames : public Preferences {};
}  // namespace

TEST_F(UserProfile, TheNameInTheFileChoosesTheFolder) {
  struct Case {
    std::string strFile;  // "-" for no file
    const char *strName;
    bool bWarns;
  };
  // Blanks around the name, a byte-order mark and further lines are dropped, and UTF-16 is
  // converted. Separators, control characters, zero bytes and names of 256 characters or more fall
  // back to "Default" with a warning. Texts containing zero bytes give their length, since the
  // plain constructor would stop at the first zero: 8 is two mark bytes plus three units of two.
  // The literal after \x01 is split because the b would otherwise be read as another hex digit.
  const Case acase[] = {
      {"-", "Default", false},
      {" Tester \n", "Tester", false},
      {"\xEF\xBB\xBFZo\xC3\xAB\r\nSecond line", "Zo\xC3\xAB", false},
      {std::string("\xFF\xFEW\0i\0n\0", 8), "Win", false},
      {"  \n", "Default", true},
      {"../x", "Default", true},
      {"a/b", "Default", true},
      {"a\\b", "Default", true},
      {std::string("a\0b", 3), "Default", true},
      {"a\x01"
       "b",
       "Default", true},
      {std::string(256, 'n'), "Default", true},
      {std::string(10 * 1024 * 1024, 'n'), "Default", true},
  };
  for (const Case &c : acase) {
    SCOPED_TRACE(c.strName);
    // The case without a file has to stay first: its run writes CurrentProfile.txt, and nothing
    // deletes the file between cases.
    if (c.strFile != "-") p_tt.WriteFile("Profiles/CurrentProfile.txt", c.strFile);
    // The capture opens before the run, because the name is read and the warning printed while the
    // service starts.
    CConsoleCapture cc;
    BeginRun();
    EXPECT_STREQ(guiGetCurrentProfileName().Text(), c.strName);
    EXPECT_EQ(CountOccurrences(cc.Text(), "is not usable. Using default name"), size_t(c.bWarns ? 1 : 0));
    EXPECT_STREQ(guiGetProfilesFolder().Text(), (Content() + "Profiles/").c_str());
    const std::string strFolder = c.strName[0] == 0 ? "" : Content() + "Profiles/" + c.strName + "/";
    EXPECT_STREQ(guiGetProfileFolder(c.strName).Text(), strFolder.c_str());
    EndRun();
    // The next run finds the name that was used, as bare bytes; an empty name
    // leaves the file as it was.
    const std::string strStored = p_tt.ReadFile("Profiles/CurrentProfile.txt");
    EXPECT_EQ(strStored, c.strName[0] == 0 ? c.strFile : std::string(c.strName));
  }
  // A name just short enough is kept.
  p_tt.WriteFile("Profiles/CurrentProfile.txt", std::string(255, 'n'));
  // 255 characters pass where 256 fell back above. TearDown ends this run.
  BeginRun();
  EXPECT_EQ(std::string(guiGetCurrentProfileName().Text()), std::string(255, 'n'));
}

TEST_F(UserProfileNames, AnEmptyNameFallsBackToDefaultWhichIsKept) {
  // In order: an empty file, blanks alone, an empty first line, a bare UTF-8 mark, and a UTF-16
  // space with a line end. In the third, the name further down is not looked for.
  const std::string astrFiles[] = {
      "",
      " \t \r\n",
      "\n\nTester",
      "\xEF\xBB\xBF",
      std::string("\xFF\xFE \0\r\0\n\0", 8),
  };
  for (const std::string &strFile : astrFiles) {
    SCOPED_TRACE(strFile);
    p_tt.WriteFile("Profiles/CurrentProfile.txt", strFile);
    CConsoleCapture cc;
    BeginRun();
    EXPECT_STREQ(guiGetCurrentProfileName().Text(), "Default");
    EXPECT_EQ(CountOccurrences(cc.Text(), "is not usable. Using default name"), 1u);
    EXPECT_STREQ(guiGetProfileFolder(guiGetCurrentProfileName().Text()).Text(), (Content() + "Profiles/Default/").c_str());
    EndRun();
    // The fallback name replaces the unusable text, so a following start reads "Default" as an
    // ordinary name.
    EXPECT_EQ(p_tt.ReadFile("Profiles/CurrentProfile.txt"), "Default");
  }
}

TEST_F(UserProfileNames, AWideNameBecomesUTF8AsEveryWideTextDoes) {
  // UTF-16 units after the byte-order mark. A whole pair is kept as every
  // wide text keeps it; a lone surrogate of either half, at the end or before
  // another unit, becomes the replacement character, a control character no
  // folder name holds.
  const struct {
    std::vector<WCHAR> awcName;
    bool bUsable;
  } aCases[] = {
      {{'x', 0xD83D, 0xDE00, 'y'}, true},
      {{'A', 0xD800, 'B'}, false},
      {{'A', 0xDC00}, false},
      {{0xDBFF}, false},
      {{0xD800, 0xD800, 'x'}, false},
  };
  for (const auto &c : aCases) {
    std::string strFile = "\xFF\xFE";
    // Units are written low byte first, as the FF FE mark announces: 0xD83D becomes the bytes 3D
    // D8.
    for (WCHAR wc : c.awcName) strFile += {char(wc & 0xFF), char(wc >> 8)};
    std::vector<WCHAR> awcText = c.awcName;
    // FromWide needs a terminating zero. It goes on a copy, so that the file's text does not
    // contain one.
    awcText.push_back(0);
    // The expected name comes from the general wide conversion, which ties the profile reader to
    // the same treatment of surrogates.
    const std::string strWide = CString::FromWide(awcText.data()).Text();
    const std::string strExpected = c.bUsable ? strWide : "Default";
    SCOPED_TRACE(strWide);
    // 0x1F is the replacement character here. It must appear in just the cases marked unusable,
    // which confirms the table before the profile is tried.
    EXPECT_EQ(strWide.find('\x1F') == std::string::npos, c.bUsable);
    p_tt.WriteFile("Profiles/CurrentProfile.txt", strFile);
    BeginRun();
    EXPECT_EQ(std::string(guiGetCurrentProfileName().Text()), strExpected);
    EndRun();
    // The UTF-16 file is rewritten without its mark, as the converted bytes of the name in use.
    EXPECT_EQ(p_tt.ReadFile("Profiles/CurrentProfile.txt"), strExpected);
  }
}

TEST_F(UserProfile, WithoutContentFolderNothingIsReadOrWritten) {
  // Overrides the folder from SetUp, and must come before the run starts. An empty folder leaves
  // even the profile name empty, where a missing file would give "Default".
  guiSetContentFolder("");
  BeginRun();
  EXPECT_STREQ(guiGetCurrentProfileName().Text(), "");
  EXPECT_STREQ(guiGetProfilesFolder().Text(), "");
  EXPECT_STREQ(guiGetProfileFolder("Default").Text(), "");
  Register("Test/NoFolder");
  ASSERT_EQ(SetUps().size(), 1u);
  EXPECT_EQ(SetUps()[0]->tp_iStored, 2);  // defaulted
  // Saving reports failure, as there is no profile folder to write to, yet registration above
  // still delivered a usable object.
  EXPECT_FALSE(guiSaveCurrentProfilePreferences());
  EndRun();
  // Checked after the run's end, so the save made there is covered as well.
  EXPECT_FALSE(p_tt.Exists("Profiles"));
}

TEST_F(Preferences, SectionsComeBackFromTheProfile) {
  p_tt.WriteFile("Profiles/CurrentProfile.txt", "Tester");
  BeginRun();
  Register("Test/Kept");
  Register("Test/Kept");  // a second registration in one run does nothing more
  ASSERT_EQ(SetUps().size(), 1u);
  EXPECT_EQ(SetUps()[0]->tp_iStored, 2);
  EXPECT_EQ(SetUps()[0]->tp_iNotStored, 7);
  // Changing the object received by the callback changes the section itself: 42 goes to the file
  // when the run ends, while 43 belongs to the member that is not saved and is lost.
  SetUps()[0]->tp_iStored = 42;
  SetUps()[0]->tp_iNotStored = 43;
  Register("Test/Forgotten");
  EndRun();
  // No save was called for; lowering the run level wrote the module into the folder of the profile
  // "Tester".
  EXPECT_TRUE(p_tt.Exists("Profiles/Tester/DovuvaDUZ.prefs"));

  // The next run reads the stored member as it was saved; the one the file
  // lacks has the constructor's value, not the defaults'.
  SetUps().clear();
  BeginRun();
  Register("Test/Kept");
  ASSERT_EQ(SetUps().size(), 1u);
  EXPECT_EQ(SetUps()[0]->tp_iStored, 42);
  EXPECT_EQ(SetUps()[0]->tp_iNotStored, 5);
  // The reset writes the defaults into the object already handed out, so the pointer in SetUps()
  // stays good and shows 2.
  guiResetPreferenceSection(Id("Test/Kept"));
  EXPECT_EQ(SetUps()[0]->tp_iStored, 2);
  SetUps()[0]->tp_iStored = 44;
  // "Test/Forgotten" is in the file but nobody registered it this run.
  CConsoleCapture cc;
  // Saving also removes sections without a registration in this run, from the loaded module as
  // well as from what is stored.
  EXPECT_TRUE(guiSaveCurrentProfilePreferences());
  EXPECT_EQ(CountOccurrences(cc.Text(), "Deleting unused preference section 'Test/Forgotten' in 'DovuvaDUZ' module."),
            1u);
  EXPECT_EQ(CountOccurrences(cc.Text(), "Saved all preference modules for profile 'Tester'."), 1u);
  ASSERT_NE(guiGetPreferenceModules(), nullptr);
  ASSERT_EQ(guiGetPreferenceModules()->ph_cmpModules.Count(), 1);
  EXPECT_TRUE(HasSection("Test/Kept"));
  EXPECT_FALSE(HasSection("Test/Forgotten"));
  EndRun();
  EXPECT_EQ(guiGetPreferenceModules(), nullptr);
}

TEST_F(Preferences, AnUnreadableModuleIsLockedAndLeftAlone) {
  p_tt.WriteFile("Profiles/CurrentProfile.txt", "Tester");
  const std::string strBroken = "not a metadata file at all";
  p_tt.WriteFile("Profiles/Tester/Broken.prefs", strBroken);
  BeginRun();
  CConsoleCapture ccLocked;
  Register("Test/Good");
  // The module name picks the file, here Broken.prefs, whose text cannot be read. The section is
  // set up all the same, but the module is locked.
  Register("Test/Bad", "Broken");
  EXPECT_EQ(CountOccurrences(ccLocked.Text(), "module is now locked and won't be saved until resolved."), 1u);
  ASSERT_EQ(SetUps().size(), 2u);
  EXPECT_EQ(SetUps()[1]->tp_iStored, 2);  // defaults stand in for the unreadable file
  CConsoleCapture ccSaved;
  // A locked module is skipped and makes the result false, even though the other of the two was
  // saved.
  EXPECT_FALSE(guiSaveProfilePreferences("Tester"));
  EXPECT_EQ(CountOccurrences(ccSaved.Text(), "Saved 1/2 preference modules for profile 'Tester'"), 1u);
  EndRun();
  // The file must hold its old bytes after both the explicit save and the one at the run's end.
  EXPECT_EQ(p_tt.ReadFile("Profiles/Tester/Broken.prefs"), strBroken);
  EXPECT_TRUE(p_tt.Exists("Profiles/Tester/DovuvaDUZ.prefs"));
}

TEST_F(Preferences, MisuseIsReported) {
  CCodeGuardCounter cgc;
  Register("Test/TooEarly");  // the service has not started
  EXPECT_EQ(SetUps().size(), 0u);
  EXPECT_EQ(guiGetPreferenceModules(), nullptr);
  BeginRun();
  guiRegisterPreferenceSection(IDENT(), "DovuvaDUZ", &NewTestPreferences, &TakeTestPreferences, nullptr);
  guiResetPreferenceSection(Id("Test/NeverRegistered"));
  EXPECT_EQ(SetUps().size(), 0u);
  // One report for each misuse: registering before the start, an empty section name, and resetting
  // a section that was not registered.
  EXPECT_EQ(cgc.Count(), 3);
}

TEST_F(Preferences, SectionsOfClassesNobodyRegistersReadAndGo) {
  p_tt.WriteFile("Profiles/CurrentProfile.txt", "Tester");
  struct Unused {
    const char *strSection;
    PreferenceFactory pfFactory;
  };
  // The order matters: the type check below expects the toolbars second from the end.
  const Unused aun[] = {
      {"Old/ControlLinks",
       []() -> CBasePreferences * { return new (mdGetType<CGuiControlLinkPreferences>()) CGuiControlLinkPreferences; }},
      {"Old/ContextMenus", []() -> CBasePreferences * { return new (mdGetType<CGuiContextMenus>()) CGuiContextMenus; }},
      {"Old/Toolbars", []() -> CBasePreferences * { return new (mdGetType<CGuiToolbars>()) CGuiToolbars; }},
      {"Old/CommandBars", []() -> CBasePreferences * { return new (mdGetType<CGuiCommandBars>()) CGuiCommandBars; }},
  };
  BeginRun();
  Register("Test/Kept");
  for (const Unused &un : aun) {
    guiRegisterPreferenceSection(
        Id(un.strSection), "DovuvaDUZ", un.pfFactory, [](CBasePreferences *) {}, nullptr);
  }
  // Ending the run stores the sections, so that the next run can load them without anyone
  // registering the four old ones.
  EndRun();
  BeginRun();
  Register("Test/Kept");
  CModulePreferences *pmp = guiGetPreferenceModules()->ph_cmpModules[0];
  // Taken before the save, which shrinks the same container by four.
  const INDEX ctSections = pmp->mp_cpsSections.Count();
  for (const Unused &un : aun) EXPECT_TRUE(HasSection(un.strSection)) << un.strSection;
  // Counting from the end avoids relying on what comes before: with "Test/Kept" and the four old
  // sections, 5 - 2 = 3 is "Old/Toolbars". The type shows that the section was read back as its
  // real class.
  EXPECT_EQ(pmp->mp_cpsSections[ctSections - 2]->ps_pbpPreferences->mdGetDataType(), mdGetType<CGuiToolbars>());
  CConsoleCapture cc;
  EXPECT_TRUE(guiSaveCurrentProfilePreferences());
  EXPECT_EQ(CountOccurrences(cc.Text(), "Deleting unused preference section 'Old/"), 4u);
  EXPECT_EQ(pmp->mp_cpsSections.Count(), ctSections - 4);
}

namespace {
class PreferenceClasses : public Preferences {
protected:
  void TearDown(void) override {
    // Done here as well as in the test, so that the GUI's preferences are forgotten even if an
    // ASSERT ends the test early.
    guiForgetGuiPreferences();
    Preferences::TearDown();
  }
};
}  // namespace

TEST_F(PreferenceClasses, AStoredSectionOfAnotherClassIsDroppedAndTheDefaultsStand) {
  p_tt.WriteFile("Profiles/CurrentProfile.txt", "Tester");
  // A profile whose "Gui" section holds the test class, and whose test
  // section holds the GUI's class.
  BeginRun();
  guiRegisterPreferenceSection(Id("Gui"), "DovuvaDUZ", &NewTestPreferences, &TakeTestPreferences, nullptr);
  guiRegisterPreferenceSection(
      Id("Test/Kept"), "DovuvaDUZ", []() -> CBasePreferences * { return new (mdGetType<CGuiPreferences>()) CGuiPreferences; },
      [](CBasePreferences *) {}, nullptr);
  ASSERT_EQ(SetUps().size(), 1u);
  // This 42 is saved under "Gui". It must not turn up in the next run, where that name belongs to
  // CGuiPreferences.
  SetUps()[0]->tp_iStored = 42;
  EndRun();

  SetUps().clear();
  BeginRun();
  CConsoleCapture cc;
  guiRegisterGuiPreferences();
  Register("Test/Kept");
  // Both sections hold the wrong class, so each registration warns once.
  EXPECT_EQ(CountOccurrences(cc.Text(), "its defaults are used"), 2u);
  CGuiPreferences *pgp = guiGetGuiPreferences();
  ASSERT_NE(pgp, nullptr);
  EXPECT_TRUE(guiIsObjectOfType(pgp, mdGetType<CGuiPreferences>()));
  // Comparing with a freshly defaulted object spares the test a copy of the default numbers.
  CGuiPreferences gpDefaults;
  gpDefaults.SetDefaults();
  EXPECT_EQ(pgp->gp_ctMaxBackupFiles, gpDefaults.gp_ctMaxBackupFiles);
  ASSERT_EQ(SetUps().size(), 1u);
  EXPECT_TRUE(guiIsObjectOfType(SetUps()[0], mdGetType<CTestPreferences>()));
  // 2 means that a new object was made and defaulted; a merely constructed one would show 1.
  EXPECT_EQ(SetUps()[0]->tp_iStored, 2);
  // The sections are whole again: they save and read back as their own class.
  SetUps()[0]->tp_iStored = 43;
  EndRun();
  guiForgetGuiPreferences();
  SetUps().clear();
  BeginRun();
  Register("Test/Kept");
  ASSERT_EQ(SetUps().size(), 1u);
  // 43 came through a save and a load, so the replaced section was stored under its proper class.
  EXPECT_EQ(SetUps()[0]->tp_iStored, 43);
}
