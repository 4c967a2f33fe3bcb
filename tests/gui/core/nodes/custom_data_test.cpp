/*
 * Tests records that are stored in a holder under their type and an identifier, their survival
 * across a restart of the GUI, and the lists of recently used files. Two record types, one derived
 * from the other, show that lookup goes by the exact type. The preserved holder belongs to the
 * preferences, so the tests reach it again through guiGetPreservedData instead of keeping a
 * pointer over a shutdown. The file tests add paths per data type and read back the order, the
 * length and the menu captions.
 */
#include "gui/core/nodes/custom_data.h"

#include <limits>
#include <string>

#include "core/meta/types/declare.h"
#include "core/meta/types/type_registry.h"
#include "gui/core/gui_startup.h"
#include "gui/core/settings/recent_files.h"
#include "tests/gui/core/gui_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

// Records as a splitter or a panel keeps them.
class CTestCustomData : public CCustomData {
public:
  MD_DECLARE_TYPE()
  INDEX tcd_iRatio = 0;
};

class CTestDerivedCustomData : public CTestCustomData {
public:
  MD_DECLARE_TYPE()
};

// tcd_iRatio is registered as a member because the restart test below expects its value to be
// saved and read back. The derived type adds no member of its own and inherits this one.
MD_DECLARATIONS(GuiCoreTest) {
  MD_CLASS(CTestCustomData, CCustomData, 1)
    MD_MEMBER(INDEX, tcd_iRatio, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CTestDerivedCustomData, CTestCustomData, 1)
  MD_END_CLASS()
}

namespace {
// Works for both record types, since the derived one inherits tcd_iRatio. The caller owns the
// record until a holder has accepted it.
template <class T> T *NewRecord(INDEX iRatio = 0) {
  T *pt = new (mdGetType<T>()) T;
  pt->tcd_iRatio = iRatio;
  return pt;
}

CResourcePath Path(const char *strName, const char *strFile) {
  CResourcePath rp;
  rp.rp_strName = strName;
  rp.rp_strFileName = strFile;
  return rp;
}

using CustomData = GuiFixture;

// The file names of a type's list, front first.
std::string Files(CDataType *pdt) {
  CStaticStackArray<CResourcePath> arp;
  guiGetRecentFiles(pdt, arp);
  std::string str;
  for (INDEX i = 0; i < arp.Count(); i++) str += std::string(arp[i].rp_strFileName.Text()) + " ";
  return str;
}
}  // namespace

TEST_F(CustomData, RecordsAreKeyedByExactTypeAndIdentifier) {
  CCustomDataHolder *pcdh = guiCreateCustomDataHolder();
  CTestCustomData *ptcd = NewRecord<CTestCustomData>(3);
  CCustomDataHolder::Add(pcdh, ptcd, Id("Splitter.Main"));
  // Add writes the identifier into the record itself.
  EXPECT_EQ(ptcd->cd_idIdentifier, Id("Splitter.Main"));
  EXPECT_EQ(CCustomDataHolder::Find(pcdh, mdGetType<CTestCustomData>(), Id("Splitter.Main")), ptcd);
  EXPECT_EQ(CCustomDataHolder::Find(pcdh, mdGetType<CTestCustomData>(), Id("Splitter.Other")), nullptr);
  CTestDerivedCustomData *ptdcd = NewRecord<CTestDerivedCustomData>(4);
  CCustomDataHolder::Add(pcdh, ptdcd, Id("Splitter.Derived"));
  // A derived record is not found under its base's type.
  EXPECT_EQ(CCustomDataHolder::Find(pcdh, mdGetType<CTestCustomData>(), Id("Splitter.Derived")), nullptr);
  EXPECT_EQ(CCustomDataHolder::Find(pcdh, mdGetType<CTestDerivedCustomData>(), Id("Splitter.Derived")), ptdcd);
  CCodeGuardCounter cgc;
  CTestCustomData *ptcdAgain = NewRecord<CTestCustomData>();
  // The same type and identifier are already present, so the record is refused with one report and
  // the count stays at 2. It still belongs to the test, which deletes it below.
  CCustomDataHolder::Add(pcdh, ptcdAgain, Id("Splitter.Main"));
  EXPECT_EQ(cgc.Count(), 1);
  EXPECT_EQ(pcdh->cdh_ccdCustomDatas.Count(), 2);
  memDeleteObject(ptcdAgain);
  CCustomDataHolder::Remove(pcdh, ptcd);
  EXPECT_EQ(pcdh->cdh_ccdCustomDatas.Count(), 1);
  // Removing the first record moves the remaining one down to index 0, so an index does not stay
  // valid across Remove.
  EXPECT_EQ(pcdh->cdh_ccdCustomDatas[0], ptdcd);
  // A null holder gives no record and adds the second report.
  EXPECT_EQ(CCustomDataHolder::Find(nullptr, mdGetType<CTestCustomData>(), Id("Splitter.Main")), nullptr);
  EXPECT_EQ(cgc.Count(), 2);
  guiDeleteCustomDataHolder(pcdh);
}

TEST_F(CustomData, FindOrAddMakesARecordOnlyWhenAskedAndKeepsNoneTheHolderRefuses) {
  CCustomDataHolder *pcdh = guiCreateCustomDataHolder();
  // With FALSE the call just looks up: nothing is found and the holder stays empty.
  EXPECT_EQ(guiFindOrAddCustomData<CTestCustomData>(pcdh, Id("Splitter.Main"), FALSE), nullptr);
  EXPECT_EQ(pcdh->cdh_ccdCustomDatas.Count(), 0);
  CTestCustomData *ptcd = guiFindOrAddCustomData<CTestCustomData>(pcdh, Id("Splitter.Main"), TRUE);
  ASSERT_NE(ptcd, nullptr);
  EXPECT_EQ(ptcd->cd_idIdentifier, Id("Splitter.Main"));
  // Once the record exists, both forms of the call return that same one.
  EXPECT_EQ(guiFindOrAddCustomData<CTestCustomData>(pcdh, Id("Splitter.Main"), TRUE), ptcd);
  EXPECT_EQ(guiFindOrAddCustomData<CTestCustomData>(pcdh, Id("Splitter.Main"), FALSE), ptcd);
  // The holder refuses an empty identifier: the new record is neither handed
  // out nor kept.
  EXPECT_EQ(guiFindOrAddCustomData<CTestDerivedCustomData>(pcdh, IDENT(), TRUE), nullptr);
  // Still the one record from above: the refused one did not get in.
  EXPECT_EQ(pcdh->cdh_ccdCustomDatas.Count(), 1);
  EXPECT_EQ(guiFindOrAddCustomData<CTestCustomData>(nullptr, Id("Splitter.Main"), TRUE), nullptr);
  guiDeleteCustomDataHolder(pcdh);
}

// The limit itself is accepted on both sides and values beyond it are not. Infinity fails as too
// large, but a NaN makes each ordered comparison false, so a check written as \"outside the
// limits\" would let it through.
TEST_F(CustomData, OnlyFiniteRatiosWithinTheLimitAreRestored) {
  EXPECT_TRUE(guiIsRestorableRatio(0.5f));
  EXPECT_TRUE(guiIsRestorableRatio(-GUI_RESTORED_RATIO_LIMIT));
  EXPECT_TRUE(guiIsRestorableRatio(GUI_RESTORED_RATIO_LIMIT));
  EXPECT_FALSE(guiIsRestorableRatio(GUI_RESTORED_RATIO_LIMIT * 2.0f));
  EXPECT_FALSE(guiIsRestorableRatio(-GUI_RESTORED_RATIO_LIMIT * 2.0f));
  EXPECT_FALSE(guiIsRestorableRatio(std::numeric_limits<FLOAT>::infinity()));
  EXPECT_FALSE(guiIsRestorableRatio(std::numeric_limits<FLOAT>::quiet_NaN()));
}

TEST_F(CustomData, PreservedDataIsSavedWithTheProfile) {
  CCustomDataHolder *pcdh = guiGetPreservedData();
  ASSERT_NE(pcdh, nullptr);
  EXPECT_EQ(guiGetPreservedData(), pcdh);
  CCustomDataHolder::Add(pcdh, NewRecord<CTestCustomData>(42), Id("Splitter.Main"));
  // Ends the GUI so that the profile is written. The old pcdh must not be used after this, which
  // is why the lookup below fetches the holder again.
  ShutDown();
  EXPECT_EQ(guiGetPreservedDataPrefs(), nullptr);
  // The start has to use the same name as the fixture's profile, or the saved record would not be
  // found.
  guiStartup("GuiFixture");
  // The GUI was started by hand here, so the fixture's own flag has to be set by hand too.
  gf_bStarted = TRUE;
  const CTestCustomData *ptcd = static_cast<const CTestCustomData *>(
      CCustomDataHolder::Find(guiGetPreservedData(), mdGetType<CTestCustomData>(), Id("Splitter.Main")));
  ASSERT_NE(ptcd, nullptr);
  EXPECT_EQ(ptcd->tcd_iRatio, 42);
}

TEST_F(CustomData, ForbiddenPreservingKeepsNothing) {
  CPreservedCustomDataPrefs *ppcdp = guiGetPreservedDataPrefs();
  ASSERT_NE(ppcdp, nullptr);
  CCustomDataHolder::Add(guiGetPreservedData(), NewRecord<CTestCustomData>(1), Id("Splitter.Main"));
  ppcdp->pcdp_bForbiden = TRUE;
  CCustomDataHolder *pcdhA = guiGetPreservedData();
  // The record with ratio 1 was added before the flag was set and is no longer visible.
  EXPECT_EQ(pcdhA->cdh_ccdCustomDatas.Count(), 0);
  CCustomDataHolder::Add(pcdhA, NewRecord<CTestCustomData>(2), Id("Splitter.Main"));
  CCustomDataHolder *pcdhB = guiGetPreservedData();
  // The record put into pcdhA does not show up on the next call either, so nothing lasts from one
  // call to the next while the flag is set.
  EXPECT_EQ(pcdhB->cdh_ccdCustomDatas.Count(), 0);
  ppcdp->SetDefaults();
  EXPECT_FALSE(ppcdp->pcdp_bForbiden);
  // The defaults clear the holder pointer as well as the flag.
  EXPECT_EQ(ppcdp->pcdp_pcdhDataHolder, nullptr);
}

TEST_F(CustomData, RecentFilesMoveToTheFrontAndAreCut) {
  CDataType *pdtTexture = mdFindDataTypeByName("CTexture");
  guiAddRecentFile(pdtTexture, Path("", "A.tex"));
  guiAddRecentFile(pdtTexture, Path("", "B.tex"));
  guiAddRecentFile(pdtTexture, Path("", "a.TEX"));  // the same path, another case
  // The third path replaces the first entry instead of adding one. The list keeps two files, with
  // the newer spelling in front.
  EXPECT_EQ(Files(pdtTexture), "a.TEX B.tex ");
  // A null type has a list of its own, which the texture files did not enter.
  EXPECT_EQ(Files(nullptr), "");
  guiAddRecentFile(nullptr, Path("Name", "C.fnt"));
  EXPECT_EQ(Files(nullptr), "C.fnt ");
  CRecentFilesPrefs *prfp = guiGetRecentFilesPrefs();
  ASSERT_NE(prfp, nullptr);
  // There is one record per type, not per file: one for the texture type and one for the null
  // type.
  EXPECT_EQ(prfp->rfp_arfrRecords.Count(), 2);

  // A limit of 0 or below keeps nothing, 3 keeps three, and 1000 is cut to 255.
  const struct {
    INDEX ctMax;
    INDEX ctKept;
  } aCases[] = {{0, 0}, {-3, 0}, {1000, 255}, {3, 3}};
  for (const auto &c : aCases) {
    // Written straight into the preferences, so the value is first corrected when files are added.
    // The check at the end of the loop relies on this: -3 must no longer be negative.
    prfp->rfp_ctMaxUsedFiles = c.ctMax;
    // 300 different names are more than the highest count of 255, so the upper limit is really
    // reached.
    for (INDEX i = 0; i < 300; i++) guiAddRecentFile(pdtTexture, Path("", ("F" + std::to_string(i)).c_str()));
    CStaticStackArray<CResourcePath> arp;
    guiGetRecentFiles(pdtTexture, arp);
    EXPECT_EQ(arp.Count(), c.ctKept) << c.ctMax;
    EXPECT_GE(prfp->rfp_ctMaxUsedFiles, 0);
  }
}

TEST_F(CustomData, TheRecentMenuNumbersTheFirstNineFiles) {
  CDataType *pdtFont = mdFindDataTypeByName("CFont");
  // The newest file goes to the front, so adding from 10 down to 1 puts F1 first, and entry i
  // holds the file numbered i + 1.
  for (INDEX i = 10; i >= 1; i--) {
    // F2 alone gets a name, to show a caption with name and file next to captions with just the
    // file.
    guiAddRecentFile(pdtFont, Path(i == 2 ? "Bold" : "", ("F" + std::to_string(i) + ".fnt").c_str()));
  }
  CStaticStackArray<CRecentFileMenuEntry> arfme;
  guiFillRecentFilesMenu(pdtFont, arfme);
  ASSERT_EQ(arfme.Count(), 10);
  EXPECT_EQ(std::string(arfme[0].rfme_strCaption.Text()), "&1. F1.fnt");
  EXPECT_EQ(std::string(arfme[1].rfme_strCaption.Text()), "&2. Bold - F2.fnt");
  EXPECT_EQ(std::string(arfme[8].rfme_strCaption.Text()), "&9. F9.fnt");
  // The tenth entry is still listed but has no number, as the numbered captions stop at 9.
  EXPECT_EQ(std::string(arfme[9].rfme_strCaption.Text()), "F10.fnt");
  // The index counts from 0, unlike the number in the caption: entry 1 is shown as \"2.\".
  EXPECT_EQ(arfme[9].rfme_slIndex, 9);
  EXPECT_EQ(arfme[1].rfme_idIcon, Id("Icon.BlankFile"));
  EXPECT_EQ(arfme[1].rfme_pdtType, pdtFont);
  EXPECT_EQ(std::string(arfme[1].rfme_strName.Text()), "Bold");
}
