/*
 * Exercises a store of named text settings, first on its own and then behind the installer
 * instance that owns one run's settings. Names match without regard to case, and assigning a name
 * again replaces its value and moves the entry to the end of the order that First and Next walk.
 * Values are stored raw: references in angle brackets are resolved when Expand is called, so a
 * setting may refer to one assigned later. The instance tests also follow the pointer
 * insGetInstance returns, which is set while an instance lives and null before and after, so a
 * leftover instance would break them.
 */
#include "installer/installer_instance.h"
#include "tests/installer/installer_test_util.h"

#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/type_registry.h"

#include <gtest/gtest.h>

#include <string>

TEST(InstallerSettings, ReassignmentMovesToTheEnd) {
  CSettingsStore sts;
  sts.Assign("A", "1");
  sts.Assign("B", "2");
  // Lower-case "a" replaces "A" instead of adding a third entry; the listing shows the newer
  // spelling, behind B.
  sts.Assign("a", "3");
  EXPECT_EQ(SettingsListing(sts), "B=2;a=3;");
  EXPECT_EQ(sts.Count(), 2);
  EXPECT_STREQ(sts.Get("A").Text(), "3");
}

// Values of every length replace each other exactly, also a value taken
// from the setting's own text.
TEST(InstallerSettings, ReassignedValuesOfAnyLength) {
  CSettingsStore sts;
  const std::string strLong(100, 'v');
  // Long and short values alternate, with an empty one between, so that a tail left over from a
  // longer predecessor would show.
  for (const char *strValue : {"1", "a longer value of a setting", "", "xy", strLong.c_str(), "z", "1"}) {
    sts.Assign("Key", strValue);
    EXPECT_STREQ(sts.Get("key").Text(), strValue);
  }
  sts.Assign("Key", "prefix-and-rest");
  // The new value points into the text being replaced: skipping the 7 characters of "prefix-"
  // leaves "and-rest". Assign must therefore not release or overwrite the old text before it has
  // taken the new one.
  sts.Assign("KEY", sts.Find("key")->Text() + 7);
  EXPECT_STREQ(sts.Get("key").Text(), "and-rest");
  sts.Assign("Key", sts.Find("key")->Text());
  EXPECT_STREQ(sts.Get("key").Text(), "and-rest");
  EXPECT_EQ(SettingsListing(sts), "Key=and-rest;");
}

// Neither the part of a name behind a dot nor a value is found as a name. For a missing name Find
// returns null, while Get returns an empty text.
TEST(InstallerSettings, WholeNamesOnly) {
  CSettingsStore sts;
  sts.Assign("DlgWelcome.Next", "DlgLicense");
  EXPECT_EQ(sts.Find("Next"), nullptr);
  EXPECT_EQ(sts.Find("DlgLicense"), nullptr);
  EXPECT_STREQ(sts.Get("dlgwelcome.NEXT").Text(), "DlgLicense");
  EXPECT_STREQ(sts.Get("Missing").Text(), "");
}

// A bar is an ordinary character: it neither cuts the value short nor makes the "y" behind it pass
// for the setting y.
TEST(InstallerSettings, ValuesKeepBars) {
  CSettingsStore sts;
  sts.Assign("X", "x|y");
  sts.Assign("y", "other");
  EXPECT_STREQ(sts.Get("X").Text(), "x|y");
  EXPECT_STREQ(sts.Get("y").Text(), "other");
}

TEST(InstallerSettings, ManySettingsStayFindable) {
  CSettingsStore sts;
  for (INDEX i = 0; i < 1000; i++) sts.Assign(strPrintF("Section%1.Key", i), strPrintF("%1", i));
  // Walks down in sevens, 999, 992 and so on to 5, and re-assigns in upper case, so each of these
  // must replace an entry, not add one.
  for (INDEX i = 999; i >= 0; i -= 7) sts.Assign(strPrintF("SECTION%1.KEY", i), strPrintF("v%1", i));
  EXPECT_EQ(sts.Count(), 1000);
  for (INDEX i = 0; i < 1000; i++) {
    // Selects the same indices as the loop above: 992 is 7 below 999 and expects "v992", 998 is 1
    // below and expects "998".
    const CString strExpected = (999 - i) % 7 == 0 ? strPrintF("v%1", i) : strPrintF("%1", i);
    ASSERT_STREQ(sts.Get(strPrintF("section%1.key", i)).Text(), strExpected.Text()) << i;
  }
  // The re-assigned ones come last, with their new spelling, in the order of
  // their re-assignment: 999, 992, ... 5.
  INDEX iLast = sts.First(), ctAfterFirstReassigned = 0;
  BOOL bReassignedSeen = FALSE;
  for (INDEX i = sts.First(); i >= 0; i = sts.Next(i)) {
    iLast = i;
    // The entry is spelled "SECTION999.KEY" by now, so the match relies on a comparison that
    // ignores case.
    bReassignedSeen |= sts.Entry(i).se_strName == "Section999.Key";
    if (bReassignedSeen) ctAfterFirstReassigned++;
  }
  // From 999 down to 5 in sevens makes (999 - 5) / 7 + 1 = 143 entries, counting Section999
  // itself.
  EXPECT_EQ(ctAfterFirstReassigned, 143);
  EXPECT_STREQ(sts.Entry(iLast).se_strName.Text(), "SECTION5.KEY");
}

TEST(InstallerSettings, Expansion) {
  CSettingsStore sts;
  sts.Assign("ProgramFiles", "$/opt");
  sts.Assign("ProductNameLong", "Patch");
  // Set but empty differs from unset: "[<Empty>]" becomes "[]", while "<Unset>/x" keeps its
  // brackets.
  sts.Assign("Empty", "");
  sts.Assign("A", "<B>");
  sts.Assign("B", "< C >");
  sts.Assign("C", "c");
  // L1 refers to L2 and so on; L11 is the end of the chain.
  for (INDEX i = 1; i <= 10; i++) sts.Assign(strPrintF("L%1", i), strPrintF("<L%1>", i + 1));
  // Starting at L1 it takes ten replacements to reach <L11> and an eleventh to reach "end".
  // Expansion stops after ten, so <L1> yields <L11>, while <L10> needs just two.
  sts.Assign("L11", "end");
  struct Case {
    const char *strText, *strExpanded;
  } const acases[] = {
      {"<ProgramFiles>/<ProductNameLong>/", "$/opt/Patch/"},
      {"< ProgramFiles >", "$/opt"},
      {"<programfiles>", "$/opt"},
      {"<Unset>/x", "<Unset>/x"},
      {"[<Empty>]", "[]"},
      {"<>", "<>"},
      {"< >", "< >"},
      {"a < b", "a < b"},
      {"<<ProductNameLong>>", "<Patch>"},
      {"<A>", "c"},
      {"<L10>", "end"},
      {"<L1>", "<L11>"},
  };
  for (const Case &c : acases) EXPECT_STREQ(sts.Expand(c.strText).Text(), c.strExpanded) << c.strText;
}

TEST(InstallerSettings, InstanceLogsEveryAssignment) {
  EXPECT_EQ(insGetInstance(), nullptr);
  {
    CInstallerInstance ins;
    EXPECT_EQ(insGetInstance(), &ins);
    ins.SetSetting("DestinationFolder", "<ProgramFiles>/Game");
    ins.SetSetting("ProgramFiles", "$/opt");
    ULONG ulType;
    CString strLine;
    // Index 0 is the newest history line, so it holds the second assignment. The log shows its
    // value without the leading $, which the stored value keeps.
    conGetHistoryLine(0, ulType, strLine);
    EXPECT_EQ(ulType, ULONG(CMT_LOG));
    EXPECT_NE(strstr(strLine.Text(), "setting ProgramFiles = /opt"), nullptr) << strLine.Text();
    // GetSetting returns the text unexpanded. DestinationFolder was assigned before ProgramFiles,
    // yet ExpandText resolves it, because the lookup happens at that call.
    EXPECT_STREQ(ins.GetSetting("destinationfolder").Text(), "<ProgramFiles>/Game");
    EXPECT_STREQ(ins.ExpandText(ins.GetSetting("DestinationFolder")).Text(), "$/opt/Game");
  }
  EXPECT_EQ(insGetInstance(), nullptr);
}

TEST(InstallerSettings, InstanceIsDeclared) {
  mdRegisterBuiltInTypes();
  mdProcessModuleDeclarations("Installer");
  CDataType *pdt = mdFindDataTypeByName("CInstallerInstance");
  ASSERT_NE(pdt, nullptr);
  ASSERT_EQ(pdt, mdGetType<CInstallerInstance>());
  EXPECT_EQ(pdt->dt_slVersion, 1);
  const CDataType_Struct *pdts = static_cast<const CDataType_Struct *>(pdt);
  EXPECT_EQ(pdts->dts_asmMembers.Count(), 0);
  // Masks out the four function flags and compares with the same four, so each must be set while
  // other flags may have any state.
  EXPECT_EQ(pdts->dts_ulFunctionFlags & ULONG(MDF_CONSTRUCT | MDF_DESTRUCT | MDF_NEW | MDF_DELETE),
            ULONG(MDF_CONSTRUCT | MDF_DESTRUCT | MDF_NEW | MDF_DELETE));
  // Made through its type, it becomes the current instance.
  CInstallerInstance *pins = new (pdt) CInstallerInstance;
  EXPECT_EQ(insGetInstance(), pins);
  EXPECT_EQ(pins->mdGetDataType(), pdt);
  memDeleteObject(pins);
  EXPECT_EQ(insGetInstance(), nullptr);
}

// A value naming itself would grow fourfold a pass; past the limit the text
// stays as it was, and the first such text is logged.
TEST(InstallerSettings, SelfReferenceStaysUnexpanded) {
  CSettingsStore sts;
  sts.Assign("A", "<A><A><A><A>");
  sts.Assign("B", "b");
  EXPECT_STREQ(sts.Expand("x<A>").Text(), "x<A>");
  // The result is all or nothing: B alone could be resolved, but since <A> exceeds the limit the
  // whole text comes back untouched.
  EXPECT_STREQ(sts.Expand("<B><A>").Text(), "<B><A>");
  EXPECT_STREQ(sts.Expand("<B>").Text(), "b");
  CString strLong;
  strLong.Fill(STS_MAX_EXPANDED, 'y');
  sts.Assign("Long", strLong);
  // The limit is inclusive: a result of exactly STS_MAX_EXPANDED characters is returned, and the
  // one extra "+" below makes Expand give back its input.
  EXPECT_EQ(sts.Expand("<Long>").Length(), STS_MAX_EXPANDED);
  EXPECT_STREQ(sts.Expand("<Long>+").Text(), "<Long>+");
}
