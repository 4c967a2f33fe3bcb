/*
 * Checks how a caption augment stores its text and look, registers accelerator keys, answers
 * sizing messages and titles a window. Setters are judged by their effects: a queued repaint, a
 * count of heard messages, the adapter's flags or the keys found in an accelerator augment. Those
 * keys go to an augment on a node above the captioned one, so the tests build a dialog with an
 * accelerator augment first and put the captioned panel inside it. Most tests reach the caption
 * through the fixture's last created handle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/augments/commands/accelerator_augment.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/drawing/text_adapter.h"
#include "gui/core/drawing/window_augment.h"
#include "platform/window/window.h"
#include "platform/window/key_codes.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
// Keys() filters by this group, so accelerators registered by others in the same augment do not
// count.
const char *const CAPTION_GROUP = "AcceleratorGroup.CaptionAugment";

class CaptionAugment : public AugmentFixture {
protected:
  // The panel listens before the augment is added, so the first text already counts as one
  // "Message.CaptionChanged". Each call replaces ca_pca, which then refers to the latest caption
  // only.
  CTestPanel *Captioned(const char *strText, CGuiNode *pgnParent = nullptr) {
    CTestPanel *ptp = NewPanel({0, 0, 100, 20}, pgnParent, {"Message.CaptionChanged"});
    ca_pca = guiAddCaptionAugment(ptp, strText);
    return ptp;
  }
  // The flag is set while the node waits for a repaint; guiRunInvalidatePass clears it.
  static BOOL QueuedForRepaint(CGuiNode *pgn) { return (pgn->gn_pgnp->gnp_ulFlags & GNF_QUEUED_INV) != 0; }
  // Masks the adapter's flags down to the four that decide line breaking, so that others it may
  // carry do not disturb the comparison.
  static ULONG AdapterFlags(ICaptionAugment *pca) {
    return guiAugmentOf<CCaptionAugment>(pca)->ca_taAdapter.ta_tai->tai_ulFlags &
           (TAF_MULTI_LINE | TAF_ELLIPSIS | TAF_WORD_WRAP | TAF_CHAR_WRAP);
  }
  // The keys of the caption group in the augment, in order.
  static std::vector<INDEX> Keys(IAcceleratorAugment *paa) {
    std::vector<INDEX> ai;
    const CAcceleratorAugment *paaImpl = guiAugmentOf<CAcceleratorAugment>(paa);
    for (INDEX i = 0; i < paaImpl->aa_anaAccelerators.Count(); i++) {
      if (paaImpl->aa_anaAccelerators[i].na_idGroup == Id(CAPTION_GROUP)) {
        ai.push_back(paaImpl->aa_anaAccelerators[i].na_iKID);
      }
    }
    return ai;
  }
  // The proposal after the node heard "Message.CalculateLogicalSize".
  static Vector2l Propose(CGuiNode *pgn, Vector2l vSize) {
    // The arguments are pushed by address, the box first and the size second. The handler writes
    // its answer into vSize, this function's own copy, which is why the result is returned and the
    // caller's value stays as it was.
    Box2l box = {0, 0, 100, 20};
    guiPushArguments();
    guiPushArgumentPointer(CMetaPointer(mdGetType<Box2l>(), &box));
    guiPushArgumentPointer(CMetaPointer(mdGetType<Vector2l>(), &vSize));
    guiSendMessage(pgn, IDENT::FromText("Message.CalculateLogicalSize"));
    guiPopArguments();
    return vSize;
  }
  ICaptionAugment *ca_pca = nullptr;
};
}  // namespace

TEST_F(CaptionAugment, SettingTheSameValueTwiceRepaintsAndNotifiesOnce) {
  CTestPanel *ptp = Captioned("Hello");
  ASSERT_NE(ca_pca, nullptr);
  EXPECT_EQ(ptp->Heard("Message.CaptionChanged"), 1);
  EXPECT_EQ(std::string(ICaptionAugment::GetText(ca_pca).Text()), "Hello");
  EXPECT_EQ(std::string(guiGetNodeDisplayName(ptp).Text()), "Hello");
  ICaptionAugment::SetCaption(ca_pca, "Hello");
  EXPECT_EQ(ptp->Heard("Message.CaptionChanged"), 1);
  const struct {
    const char *strName;
    void (*pfSet)(ICaptionAugment *);
  } acase[] = {
      {"font", [](ICaptionAugment *pca) { ICaptionAugment::SetFont(pca, IDENT::FromText("Font.Default_Bold")); }},
      {"colour", [](ICaptionAugment *pca) { ICaptionAugment::SetColor(pca, IDENT::FromText("Color.Text_Other")); }},
      {"alignment",
       [](ICaptionAugment *pca) {
         ICaptionAugment::SetAlign(pca, CGNodeAlign{GNAH_RIGHT, GNAV_TOP});
       }},
      {"margin",
       [](ICaptionAugment *pca) {
         ICaptionAugment::SetMargin(pca, Box2l{1, 2, 3, 4});
       }},
      {"multi-line", [](ICaptionAugment *pca) { ICaptionAugment::SetMultiLine(pca, TRUE); }},
      {"word wrap", [](ICaptionAugment *pca) { ICaptionAugment::SetWordWrap(pca, TRUE); }},
      {"ellipsis", [](ICaptionAugment *pca) { ICaptionAugment::SetEllipsis(pca, TRUE); }},
      {"accelerator mode", [](ICaptionAugment *pca) { ICaptionAugment::SetAcceleratorMode(pca, TRUE, TRUE); }},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strName);
    // Empties the repaint queue, so that a flag seen afterwards comes from the setter just called.
    // The second call sets the value already there and must queue nothing. Settings carry over
    // from one row to the next.
    guiRunInvalidatePass();
    c.pfSet(ca_pca);
    EXPECT_TRUE(QueuedForRepaint(ptp));
    guiRunInvalidatePass();
    c.pfSet(ca_pca);
    EXPECT_FALSE(QueuedForRepaint(ptp));
  }
  // Changes of font, colour, margin and the like repaint the node but are not reported as a new
  // caption, so the count is still the one from the creation.
  EXPECT_EQ(ptp->Heard("Message.CaptionChanged"), 1);
  EXPECT_EQ(ICaptionAugment::GetFont(ca_pca), Id("Font.Default_Bold"));
  EXPECT_EQ(ICaptionAugment::GetAlign(ca_pca), (CGNodeAlign{GNAH_RIGHT, GNAV_TOP}));
}

TEST_F(CaptionAugment, EllipsisAndWordWrapExcludeEachOther) {
  Captioned("Hello");
  ICaptionAugment::SetMultiLine(ca_pca, TRUE);
  // Whichever of the two is switched on last clears the other, while the multi-line flag is left
  // alone throughout.
  ICaptionAugment::SetWordWrap(ca_pca, TRUE);
  EXPECT_EQ(AdapterFlags(ca_pca), ULONG(TAF_MULTI_LINE | TAF_WORD_WRAP));
  ICaptionAugment::SetEllipsis(ca_pca, TRUE);
  EXPECT_EQ(AdapterFlags(ca_pca), ULONG(TAF_MULTI_LINE | TAF_ELLIPSIS));
  ICaptionAugment::SetWordWrap(ca_pca, TRUE);
  EXPECT_EQ(AdapterFlags(ca_pca), ULONG(TAF_MULTI_LINE | TAF_WORD_WRAP));
  // Switching word wrap off does not bring back the ellipsis it displaced.
  ICaptionAugment::SetWordWrap(ca_pca, FALSE);
  EXPECT_EQ(AdapterFlags(ca_pca), ULONG(TAF_MULTI_LINE));
}

TEST_F(CaptionAugment, AmpersandsRegisterTheKeysThatTypeTheirCharacters) {
  CTestPanel *ptpDialog = NewPanel({0, 0, 400, 300});
  IAcceleratorAugment *paa = guiAddAcceleratorAugment(ptpDialog);
  // Ampersands are read from the left. In "&&&x" the first two make a literal one and the third
  // marks x. An ampersand at the end or before a line break marks nothing, and a text may mark
  // several keys, kept in reading order.
  const struct {
    const char *strCaption;
    std::vector<INDEX> aiKeys;
  } acase[] = {
      {"&Apply", {inpCharToKey('A')}},
      {"& x", {inpCharToKey(' ')}},
      {"&&x", {}},  // a literal ampersand
      {"&&&x", {inpCharToKey('x')}},
      {"Trailing &", {}},
      {"Line &\nnext", {}},
      {"&One &two", {inpCharToKey('O'), inpCharToKey('t')}},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strCaption);
    CTestPanel *ptp = NewPanel({0, 0, 100, 20}, ptpDialog);
    ICaptionAugment *pca = guiAddCaptionAugment(ptp, c.strCaption);
    // The keys land in the dialog's augment, the parent's, since the panel has none of its own.
    ICaptionAugment::SetUseAccelerators(pca, TRUE);
    EXPECT_EQ(Keys(paa), c.aiKeys);
    // The node's termination takes its caption's accelerators.
    guiTerminateNode(ptp);
    EXPECT_TRUE(Keys(paa).empty());
  }
}

TEST_F(CaptionAugment, ANewTextReplacesTheOldKeys) {
  CTestPanel *ptpDialog = NewPanel({0, 0, 400, 300});
  IAcceleratorAugment *paaDialog = guiAddAcceleratorAugment(ptpDialog);
  CTestPanel *ptp = Captioned("&Open", ptpDialog);
  // The node's own accelerator augment is not the one it registers with.
  IAcceleratorAugment *paaOwn = guiAddAcceleratorAugment(ptp);
  ICaptionAugment::SetUseAccelerators(ca_pca, TRUE);
  EXPECT_EQ(Keys(paaDialog), std::vector<INDEX>{inpCharToKey('O')});
  ICaptionAugment::SetCaption(ca_pca, "&Close");
  EXPECT_EQ(Keys(paaDialog), std::vector<INDEX>{inpCharToKey('C')});
  // The suffix is joined with " - " and its ampersand counts as well, so N is added behind C.
  ICaptionAugment::AddSuffix(ca_pca, "&Now", Id("Modifier.Test"), 0);
  EXPECT_EQ(std::string(ICaptionAugment::GetText(ca_pca).Text()), "&Close - &Now");
  EXPECT_EQ(Keys(paaDialog), (std::vector<INDEX>{inpCharToKey('C'), inpCharToKey('N')}));
  {
    CCodeGuardCounter cgc;
    // The identifier is already used by the suffix. The keys after the removal and the
    // notification count below show that this prefix leaves no trace.
    ICaptionAugment::AddPrefix(ca_pca, "Again", Id("Modifier.Test"), 0);
    EXPECT_LE(cgc.Count(), 1);
  }
  ICaptionAugment::RemoveModifier(ca_pca, Id("Modifier.Test"));
  EXPECT_EQ(Keys(paaDialog), std::vector<INDEX>{inpCharToKey('C')});
  // One each for the creation, "&Close", the suffix and its removal. Switching accelerators on is
  // no change of the caption.
  EXPECT_EQ(ptp->Heard("Message.CaptionChanged"), 4);
  EXPECT_TRUE(Keys(paaOwn).empty());
  // Without any accelerator augment above, accelerators are simply none.
  CTestPanel *ptpAlone = NewLoosePanel();
  ICaptionAugment *pcaAlone = guiAddCaptionAugment(ptpAlone, "&Alone");
  CCodeGuardCounter cgc;
  ICaptionAugment::SetUseAccelerators(pcaAlone, TRUE);
  // Finding no accelerator augment above is an ordinary case, so nothing is reported.
  EXPECT_EQ(cgc.Count(), 0);
}

TEST_F(CaptionAugment, LogicalSizingRaisesAProposalToTheText) {
  CTestPanel *ptp = Captioned("Hello");
  const Vector2l vUnbounded = ICaptionAugment::GetUnboundedTextSize(ca_pca);
  EXPECT_EQ(vUnbounded.x, 25);
  EXPECT_EQ(vUnbounded.y, 9);
  // Before SetAdjustLogical the message leaves the proposal untouched.
  Vector2l v = Propose(ptp, {3, 4});
  EXPECT_EQ(v.x, 3);  // not sizing yet
  ICaptionAugment::SetAdjustLogical(ca_pca, TRUE);
  // The second call is deliberate: the count below shows that the node is still subscribed to the
  // sizing message once, not twice.
  ICaptionAugment::SetAdjustLogical(ca_pca, TRUE);
  CICEHolder *piceh = guiGetNodeEventHolder(ptp);
  CStaticStackArray<IDENT> aid;
  guiListSubscribedEvents(piceh, GEL_SIMPLE, aid);
  INDEX ctSizing = 0;
  for (INDEX i = 0; i < aid.Count(); i++) ctSizing += aid[i] == Id("Message.CalculateLogicalSize");
  EXPECT_EQ(ctSizing, 1);
  // Each axis becomes the larger of proposal and text: (3, 4) is raised to (25, 9), while (300,
  // 40) already exceeds the text and stays.
  v = Propose(ptp, {3, 4});
  EXPECT_EQ(v.x, 25);
  EXPECT_EQ(v.y, 9);
  v = Propose(ptp, {300, 40});
  EXPECT_EQ(v.x, 300);
  EXPECT_EQ(v.y, 40);
  // Detached, the augment no longer answers.
  guiDetachAugment(ptp, guiGetObjectAugmentImpl(ca_pca));
  v = Propose(ptp, {3, 4});
  EXPECT_EQ(v.x, 3);
  // The node no longer holds the augment after the detach, so the test terminates it itself.
  guiTerminateObject(guiGetObjectAugmentImpl(ca_pca));
}

TEST_F(CaptionAugment, BadHandlesAndDoubleCaptions) {
  CTestPanel *ptp = Captioned("Once");
  CCodeGuardCounter cgc;
  // A node takes one caption augment. The second attempt returns null and leaves the first text in
  // place.
  EXPECT_EQ(guiAddCaptionAugment(ptp, "Twice"), nullptr);
  // A null handle is answered with the placeholder text "Dummy" and a size of 0 instead of a
  // crash.
  EXPECT_EQ(std::string(ICaptionAugment::GetText(nullptr).Text()), "Dummy");
  const Vector2l v = ICaptionAugment::GetTextSize(nullptr);
  EXPECT_EQ(v.x, 0);
  EXPECT_LE(cgc.Count(), 3);
  EXPECT_EQ(std::string(ICaptionAugment::GetText(ca_pca).Text()), "Once");
}

// The window a node gets takes the node's caption as its title, and follows
// it when the caption changes.
TEST_F(CaptionAugment, ANodesWindowIsTitledByItsCaption) {
  CTestPanel *ptp = Captioned("Setup Wizard");
  IWindowAugment *piwa = guiAddWindowAugment(ptp);
  ASSERT_NE(piwa, nullptr);
  // The title passed here gives way to the caption the node already has.
  COSWindow *pwnd = IWindowAugment::CreateWindow(piwa, WCF_APPWINDOW, "Untitled", TRUE);
  ASSERT_NE(pwnd, nullptr);
  EXPECT_EQ(std::string(wndGetTitle(pwnd).Text()), "Setup Wizard");
  ICaptionAugment::SetCaption(ca_pca, "Setup Wizard - Step 2");
  EXPECT_EQ(std::string(wndGetTitle(pwnd).Text()), "Setup Wizard - Step 2");
  EXPECT_EQ(std::string(guiGetNodeDisplayName(ptp).Text()), "Setup Wizard - Step 2");
}
