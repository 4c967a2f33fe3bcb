#include "core/resources/text.h"

#include "core/resources/stock.h"
#include "core/resources/text_file_type.h"
#include "core/threads/mutex.h"
#include "core/threads/thread_list.h"
#include "tests/core/resources/resource_test_support.h"

#include <vector>

namespace {
class TextDocumentTest : public ResourceTest {};

CText *NewText(void) { return new (mdGetType<CText>()) CText; }

std::vector<std::string> Lines(const CText &txt) {
  std::vector<std::string> astr;
  for (INDEX i = 0; i < txt.txt_chlHardLines.Count(); i++) astr.push_back(txt.txt_chlHardLines[i]->hl_strLine.Text());
  return astr;
}

BOOL IsText(const std::string &strBytes) {
  CStream strm;
  FillMemory(strm, strBytes);
  return txtIsTextStream(strm);
}

INDEX res_ctColorized = 0;
class CCountingColorizer : public CTextColorizer {
public:
  CDataType *mdGetDataType(void) const override { return mdGetType<CText>(); }
  void Colorize(CText *, INDEX iFirst, INDEX iLast) override { res_ctColorized += iLast - iFirst + 1; }
};
}  // namespace

TEST_F(TextDocumentTest, ANewTextHasOneEmptyLineAndTheDefaultAttributes) {
  CText *ptxt = NewText();
  EXPECT_EQ(Lines(*ptxt), std::vector<std::string>{""});
  EXPECT_TRUE(ptxt->IsEmpty());
  ASSERT_EQ(ptxt->txt_aatAttributes.Count(), 1);
  const CAttributes &at = ptxt->txt_aatAttributes[0];
  EXPECT_EQ(at.at_colPaper, 0xFFFFFFFFu);
  EXPECT_EQ(at.at_colInk, 0xFF000000u);
  EXPECT_FALSE(at.at_bBold);
  EXPECT_FALSE(at.at_bItalic);
  EXPECT_STREQ(at.at_idFont.GetText(), "Font.Default_Fixed");
  {
    CMutexLocker ml(&txtGetTextListMutex(), TRUE);
    EXPECT_GE(txtGetAllTexts().Find(ptxt), 0);
  }
  memDeleteObject(ptxt);
  CMutexLocker ml(&txtGetTextListMutex(), TRUE);
  EXPECT_LT(txtGetAllTexts().Find(ptxt), 0);
}

TEST_F(TextDocumentTest, SetTextSplitsAfterEachLineFeed) {
  const struct {
    const char *strText;
    std::vector<std::string> astrLines;
  } aCases[] = {
      {"a\nb", {"a\n", "b"}},
      {"a\n", {"a\n"}},
      {"", {""}},
      {"\n\n", {"\n", "\n"}},
      {"one\r\ntwo\n\nthree", {"one\r\n", "two\n", "\n", "three"}},
  };
  CText *ptxt = NewText();
  for (const auto &c : aCases) {
    const SQUAD sqBefore = ptxt->GetChangeCount();
    ptxt->SetText(c.strText);
    EXPECT_EQ(Lines(*ptxt), c.astrLines) << c.strText;
    EXPECT_EQ(ptxt->GetChangeCount(), sqBefore + 1);
    for (INDEX i = 0; i < ptxt->txt_chlHardLines.Count(); i++) {
      const CHardLine &hl = *ptxt->txt_chlHardLines[i];
      ASSERT_EQ(hl.hl_aubAttributes.Count(), hl.hl_strLine.Length());
      for (INDEX j = 0; j < hl.hl_aubAttributes.Count(); j++) EXPECT_EQ(hl.hl_aubAttributes[j], 0);
    }
  }
  EXPECT_EQ(ptxt->txt_chlHardLines.ssa_ctGrowStep, 16);
  ptxt->SetText("x");
  EXPECT_FALSE(ptxt->IsEmpty());
  memDeleteObject(ptxt);
}

TEST_F(TextDocumentTest, TextIsRecognisedByItsFirst256Bytes) {
  std::string strLateOdd(300, 'a');
  strLateOdd[280] = '\x85';
  std::string strEarlyOdd(300, 'a');
  strEarlyOdd[200] = '\x85';
  const struct {
    std::string strBytes;
    BOOL bText;
  } aCases[] = {
      {"\xFF\xFE\x80\x00\x01", TRUE},  // UTF-16 LE mark, whatever follows
      {"\xFE\xFF\x00\x80", TRUE},     {"\xEF\xBB\xBF\x80", TRUE}, {"", TRUE},
      {"plain\r\n\ttext \x1F", TRUE}, {strEarlyOdd, FALSE},       {strLateOdd, TRUE},
  };
  for (const auto &c : aCases) EXPECT_EQ(IsText(c.strBytes), c.bText) << c.strBytes.size();
}

TEST_F(TextDocumentTest, LoadingSavingAndMarkers) {
  CRootedTree tt;
  tt.WriteFile("Scripts/Main.ssc", "first\nsecond\n");
  txtCreateTextFileType();
  thrSetMainThread();

  CResourceFile *prf = resObtainResourceFile("Scripts/Main.ssc");
  Ptr<CResource> pres = prf->GetDefaultResource();
  CText *ptxt = static_cast<CText *>(pres.Get());
  EXPECT_EQ(Lines(*ptxt), (std::vector<std::string>{"first\n", "second\n"}));
  EXPECT_EQ(ptxt->rs_iID, 1);
  EXPECT_FALSE(ptxt->HasChanges());

  // Saving writes nothing: the file stays as it was and only its time is
  // taken.
  ptxt->SetText("changed");
  EXPECT_EQ(prf->rf_sqFileTime, 0);
  prf->Save();
  EXPECT_EQ(tt.ReadFile("Scripts/Main.ssc"), "first\nsecond\n");
  EXPECT_NE(prf->rf_sqFileTime, 0);
  EXPECT_FALSE(prf->HasChangedOnDisk());

  CTextMarker tm(ptxt);
  tm.tm_iHardLine = 1;
  EXPECT_STREQ(tm.tm_strFileName.Text(), "Scripts/Main.ssc");
  txtRegisterMarker(&tm);
  txtRegisterMarker(&tm);
  EXPECT_EQ(txtGetRegisteredMarkerCount(), 1);
  EXPECT_EQ(ptxt->txt_ctmTextMarkers.Count(), 1);

  // The marker survives its text and comes back with the reloaded file.
  pres.Reset();
  memDeleteObject(prf);
  EXPECT_EQ(tm.GetText(), nullptr);
  prf = resObtainResourceFile("scripts/main.SSC");
  CText *ptxtAgain = static_cast<CText *>(prf->GetDefaultResource().Get());
  EXPECT_EQ(tm.GetText(), ptxtAgain);
  ASSERT_EQ(ptxtAgain->txt_ctmTextMarkers.Count(), 1);
  EXPECT_EQ(ptxtAgain->txt_ctmTextMarkers[0], &tm);

  txtUnregisterMarker(&tm);
  EXPECT_EQ(txtGetRegisteredMarkerCount(), 0);
  EXPECT_EQ(ptxtAgain->txt_ctmTextMarkers.Count(), 0);
  memDeleteObject(prf);
}

TEST_F(TextDocumentTest, MarkerOrderAndColorizer) {
  CTextMarker tmA, tmB;
  tmA.tm_iHardLine = 2;
  tmA.tm_iCharacter = 5;
  tmB.tm_iHardLine = 3;
  EXPECT_TRUE(tmA.IsBefore(tmB));
  EXPECT_TRUE(tmB.IsAfter(tmA));
  tmB.tm_iHardLine = 2;
  tmB.tm_iCharacter = 5;
  EXPECT_FALSE(tmA.IsBefore(tmB));
  EXPECT_FALSE(tmA.IsAfter(tmB));

  CText *ptxt = NewText();
  ptxt->SetText("a\nb\nc");
  res_ctColorized = 0;
  ptxt->Colorize();
  EXPECT_EQ(res_ctColorized, 0);
  ptxt->txt_ptcTextColorizer = new (memAllocate(sizeof(CCountingColorizer), mdGetType<CText>())) CCountingColorizer;
  ptxt->Colorize();
  EXPECT_EQ(res_ctColorized, 3);
  memDeleteObject(ptxt);
}
