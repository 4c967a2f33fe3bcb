/*
 * Checks the group control, a row of push buttons of which one at most is pushed, filled either by
 * hand or from a bound enumeration. A bound group makes one member per enumerator, pushes the one
 * matching the record's value, writes the record on a click and reads it again on idle. The
 * fixture counts state events and data path writes, so a test can tell a change that was announced
 * or written from one that was not.
 */
#include <gtest/gtest.h>

#include "core/meta/types/declare.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/type_registry.h"
#include "gui/controls/basic/button_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/controls/basic/group_control.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/input/gui_events.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/gui/controls/event_counter.h"

// The values have gaps, so that a member's value cannot be mistaken for its position: GCT_FLAT is
// 9 at index 2.
enum EGctShape : SLONG {
  GCT_ROUND = 3,
  GCT_SQUARE = 5,
  GCT_FLAT = 9,
};

class CGctRecord : public CObject {
public:
  MD_DECLARE_TYPE()
  EGctShape r_eShape = GCT_SQUARE;
};

// An enumeration kept in one byte, beside bytes of its own.
enum EGctSmall : UBYTE {
  GCS_OFF = 0,
  GCS_ON = 1,
};

class CGctSmallRecord : public CObject {
public:
  MD_DECLARE_TYPE()
  EGctSmall sr_eSmall = GCS_ON;
  // Together with the one-byte enumeration these fill 4 bytes, so a 4-byte write at sr_eSmall
  // would change them.
  UBYTE sr_aubAfter[3] = {0x11, 0x22, 0x33};
};

// A bound group draws on these declarations: the enumerator's name becomes the member identifier
// and the quoted text the button's caption, as in GCT_FLAT and "Flat".
MD_DECLARATIONS(GuiAugmentsTest) {
  MD_ENUM(EGctShape, 0)
    MD_VALUE(GCT_ROUND, "Round")
    MD_VALUE(GCT_SQUARE, "Square")
    MD_VALUE(GCT_FLAT, "Flat")
  MD_END_ENUM()
  MD_CLASS(CGctRecord, CObject, 1)
    MD_MEMBER(EGctShape, r_eShape, 1, 0, "Shape")
  MD_END_CLASS()
  MD_ENUM(EGctSmall, 0)
    MD_VALUE(GCS_OFF, "Off")
    MD_VALUE(GCS_ON, "On")
  MD_END_ENUM()
  MD_CLASS(CGctSmallRecord, CObject, 1)
    MD_MEMBER(EGctSmall, sr_eSmall, 1, 0, "Small")
  MD_END_CLASS()
}

namespace {
// Counts through the user pointer and ignores which object or type was written.
void CountGroupWrite(void *pvUserData, CDataType *, void *, CDataType *, void *) {
  (*static_cast<INDEX *>(pvUserData))++;
}

class GroupControl : public ControlFixture {
protected:
  void SetUp(void) override {
    ControlFixture::SetUp();
    gc_pgc = static_cast<CGroupControl *>(guiCreateControl(af_pgnRoot, Id("Control.Group"), {0, 0, 300, 20}, Id("G")));
    ASSERT_NE(gc_pgc, nullptr);
    guiSubscribeControlEvent(gc_pgc, Id("State changed event"), &gc_ctChanged, &CountEvent);
    guiAddDataPathObserver(&CountGroupWrite, &gc_ctWrites);
  }
  void TearDown(void) override {
    // Removal passes the same function and pointer as the registration. It has to happen here,
    // since the counter is a member of the fixture and goes away with it.
    guiRemoveDataPathObserver(&CountGroupWrite, &gc_ctWrites);
    ControlFixture::TearDown();
  }
  // Binds the group to the shape of the record.
  void Bind(void) {
    gc_dpol.dpol_pdtElement = mdGetType<CGctRecord>();
    // The list refers to the fixture's own record, so a test can change gc_r directly and see the
    // group follow.
    gc_dpol.AddObject(&gc_r);
    CDataPath dp;
    dp.InitWithRoot(&gc_dpol);
    CDataPathElement dpe;
    // The path is the root plus one struct step that names the class.
    dpe.dpe_dtkKind = DTT_STRUCT;
    dpe.dpe_strClassName = "CGctRecord";
    dp.dp_adpeElements.Push(dpe);
    guiSetControlDataPath(gc_pgc, dp, "");
  }
  // Asks the button's own flag and not gm_idPushedMember, so the tests notice if the two disagree.
  // The cast relies on every member being a button.
  BOOL Pushed(INDEX iMember) {
    return (static_cast<CButtonControl *>(gc_pgc->gc_agmMembers[iMember].gm_pbcControl)->btc_bcfFlags & BCF_PUSHED) !=
           0;
  }
  CGroupControl *gc_pgc = nullptr;
  INDEX gc_ctChanged = 0;
  INDEX gc_ctWrites = 0;
  CGctRecord gc_r;
  CDataPathObjectList gc_dpol;
};
}  // namespace

TEST_F(GroupControl, MembersShareTheWidthOverlappingByOnePixel) {
  gc_pgc->AddMember("A", 0, Id("Member.A"), IDENT(), 0);
  gc_pgc->AddMember("B", 1, Id("Member.B"), IDENT(), 0);
  gc_pgc->AddMember("C", 2, Id("Member.C"), IDENT(), 0);
  // 300 / 3 gives 100 per member. Each one after the first starts a pixel early, at 99 and 199, so
  // that neighbours share a border line.
  const Box2l aboxExpected[] = {{0, 0, 100, 20}, {99, 0, 200, 20}, {199, 0, 300, 20}};
  for (INDEX i = 0; i < 3; i++) {
    CBaseControl *pbc = gc_pgc->gc_agmMembers[i].gm_pbcControl;
    EXPECT_EQ(guiGetAbsoluteBox(pbc), aboxExpected[i]) << i;
    EXPECT_EQ(guiGetControlStyle(pbc), Id("Control.Button_Push"));
    EXPECT_EQ(guiGetControlIdentifier(pbc), gc_pgc->gc_agmMembers[i].gm_idMember);
  }
  EXPECT_EQ(guiGetControlStyle(gc_pgc), Id("Control.Group"));
  EXPECT_FALSE(gc_pgc->PaintContent(nullptr));  // no colour: nothing painted
}

TEST_F(GroupControl, PushingMembers) {
  gc_pgc->AddMember("A", 0, Id("Member.A"), IDENT(), 0);
  gc_pgc->AddMember("B", 1, Id("Member.B"), IDENT(), 0);
  gc_pgc->SetPushedMember(Id("Member.B"), FALSE);
  EXPECT_TRUE(Pushed(1));
  EXPECT_EQ(gc_ctChanged, 1);
  gc_pgc->SetPushedMember(Id("Member.B"), TRUE);  // pushed already: nothing
  EXPECT_EQ(gc_ctChanged, 1);
  // An unknown member releases the pushed one, and fires and writes nothing.
  gc_pgc->SetPushedMember(Id("Member.Unknown"), TRUE);
  EXPECT_FALSE(Pushed(0));
  EXPECT_FALSE(Pushed(1));
  EXPECT_EQ(gc_pgc->gm_idPushedMember, IDENT());
  EXPECT_EQ(gc_ctChanged, 1);
  // The count covers the whole test, so the successful push of B, in a group without a data path,
  // wrote nothing either.
  EXPECT_EQ(gc_ctWrites, 0);
  gc_pgc->ClearMembers();
  EXPECT_EQ(gc_pgc->gc_agmMembers.Count(), 0);
}

TEST_F(GroupControl, ABoundEnumerationGivesAMemberPerEnumerator) {
  Bind();
  ASSERT_EQ(gc_pgc->gc_agmMembers.Count(), 3);
  EXPECT_EQ(gc_pgc->gc_agmMembers[2].gm_idMember, Id("GCT_FLAT"));
  // The value is the enumerator's 9, not the index 2.
  EXPECT_EQ(gc_pgc->gc_agmMembers[2].gm_iValue, GCT_FLAT);
  EXPECT_STREQ(gc_pgc->gc_agmMembers[2].gm_pbcControl->GetCaption().Text(), "Flat");
  EXPECT_EQ(gc_pgc->gm_idPushedMember, Id("GCT_SQUARE"));  // the bound value
  EXPECT_TRUE(Pushed(1));
  // A click on a member's button writes once and tells the owner.
  gc_ctChanged = 0;
  CBaseControl *pbcFlat = gc_pgc->gc_agmMembers[2].gm_pbcControl;
  pbcFlat->OnMouse(MET_LMOUSE_DOWN, {5, 5});
  pbcFlat->OnMouse(MET_LMOUSE_UP, {5, 5});
  EXPECT_EQ(gc_r.r_eShape, GCT_FLAT);
  // This counter was not reset before the click, so a total of 1 also shows that binding wrote
  // nothing.
  EXPECT_EQ(gc_ctWrites, 1);
  EXPECT_EQ(gc_ctChanged, 1);
  EXPECT_TRUE(Pushed(2));
  EXPECT_FALSE(Pushed(1));
  // The value changed elsewhere is read on idle, even while focused.
  gc_r.r_eShape = GCT_ROUND;
  // Changing the record sends no notice; the idle pass is what makes the group read it again.
  Idle();
  EXPECT_EQ(gc_pgc->gm_idPushedMember, Id("GCT_ROUND"));
  // A value no member carries leaves the push.
  gc_r.r_eShape = EGctShape(7);
  // No enumerator has the value 7. ReadValue reports no change, and GCT_ROUND stays pushed
  // although the record now holds something else.
  EXPECT_FALSE(gc_pgc->ReadValue());
  EXPECT_EQ(gc_pgc->gm_idPushedMember, Id("GCT_ROUND"));
  guiClearControlDataPath(gc_pgc);
}

TEST_F(GroupControl, AValueOfAnotherKindGivesNoMembers) {
  // Added so that the empty list after binding proves that binding removes the members already
  // there.
  gc_pgc->AddMember("A", 0, Id("Member.A"), IDENT(), 0);
  INDEX iPlain = 3;
  CDataPathObjectList dpol(mdFindDataTypeByName("INDEX"));
  dpol.AddObject(&iPlain);
  guiBindControlToObject(gc_pgc, &dpol);
  EXPECT_EQ(gc_pgc->gc_agmMembers.Count(), 0);
  EXPECT_FALSE(gc_pgc->ReadValue());
  // The list is a local, while the group lives on into TearDown, so the path is cleared before the
  // list goes out of scope.
  guiClearControlDataPath(gc_pgc);
}

// The group reads and writes 4 bytes: an enumeration of another size is
// reported and left alone, and so are the bytes beside it.
TEST_F(GroupControl, AnEnumerationOfAnotherSizeIsNeitherReadNorWritten) {
  CGctSmallRecord sr;
  CDataPathObjectList dpol(mdGetType<CGctSmallRecord>());
  dpol.AddObject(&sr);
  CDataPath dp;
  dp.InitWithRoot(&dpol);
  CDataPathElement dpe;
  dpe.dpe_dtkKind = DTT_STRUCT;
  dpe.dpe_strClassName = "CGctSmallRecord";
  dp.dp_adpeElements.Push(dpe);
  guiSetControlDataPath(gc_pgc, dp, "");
  // Members are still made from the declaration; the size matters only for the value, which is why
  // none is pushed even though the record holds GCS_ON.
  ASSERT_EQ(gc_pgc->gc_agmMembers.Count(), 2);
  EXPECT_EQ(gc_pgc->gm_idPushedMember, IDENT());
  EXPECT_FALSE(gc_pgc->ReadValue());
  // GCS_OFF is 0 and the record holds 1, so a write that got through would show. Four bytes of 0
  // would clear the enumeration and the three bytes behind it.
  gc_pgc->SetPushedMember(Id("GCS_OFF"), FALSE);
  gc_pgc->WriteValue();
  EXPECT_EQ(sr.sr_eSmall, GCS_ON);
  EXPECT_EQ(sr.sr_aubAfter[0], 0x11);
  EXPECT_EQ(sr.sr_aubAfter[1], 0x22);
  EXPECT_EQ(sr.sr_aubAfter[2], 0x33);
  guiClearControlDataPath(gc_pgc);
}
