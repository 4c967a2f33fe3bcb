/*
 * Registers menu templates and checks what the store keeps of them and which rows they produce. A
 * holder pairs a current layout, which a user may have changed, with the default that code
 * registered, and a version number decides between them on registration. Layouts are compared as
 * lists of captions, read either from the parts themselves or from a menu node filled by
 * CContextMenuFiller. Stored preferences are imitated by pushing a holder into the store before
 * registering under its name, and one test makes the real round trip through the profile.
 */
#include "gui/dialogs/menus/menu_templates.h"

#include <string>
#include <vector>

#include "core/log/console.h"
#include "gui/controls/basic/base_control.h"
#include "gui/core/gui_args.h"
#include "gui/core/nodes/gui_record.h"
#include "gui/core/settings/preferences.h"
#include "gui/dialogs/menus/menu_separator.h"
#include "tests/gui/core/run_name.h"
#include "tests/gui/dialogs/menus/menu_fixture.h"
#include "tests/support/console_capture.h"

namespace {
// Fills menu nodes from templates and reads the result back as text. The readers look at the
// latest node made.
class MenuTemplate : public MenuFixture {
protected:
  // Each call makes another node and points mt_ptmn at it, so rows from an earlier fill do not mix
  // with those of the next.
  IMenuNode *NewNode(void) {
    mt_ptmn = NewMenuNode({0, 0, 300, 200}, FALSE);
    return static_cast<IMenuNode *>(guiGetObjectInterface(mt_ptmn));
  }
  // The captions of the node's controls; a separator is "-".
  std::vector<std::string> Captions(void) const {
    // The order of the controls is kept. A node that is neither a separator nor a base control
    // leaves no entry.
    std::vector<std::string> astr;
    for (CGuiNode *pgn : mt_ptmn->tmn_apgnControls) {
      if (dynamic_cast<CMenuSeparator *>(pgn) != nullptr) {
        astr.push_back("-");
      } else if (CBaseControl *pbc = dynamic_cast<CBaseControl *>(pgn)) {
        astr.push_back(pbc->GetCaption().Text());
      }
    }
    return astr;
  }
  // Fills a fresh node from the template's current layout.
  std::vector<std::string> FillFrom(const char *strName) {
    // The filler looks up the template by name, so the template has to be registered or stored
    // before this call.
    CContextMenuFiller cmf(Id(strName));
    cmf.Fill(NewNode());
    return Captions();
  }

  // Null until NewNode runs; Captions reads through it and must come after.
  CTestMenuNode *mt_ptmn = nullptr;
};

typedef std::vector<std::string> Texts;

// A template of items with the captions given.
void Items(CMenuTemplate &mt, std::initializer_list<const char *> astr) {
  // The items have no command, arguments or icon. Calls add to the end, so a test can put other
  // parts between two of them.
  for (const char *str : astr) mt.AddItem(str, IDENT(), nullptr, IDENT());
}

// Pushes the part straight into the template's list, behind the parts already there. The named
// template need not exist yet: a template can even name itself.
void AddContextPart(CMenuTemplate &mt, const char *strName) {
  CContextMenuPart *pcmp = new (mdGetType<CContextMenuPart>()) CContextMenuPart;
  pcmp->cmp_idContextMenu = Id(strName);
  mt.mt_cbmpParts.Push(pcmp);
}

// A holder as the preferences load it: a user's layout, no default.
CMenuTemplateHolder *StoredHolder(const char *strName, INDEX iVersion, std::initializer_list<const char *> astr) {
  // The holder goes into the store under its name, where a later registration finds it and changes
  // it in place. Tests keep the returned pointer to watch that happen.
  CMenuTemplateHolder *pmth = guiNewRecord<CMenuTemplateHolder>();
  pmth->mth_idName = Id(strName);
  pmth->mth_iVersion = iVersion;
  pmth->mth_pmisCurrent = guiNewRecord<CMenuTemplate>();
  Items(*pmth->mth_pmisCurrent, astr);
  guiGetMenuTemplateStore()->mtp_cmishHolders.Push(pmth);
  return pmth;
}

// A null template gives an empty list, so a holder without a default compares equal to an empty
// Texts. A part that is no item shows as "?".
std::vector<std::string> PartCaptions(const CMenuTemplate *pmt) {
  std::vector<std::string> astr;
  if (pmt == nullptr) return astr;
  for (INDEX i = 0; i < pmt->mt_cbmpParts.Count(); i++) {
    const CMenuItemPart *pmip = dynamic_cast<const CMenuItemPart *>(pmt->mt_cbmpParts[i]);
    astr.push_back(pmip != nullptr ? pmip->mip_strCaption.Text() : "?");
  }
  return astr;
}

// The first caption comes from the user pointer given at registration, the second is fixed. A test
// can thus tell which registration supplied the rows.
SLONG FillTwoItems(void *pvUser, IMenuNode *pmn) {
  IMenuNode::AddItem(pmn, static_cast<const char *>(pvUser), IDENT(), nullptr, IDENT());
  IMenuNode::AddItem(pmn, "second", IDENT(), nullptr, IDENT());
  return 1;
}
}  // namespace

TEST_F(MenuTemplate, VersionsDecideWhetherTheUsersLayoutSurvivesARegistration) {
  // The stored layout has version 1. Code version 1 keeps it and adds a default; 2 replaces it and
  // raises the stored number to 2. Version -1 replaces it too, with a warning, while 0 keeps both
  // layout and number and stores no default.
  const struct {
    const char *strName;
    INDEX iCodeVersion;
    Texts astrLayout;
    INDEX iVersion;
    BOOL bDefault;
    size_t ctVersionWarnings;
  } acase[] = {
      {"ContextMenu.SameVersion", 1, {"user"}, 1, TRUE, 0},
      {"ContextMenu.NewerVersion", 2, {"code"}, 2, TRUE, 0},
      {"ContextMenu.AlwaysReplaced", -1, {"code"}, -1, TRUE, 1},
      {"ContextMenu.NoVersion", 0, {"user"}, 1, FALSE, 0},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strName);
    CMenuTemplateHolder *pmth = StoredHolder(c.strName, 1, {"user"});
    CMenuTemplate mt;
    Items(mt, {"code"});
    // The capture starts after the setup, so it counts the warnings of this registration alone.
    CConsoleCapture cc;
    guiRegisterMenuTemplate(&mt, c.iCodeVersion, Id(c.strName));
    EXPECT_EQ(PartCaptions(pmth->mth_pmisCurrent), c.astrLayout);
    EXPECT_EQ(pmth->mth_iVersion, c.iVersion);
    EXPECT_EQ(PartCaptions(pmth->mth_pmisDefault), c.bDefault ? Texts{"code"} : Texts{});
    EXPECT_EQ(cc.Count(CMT_WARNING, "is registered with version -1"), c.ctVersionWarnings);
    // The store keeps copies of its own.
    for (CMenuTemplate *pmt : {pmth->mth_pmisCurrent, pmth->mth_pmisDefault}) {
      if (pmt == nullptr) continue;
      ASSERT_EQ(pmt->mt_cbmpParts.Count(), 1);
      // The local template ends with this round of the loop, so a holder that shared its parts
      // would be left with dangling pointers.
      EXPECT_NE(pmt->mt_cbmpParts[0], mt.mt_cbmpParts[0]);
    }
  }
}

TEST_F(MenuTemplate, ANameRegisteredTwiceKeepsTheFirstLayoutAndTheSecondDefault) {
  CMenuTemplate mtFirst, mtSecond;
  Items(mtFirst, {"first"});
  Items(mtSecond, {"second"});
  // With no holder stored, the first registration supplies both layouts. The second has the same
  // version, so it may change the default but not the current layout.
  guiRegisterMenuTemplate(&mtFirst, 1, Id("ContextMenu.Twice"));
  guiRegisterMenuTemplate(&mtSecond, 1, Id("ContextMenu.Twice"));
  CMenuTemplateHolder *pmth = guiFindMenuTemplateHolder(Id("ContextMenu.Twice"));
  ASSERT_NE(pmth, nullptr);
  EXPECT_EQ(PartCaptions(pmth->mth_pmisCurrent), Texts{"first"});
  EXPECT_EQ(PartCaptions(pmth->mth_pmisDefault), Texts{"second"});
  // Current and default are separate copies.
  EXPECT_NE(pmth->mth_pmisCurrent, pmth->mth_pmisDefault);
  EXPECT_EQ(FillFrom("ContextMenu.Twice"), Texts{"first"});
}

TEST_F(MenuTemplate, AResetRestoresEveryDefaultAndLeavesUnusedHolders) {
  CMenuTemplateHolder *pmthUsed = StoredHolder("ContextMenu.Used", 1, {"edited"});
  CMenuTemplateHolder *pmthUnused = StoredHolder("ContextMenu.Unused", 1, {"kept"});
  CMenuTemplate mt;
  Items(mt, {"default"});
  guiRegisterMenuTemplate(&mt, 1, Id("ContextMenu.Used"));
  ASSERT_EQ(PartCaptions(pmthUsed->mth_pmisCurrent), Texts{"edited"});
  guiResetPreferenceSection(Id("Gui/MenuLayout"));
  EXPECT_EQ(PartCaptions(pmthUsed->mth_pmisCurrent), Texts{"default"});
  // After the reset the current layout must still be a copy, or a later edit of it would change
  // the default as well.
  EXPECT_NE(pmthUsed->mth_pmisCurrent, pmthUsed->mth_pmisDefault);
  // This holder was never registered by code, so it has no default to go back to and keeps its
  // layout.
  EXPECT_EQ(PartCaptions(pmthUnused->mth_pmisCurrent), Texts{"kept"});
  EXPECT_EQ(pmthUnused->mth_pmisDefault, nullptr);
}

TEST_F(MenuTemplate, PartsFillInOrderAndAMissingPartShowsAndWarnsOnce) {
  guiRegisterMenuPart(Id("CustomMenuPart.TestTwoItems"), const_cast<char *>("first"), &FillTwoItems);
  // A second registration under the same name does not replace the first: the rows below say
  // "first", not "shadowed".
  guiRegisterMenuPart(Id("CustomMenuPart.TestTwoItems"), const_cast<char *>("shadowed"), &FillTwoItems);
  CCmdArgHolder cah = CCmdArgHolder::FromString("x");
  CMenuTemplate mt;
  mt.AddSection("Head");
  mt.AddItem("Run", Id("Command.Run"), cah.cah_pcalList, IDENT());
  mt.AddSeparator();
  mt.AddRegisteredPart(Id("CustomMenuPart.TestTwoItems"));
  // The warning is printed once while it is among the console's last few
  // such texts: the part's name is the run's own, so that it is new.
  const std::string strMissing = RunName("CustomMenuPart.NotRegistered");
  mt.AddRegisteredPart(Id(strMissing.c_str()));
  guiRegisterMenuTemplate(&mt, 1, Id("ContextMenu.Parts"));
  // The item part keeps a copy of the arguments.
  const CMenuItemPart *pmip =
      dynamic_cast<const CMenuItemPart *>(guiGetMenuTemplate(Id("ContextMenu.Parts"))->mt_cbmpParts[1]);
  // Index 1 is the item, as the section was added before it.
  ASSERT_NE(pmip, nullptr);
  ASSERT_NE(pmip->mip_pcalArgList, nullptr);
  EXPECT_NE(pmip->mip_pcalArgList, cah.cah_pcalList);
  EXPECT_EQ(pmip->mip_pcalArgList->cal_avarVariants.Count(), 1);
  CConsoleCapture cc;
  // The registered part gives two rows in its own place, between the separator and the missing
  // part's placeholder. The template is filled twice to show that the single warning is not
  // repeated.
  EXPECT_EQ(FillFrom("ContextMenu.Parts"), (Texts{"Head", "Run", "-", "first", "second", "<Missing part>"}));
  EXPECT_EQ(FillFrom("ContextMenu.Parts"), (Texts{"Head", "Run", "-", "first", "second", "<Missing part>"}));
  EXPECT_EQ(cc.Count(CMT_WARNING, ("Can't find registered menu part '" + strMissing + "'.").c_str()), 1u);
}

TEST_F(MenuTemplate, AContextPartInlinesTheCurrentLayoutAndOneIncludingItselfStops) {
  CMenuTemplate mtInner, mtOuter, mtLoop;
  Items(mtInner, {"b1", "b2"});
  Items(mtOuter, {"a1"});
  AddContextPart(mtOuter, "ContextMenu.Inner");
  Items(mtOuter, {"a2"});
  Items(mtLoop, {"loop"});
  // The warning is printed once while it is among the console's last few
  // such texts: the template's name is the run's own, so that it is new.
  const std::string strLoop = RunName("ContextMenu.Loop");
  AddContextPart(mtLoop, strLoop.c_str());
  guiRegisterMenuTemplate(&mtInner, 1, Id("ContextMenu.Inner"));
  guiRegisterMenuTemplate(&mtOuter, 1, Id("ContextMenu.Outer"));
  guiRegisterMenuTemplate(&mtLoop, 1, Id(strLoop.c_str()));
  // The user's layout of the inner template is what shows.
  CMenuTemplate *pmtInner = guiGetMenuTemplate(Id("ContextMenu.Inner"));
  // The edit comes after the outer template was registered, yet its fill shows "edited" instead of
  // "b2". The inner layout is therefore looked up on filling, not copied on registration.
  static_cast<CMenuItemPart *>(pmtInner->mt_cbmpParts[1])->mip_strCaption = "edited";
  EXPECT_EQ(FillFrom("ContextMenu.Outer"), (Texts{"a1", "b1", "edited", "a2"}));
  CConsoleCapture cc;
  // The template's own item still appears; the part that leads back to the template adds no row.
  EXPECT_EQ(FillFrom(strLoop.c_str()), Texts{"loop"});
  EXPECT_EQ(FillFrom(strLoop.c_str()), Texts{"loop"});
  EXPECT_EQ(cc.Count(CMT_WARNING, ("Menu template '" + strLoop + "' includes itself.").c_str()), 1u);
}

TEST_F(MenuTemplate, TheStoreStartsBeforeTheViewMenuIsRegistered) {
  CMenuTemplateHolder *pmth = guiFindMenuTemplateHolder(Id("ContextMenu.Application_View"));
  // No test code registers this name: the holder has to be there once the fixture is set up. The
  // count of parts below must follow any change to that menu.
  ASSERT_NE(pmth, nullptr);
  ASSERT_NE(pmth->mth_pmisDefault, nullptr);
  EXPECT_EQ(pmth->mth_iVersion, 1);
  EXPECT_EQ(pmth->mth_pmisCurrent->mt_cbmpParts.Count(), 6);
}

TEST_F(MenuTemplate, TheStoreSavedToTheProfileLoadsBackWithoutDefaults) {
  CMenuTemplate mt;
  mt.AddSection("Head");
  CCmdArgHolder cah = CCmdArgHolder::FromString("arg");
  mt.AddItem("Run", Id("Command.Run"), cah.cah_pcalList, Id("Icon.Run"));
  mt.AddRegisteredPart(Id("CustomMenuPart.Saved"));
  AddContextPart(mt, "ContextMenu.Elsewhere");
  guiRegisterMenuTemplate(&mt, 3, Id("ContextMenu.Saved"));
  // Saving has to come before TearDown, since the holder is expected back from the profile alone.
  ASSERT_TRUE(guiSaveCurrentProfilePreferences());
  // A new start of the GUI reads the profile again.
  TearDown();
  // SetUp leaves the fixture running again for the framework's own TearDown at the end. Pointers
  // into the old store are not used past this point, so the holder is looked up afresh.
  SetUp();
  CMenuTemplateHolder *pmth = guiFindMenuTemplateHolder(Id("ContextMenu.Saved"));
  ASSERT_NE(pmth, nullptr);
  EXPECT_EQ(pmth->mth_iVersion, 3);
  EXPECT_EQ(pmth->mth_pmisDefault, nullptr);
  ASSERT_NE(pmth->mth_pmisCurrent, nullptr);
  const CDynamicContainer<CBaseMenuPart> &ap = pmth->mth_pmisCurrent->mt_cbmpParts;
  ASSERT_EQ(ap.Count(), 4);
  const CMenuSectionPart *pmsp = dynamic_cast<const CMenuSectionPart *>(ap[0]);
  const CMenuItemPart *pmip = dynamic_cast<const CMenuItemPart *>(ap[1]);
  const CRegisteredMenuPart *prmp = dynamic_cast<const CRegisteredMenuPart *>(ap[2]);
  const CContextMenuPart *pcmp = dynamic_cast<const CContextMenuPart *>(ap[3]);
  // The casts prove that each part came back as its own type and in the order it was added.
  ASSERT_TRUE(pmsp != nullptr && pmip != nullptr && prmp != nullptr && pcmp != nullptr);
  EXPECT_STREQ(pmsp->msp_strCaption.Text(), "Head");
  EXPECT_STREQ(pmip->mip_strCaption.Text(), "Run");
  EXPECT_EQ(pmip->mip_idCommand, Id("Command.Run"));
  EXPECT_EQ(pmip->mip_idIcon, Id("Icon.Run"));
  ASSERT_NE(pmip->mip_pcalArgList, nullptr);
  ASSERT_EQ(pmip->mip_pcalArgList->cal_avarVariants.Count(), 1);
  EXPECT_EQ(prmp->mcp_idName, Id("CustomMenuPart.Saved"));
  EXPECT_EQ(pcmp->cmp_idContextMenu, Id("ContextMenu.Elsewhere"));
  // Registered again in the new run, the view menu has its default back.
  CMenuTemplateHolder *pmthView = guiFindMenuTemplateHolder(Id("ContextMenu.Application_View"));
  ASSERT_NE(pmthView, nullptr);
  EXPECT_NE(pmthView->mth_pmisDefault, nullptr);
}
