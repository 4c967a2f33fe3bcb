/*
 * Tests the settings objects of the editor views and the roots through which they offer their
 * members as typed pointers. One group of tests reads each root's type, address and default value,
 * then copies settings directly and by a metadata clone. Another moves the run level of
 * "Group.Tools" and looks in the settings type list for the kind that this registers. The last one
 * treats the roots as metadata classes that are found by name and created from their type alone.
 * All run on the augment fixture, and objects made on the heap are deleted by the test that made
 * them.
 */
#include "gui/dialogs/devenv/view_settings.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/walk/clone.h"
#include "core/modules/service.h"
#include "gui/core/settings/editor_preferences.h"
#include "gui/core/gui_registries.h"
#include "gui/dialogs/devenv/editor_view_settings.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/ident_text.h"

#include <gtest/gtest.h>

namespace {
class ViewSettings : public AugmentFixture {};
class ViewSettingsRoots : public AugmentFixture {};

// The run level belongs to the whole process, so a test that moves it must put it back, or later
// tests would start from another state.
class ViewSettingsService : public AugmentFixture {
protected:
  // The level is read after the base has set up and restored before the base tears down, so both
  // calls run within the base fixture's setup.
  void SetUp(void) override {
    AugmentFixture::SetUp();
    vss_slLevelBefore = svcGetGroupRunLevel(Id("Group.Tools"));
  }
  void TearDown(void) override {
    svcSetGroupRunLevel(Id("Group.Tools"), vss_slLevelBefore);
    AugmentFixture::TearDown();
  }
  // Counts the matches instead of stopping at the first, so that a kind registered twice shows up
  // as 2.
  static INDEX KindsNamed(const char *strName) {
    INDEX ct = 0;
    for (INDEX i = 0; i < guiGetSettingsTypeCount(); i++) {
      if (guiGetSettingsType(i)->gst_idName == Id(strName)) ct++;
    }
    return ct;
  }
  SLONG vss_slLevelBefore = -1;
};

// The type's metadata goes to operator new as an extra argument. The caller owns the result and
// hands it to memDeleteObject.
template <class T> T *New(void) { return new (mdGetType<T>()) T; }

// The typed pointer a root offers, read as the value it points at.
SLONG ValueAt(const CDataPathRoot &dpr, INDEX i) { return *static_cast<SLONG *>(dpr.GetObject(i).mp_pvObject); }
}  // namespace

TEST_F(ViewSettings, EachRootOffersItsOneMemberByItsEnumeration) {
  CWorldEditorViewSettings *pwevs = New<CWorldEditorViewSettings>();
  CAnimationEditorViewSettings *paevs = New<CAnimationEditorViewSettings>();
  CModelEditorViewSettings *pmevs = New<CModelEditorViewSettings>();
  CFontEditorViewSettings *pfevs = New<CFontEditorViewSettings>();
  // The table holds references and addresses into the four objects, so they may be deleted only
  // after the loop.
  const struct {
    const char *strRoot;
    const CDataPathRoot &dpr;
    const void *pvMember;
    const char *strType;
    SLONG slDefault;
  } acase[] = {
      {"world style", pwevs->wevs_vsmrRenderStyle, &pwevs->wevs_wsrsRenderStyle, "WorldSceneRenderStyle", WSRS_SHADER},
      {"world modifiers", pwevs->wevs_vsmrRenderModifiers, &pwevs->wevs_wsrsmRenderModifiers,
       "WorldSceneRenderStyleModifiers", WSRSM_SELECTION},
      {"animation", paevs->aevs_vsmrRenderModifiers, &paevs->aevs_rmRenderModifiers, "AnimSceneRenderModifiers", 15},
      {"model", pmevs->mevs_vsmrRenderStyleModifiers, &pmevs->mevs_rmRenderStyleModifiers,
       "ModelSceneRenderStyleModifiers_2", MSRSM_SELECTION_2},
      {"font style", pfevs->fevs_vsmrStyle, &pfevs->fevs_fdsStyle, "FontDisplayStyle", FDS_PROPORTIONAL},
      {"font flags", pfevs->fevs_vsmrCharsFlags, &pfevs->fevs_fcfCharsFlags, "FontCharacterFlags", 0},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strRoot);
    EXPECT_EQ(c.dpr.GetObjectCount(), 1);
    EXPECT_EQ(c.dpr.GetModificationCount(), 1);  // told once, at construction
    const CMetaPointer mp = c.dpr.GetObject(0);
    ASSERT_NE(mp.mp_pdtType, nullptr);
    EXPECT_STREQ(mp.mp_pdtType->GetName().GetText(), c.strType);
    // The address must be that of the member itself: a root serving a copy would let edits miss
    // the settings.
    EXPECT_EQ(mp.mp_pvObject, c.pvMember);
    EXPECT_EQ(ValueAt(c.dpr, 0), c.slDefault);
    // With one member, index 0 is the only valid one. These are the neighbours on both sides, and
    // each must give an empty pointer, not a stray address.
    for (INDEX iOutside : {-1, 1}) {
      const CMetaPointer mpOutside = c.dpr.GetObject(iOutside);
      EXPECT_EQ(mpOutside.mp_pvObject, nullptr);
      EXPECT_EQ(mpOutside.mp_pdtType, nullptr);
    }
  }
  memDeleteObject(pwevs);
  memDeleteObject(paevs);
  memDeleteObject(pmevs);
  memDeleteObject(pfevs);
}

TEST_F(ViewSettings, CopiesTakeEverySettingAlsoWhatTheMetadataDoesNotList) {
  CWorldEditorViewSettings *pwevs = New<CWorldEditorViewSettings>();
  // Neither value is the default (WSRS_SHADER and WSRSM_SELECTION), so a copy that did nothing
  // would fail the checks below.
  pwevs->wevs_wsrsRenderStyle = WSRS_SHADING;
  pwevs->wevs_wsrsmRenderModifiers = WSRSM_SELECTIONRANGES;
  CWorldEditorViewSettings wevsDirect;
  wevsDirect.CopyFrom(*pwevs);
  EXPECT_EQ(wevsDirect.wevs_wsrsRenderStyle, WSRS_SHADING);
  EXPECT_EQ(wevsDirect.wevs_wsrsmRenderModifiers, WSRSM_SELECTIONRANGES);

  // A metadata copy, as clones and pastes make it.
  CMetaPointer mpCopy;
  // The clone is a new object that the test owns and deletes at the end.
  mdCloneObject(mpCopy, CMetaPointer(mdGetType<CWorldEditorViewSettings>(), pwevs));
  ASSERT_NE(mpCopy.mp_pvObject, nullptr);
  ASSERT_NE(mpCopy.mp_pvObject, pwevs);
  const CWorldEditorViewSettings *pwevsCopy = static_cast<CWorldEditorViewSettings *>(mpCopy.mp_pvObject);
  EXPECT_EQ(pwevsCopy->wevs_wsrsRenderStyle, WSRS_SHADING);
  EXPECT_EQ(pwevsCopy->wevs_wsrsmRenderModifiers, WSRSM_SELECTIONRANGES);
  // Its roots serve its own members.
  EXPECT_EQ(pwevsCopy->wevs_vsmrRenderStyle.GetObject(0).mp_pvObject, &pwevsCopy->wevs_wsrsRenderStyle);

  // Settings of another class change nothing.
  CAnimationEditorViewSettings aevs;
  // 15 is this class's default, so finding it afterwards shows that no world editor value was
  // taken over.
  aevs.CopyFrom(*pwevs);
  EXPECT_EQ(aevs.aevs_rmRenderModifiers, 15u);
  CSkeletonEditorViewSettings sevs;
  sevs.CopyFrom(*pwevs);

  CFontViewSettings fvs;
  fvs.vs_idBackColor = Id("View.Other");
  CViewSettings vs;
  EXPECT_EQ(vs.vs_idBackColor, Id("View.BackColor"));
  // Here the source is of another class than the target and its colour is still taken, unlike with
  // the editor settings above.
  vs.CopyFrom(fvs);
  EXPECT_EQ(vs.vs_idBackColor, Id("View.Other"));
  memDeleteObject(static_cast<CWorldEditorViewSettings *>(mpCopy.mp_pvObject));
  memDeleteObject(pwevs);
}

TEST_F(ViewSettingsService, RaisingTheToolsRegistersTheKindOnce) {
  // Lowering the level first makes the next call a real rise from -1 to 0. The count is taken in
  // between, so the difference is what that rise added.
  svcSetGroupRunLevel(Id("Group.Tools"), -1);
  const INDEX ctBefore = KindsNamed("View settings");
  svcSetGroupRunLevel(Id("Group.Tools"), 0);
  EXPECT_EQ(KindsNamed("View settings"), ctBefore + 1);
  // Setting the level it already has must not register the kind again.
  svcSetGroupRunLevel(Id("Group.Tools"), 0);
  EXPECT_EQ(KindsNamed("View settings"), ctBefore + 1);

  const GuiSettingsType *pgst = nullptr;
  for (INDEX i = 0; i < guiGetSettingsTypeCount(); i++) {
    if (guiGetSettingsType(i)->gst_idName == Id("View settings")) pgst = guiGetSettingsType(i);
  }
  ASSERT_NE(pgst, nullptr);
  EXPECT_EQ(pgst->gst_idSecond, IDENT());
  ASSERT_NE(pgst->gst_pfFactory, nullptr);
  // The factory's result belongs to the caller. Its metadata type is compared next, to confirm the
  // cast.
  CViewSettings *pvs = static_cast<CViewSettings *>(pgst->gst_pfFactory());
  EXPECT_EQ(pvs->mdGetDataType(), mdGetType<CViewSettings>());
  EXPECT_EQ(pvs->vs_idBackColor, Id("View.BackColor"));
  memDeleteObject(pvs);
}

TEST_F(ViewSettingsRoots, EachMemberRootIsAClassOfTheMetadata) {
  CWorldEditorViewSettings wevs;
  CAnimationEditorViewSettings aevs;
  CModelEditorViewSettings mevs;
  CFontEditorViewSettings fevs;
  // Pointers to the base class suffice, as mdGetDataType still reports the class of the actual
  // root.
  const CDataPathRoot *apdpr[] = {&wevs.wevs_vsmrRenderStyle,     &wevs.wevs_vsmrRenderModifiers,
                                  &aevs.aevs_vsmrRenderModifiers, &mevs.mevs_vsmrRenderStyleModifiers,
                                  &fevs.fevs_vsmrStyle,           &fevs.fevs_vsmrCharsFlags};
  std::vector<CDataType *> apdtSeen;
  for (const CDataPathRoot *pdpr : apdpr) {
    CDataType *pdt = pdpr->mdGetDataType();
    ASSERT_NE(pdt, nullptr);
    const std::string strName = pdt->GetName().GetText();
    SCOPED_TRACE(strName);
    // rfind with position 0 can match only at the start, so this tests the prefix; the rest of the
    // name varies with the member type.
    EXPECT_EQ(strName.rfind("CViewSettingsMemberRoot<", 0), 0u);
    EXPECT_TRUE(CDataType::IsDerivedFrom(pdt, mdGetType<CDataPathRoot>()));
    // Looking up the name must lead back to the very same type object, not just to an equal one.
    EXPECT_EQ(mdFindDataTypeByName(strName.c_str()), pdt);
    // The two roots of one settings object must differ as well, since their members have different
    // types.
    EXPECT_EQ(std::count(apdtSeen.begin(), apdtSeen.end(), pdt), 0) << "one class per member type";
    apdtSeen.push_back(pdt);
    // Made by its type, a root serves nothing until given a member.
    const CMetaPointer mp = mdCreateObject(pdt);
    ASSERT_NE(mp.mp_pvObject, nullptr);
    // The untyped pointer is read as a CObject first and then cast down to the root class.
    EXPECT_EQ(static_cast<CDataPathRoot *>(static_cast<CObject *>(mp.mp_pvObject))->GetObjectCount(), 0);
    // The static class is unknown here, so the object is deleted through the same type that
    // created it.
    mdDeleteObject(pdt, mp.mp_pvObject);
  }
}
