/*
 * Drives copy, paste and copy-link on a meta tree by pressing shortcuts on focused rows, then
 * checks the edited records, the clipboard cache and the console. Each test binds the tree to one
 * or two stack records, focuses a row by its name and sends the key through the shortcut
 * dispatcher. A data path observer counts the writes. The clipboard cache is shared by the whole
 * process, so it is emptied before the records' fixture is torn down.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/clipboard/clipboard.h"
#include "core/log/console.h"
#include "core/meta/walk/walker.h"
#include "core/meta/types/type_names.h"
#include "core/meta/types/type_variable.h"
#include "core/resources/resource_file.h"
#include "gui/controls/meta/meta_tree_clipboard.h"
#include "gui/core/input/shortcut_keys.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/input/gui_focus.h"
#include "os/os_clipboard.h"
#include "platform/window/keyboard_state.h"
#include "tests/gui/controls/meta/meta_tree_fixture.h"
#include "tests/support/console_capture.h"

namespace {
// Kept at file scope because the observer is a plain function registered with a null context.
// SetUp zeroes it, and tests zero it again just before the paste they measure.
INDEX _ctClipboardWrites = 0;
void CountClipboardWrite(void *, CDataType *, void *, CDataType *, void *) { _ctClipboardWrites++; }

class MetaTreeClipboard : public MetaTreeFixture {
protected:
  void SetUp(void) override {
    MetaTreeFixture::SetUp();
    _ctClipboardWrites = 0;
    guiAddDataPathObserver(&CountClipboardWrite, nullptr);
  }
  void TearDown(void) override {
    // Function and context must be the same pair that SetUp registered. Left in place, the
    // observer would go on counting writes in later tests.
    guiRemoveDataPathObserver(&CountClipboardWrite, nullptr);
    // The clipboard may hold references into the test's objects.
    sysReplaceClipboardCache(nullptr, nullptr);
    MetaTreeFixture::TearDown();
  }
  void Focus(const char *strRow) {
    CTreeGridNode *ptgn = Row(strRow);
    ASSERT_NE(ptgn, nullptr) << strRow;
    mtf_pmtc->SetFocusedNode(ptgn);
  }
  // The shortcut as the focused tree gets it.
  void Press(SLONG slKey, ULONG ulModifiers) {
    // The dispatcher acts on the focused control, so the tree takes focus first. The modifiers
    // stay held over both press and release, and are let go so that the next Press starts without
    // them.
    guiSetFocusedControl(mtf_pmtc);
    Idle();
    HoldModifiers(ulModifiers);
    guiDispatchShortcut(KET_KEY_PRESS, slKey, 0);
    guiDispatchShortcut(KET_KEY_RELEASE, slKey, 0);
    HoldModifiers(ulModifiers, FALSE);
  }
  void Copy(const char *strRow) {
    Focus(strRow);
    Press(KEY_C, WND_MOD_CONTROL);
  }
  void Paste(const char *strRow) {
    Focus(strRow);
    Press(KEY_V, WND_MOD_CONTROL);
  }
};
}  // namespace

TEST_F(MetaTreeClipboard, AnIndexIsPastedIntoEveryEditedObject) {
  CMetaTestRecord mtrA, mtrB;
  mtrA.mtr_iCount = 7;
  NewTree({&mtrA, &mtrB});
  Copy("Count");
  const ClpContent cc = sysReadClipboardCache();
  ASSERT_NE(cc.cc_pdt, nullptr);
  EXPECT_STREQ(mdGetDataTypeName(cc.cc_pdt).Text(), "INDEX");
  EXPECT_EQ(*static_cast<INDEX *>(cc.cc_pvObject), 7);
  // The source is changed after the copy, so the 7 found later must come from the clipboard and
  // not from the member itself.
  mtrA.mtr_iCount = 3;
  _ctClipboardWrites = 0;
  Paste("Count");
  EXPECT_EQ(mtrA.mtr_iCount, 7);
  EXPECT_EQ(mtrB.mtr_iCount, 7);
  // Two writes for two records: the paste goes to each edited object, not just to the first one,
  // whose value the row shows.
  EXPECT_EQ(_ctClipboardWrites, 2);  // one member level of each object
  EXPECT_FALSE(md_bClipboardCopy);
  // Without a focused row nothing is done.
  mtf_pmtc->SetFocusedNode(nullptr);
  EXPECT_FALSE(mtf_pmtc->Copy());
  EXPECT_FALSE(mtf_pmtc->Paste());
}

TEST_F(MetaTreeClipboard, TextTravelsThroughTheSystemClipboardOntoStringsOnly) {
  CMetaTestRecord mtr;
  mtr.mtr_strLabel = "inside";
  NewTree({&mtr});
  Copy("Label");
  std::u16string wstr;
  ASSERT_TRUE(osGetClipboardText(wstr));
  EXPECT_EQ(wstr, u"inside");
  // Another program's text lands on the string row and nowhere else.
  ASSERT_TRUE(osSetClipboardText(u"12 from outside"));
  CConsoleCapture cc;
  Paste("Label");
  EXPECT_STREQ(mtr.mtr_strLabel.Text(), "12 from outside");
  Paste("Count");
  // The text begins with 12, yet Count stays 0: a string is refused outright and not parsed into a
  // number.
  EXPECT_EQ(mtr.mtr_iCount, 0);
  EXPECT_EQ(cc.Count(CMT_ERROR, "Cannot paste CString over INDEX."), 1u);
}

TEST_F(MetaTreeClipboard, AFloatIsNotPastedOverAnIndex) {
  CMetaTestRecord mtr;
  mtr.mtr_fScale = 2.5f;
  mtr.mtr_iCount = 4;
  NewTree({&mtr});
  Copy("Scale");
  CConsoleCapture cc;
  // Zeroed after the copy. The count that stays 0 then shows that the refusal comes before any
  // observed write, not after a write that is undone.
  _ctClipboardWrites = 0;
  Paste("Count");
  EXPECT_EQ(mtr.mtr_iCount, 4);
  EXPECT_EQ(_ctClipboardWrites, 0);
  ASSERT_EQ(cc.Lines().size(), 1u);
  EXPECT_EQ(cc.Lines()[0].cl_str, "Cannot paste FLOAT over INDEX.");
  EXPECT_EQ(cc.Lines()[0].cl_ulType, ULONG(CMT_ERROR));
}

TEST_F(MetaTreeClipboard, ResourcePointersArePastedAsNewCopiesOfACompatibleClass) {
  CMetaTestRecord mtr;
  CMetaTestResourceLeaf *presLeaf = MetaTestNew<CMetaTestResourceLeaf>();
  presLeaf->mtr_iValue = 9;
  mtr.mtr_presResource = presLeaf;
  NewTree({&mtr});
  Copy("Resource");
  CConsoleCapture cc;
  Paste("Other");
  EXPECT_EQ(mtr.mtr_presOther.Get(), nullptr);
  // The message names the class of the copied object, the leaf, although the source member is
  // declared as a pointer to its base.
  EXPECT_EQ(
      cc.Count(CMT_ERROR, "Cannot paste pointer to CMetaTestResourceLeaf over pointer to CMetaTestOtherResource."), 1u);
  Paste("Any");
  ASSERT_NE(mtr.mtr_presAny.Get(), nullptr);
  // A plain paste makes a new object: a different address, but the same exact class and the same
  // value 9. The link test below expects the opposite, the very same address.
  EXPECT_NE(mtr.mtr_presAny.Get(), presLeaf);
  EXPECT_EQ(mtr.mtr_presAny->mdGetDataType(), mdGetType<CMetaTestResourceLeaf>());
  EXPECT_EQ(static_cast<CMetaTestResourceLeaf *>(mtr.mtr_presAny.Get())->mtr_iValue, 9);
}

TEST_F(MetaTreeClipboard, LinksNeedASavedFileAndStayInsideIt) {
  CMetaTestRecord mtrA, mtrB;
  CMetaTestResource *pres = MetaTestNew<CMetaTestResource>();
  mtrA.mtr_presResource = pres;
  NewTree({&mtrA, &mtrB});
  CConsoleCapture cc;
  Focus("Resource");
  // TRUE although nothing could be linked: the command counts as handled once the error has been
  // reported. The root has no files yet, so GetObjectFile returns null here.
  EXPECT_TRUE(mtf_pmtc->CopyLink());
  EXPECT_EQ(cc.Count(CMT_ERROR, "Resource file needs to be saved before you can copy links to it."), 1u);
  Focus("Count");
  Press(KEY_C, WND_MOD_CONTROL | WND_MOD_SHIFT);
  EXPECT_EQ(cc.Count(CMT_ERROR, "Links can only be copied for resource objects."), 1u);
  // Each record in a file of its own, each file with a main resource.
  CResourceFile rfA, rfB;
  rfA.AddResource(MetaTestNew<CMetaTestOtherResource>(), 1);
  rfB.AddResource(MetaTestNew<CMetaTestOtherResource>(), 1);
  // The files go by object index: the first belongs to mtrA, the second to mtrB.
  mtf_root.mtfr_aprfFiles.Push() = &rfA;
  mtf_root.mtfr_aprfFiles.Push() = &rfB;
  Copy("Resource");  // a plain copy first: the link replaces it
  Focus("Resource");
  Press(KEY_C, WND_MOD_CONTROL | WND_MOD_SHIFT);
  ASSERT_EQ(sysReadClipboardCache().cc_pdt, mdGetType<CMetaTreeClipboardLink>());
  cc.Clear();
  Paste("Any");
  // The link leads back to the one object in rfA. Pasting handles each record by itself, so mtrA
  // takes the link while mtrB, whose file is rfB, stays null and causes the single error.
  EXPECT_EQ(mtrA.mtr_presAny.Get(), pres);
  EXPECT_EQ(mtrB.mtr_presAny.Get(), nullptr);
  EXPECT_EQ(cc.Count(CMT_ERROR, "You can only paste links within the same resource file."), 1u);
  // Locals go in reverse order, so rfA and rfB are destroyed before mtrA. The record's references
  // and the clipboard's link are therefore dropped while the files still exist.
  mtrA.mtr_presAny.Reset();
  mtrA.mtr_presResource.Reset();
  sysReplaceClipboardCache(nullptr, nullptr);
}

TEST_F(MetaTreeClipboard, MembersKeptFromTheClipboardKeepTheirValues) {
  CMetaTestRecord mtrA, mtrB;
  mtrA.mtr_iCount = 5;
  mtrA.mtr_iNoClipboard = 6;
  mtrB.mtr_iNoClipboard = 1;
  NewTree({&mtrA, &mtrB});
  // The root row stands for the whole record, so this copies and pastes all its described members
  // at once rather than a single value.
  mtf_pmtc->SetFocusedNode(mtf_pmtc->GetFirstRootNode());
  EXPECT_TRUE(mtf_pmtc->Copy());
  // The copy on the clipboard holds the constructor's 0, not the 6 of mtrA: the member is left out
  // when copying.
  EXPECT_EQ(static_cast<CMetaTestRecord *>(sysReadClipboardCache().cc_pvObject)->mtr_iNoClipboard, 0);
  mtf_pmtc->SetFocusedNode(mtf_pmtc->GetFirstRootNode());
  EXPECT_TRUE(mtf_pmtc->Paste());
  EXPECT_EQ(mtrB.mtr_iCount, 5);
  // Pasting skips the member too. Otherwise the clipboard's 0 would replace the 1 here, as the 5
  // replaced Count.
  EXPECT_EQ(mtrB.mtr_iNoClipboard, 1);
  EXPECT_EQ(mtrA.mtr_iNoClipboard, 6);
}
