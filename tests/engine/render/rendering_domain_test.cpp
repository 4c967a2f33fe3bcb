/*
 * Checks how a world's rendering domain keeps its renderables, visibility groups and lights
 * registered while they are added, moved, deleted, handed to another world or outlive the domain.
 * Objects made through the fixture register themselves, and the tests then compare the domain's
 * containers and grids with the back pointers and entry indices stored in the objects. A table
 * drives the grouping rules, and separate tests cover changes of world, grid resets and light
 * queries. The fixture's world and its list of made objects are the shared state, so table cases
 * delete their objects before the next case starts.
 */
#include "engine/render/rendering_domain.h"

#include <string>
#include <vector>

#include "core/memory/memory.h"
#include "tests/engine/render/renderer_core_support.h"

namespace {
class RenderingDomainTest : public RendererWorldTest {
protected:
  // Goes through rwt_pwo and not the current world, so it names the same domain while another
  // world is current. It dereferences the pointer, so it can't be used after rwt_pwo.Reset().
  CRenderingDomain &Domain(void) { return *rwt_pwo->wo_prdRendering; }
};

// Where a registered object must be: in a group (its index among the
// case's objects), or one of these.
constexpr INDEX IN_ROOT = -1;
// Negative like the other markers, so that iExpected >= 0 alone means "member of the group at that
// index".
constexpr INDEX IN_HIPRI = -2;
constexpr INDEX REMOVED = -3;

// At most one action runs per case, after every object of the case has been registered.
enum DomainAction { DA_NONE, DA_ADD_AGAIN, DA_REMOVE, DA_MOVE };

struct DomainObject {
  char do_chKind;  // 'R' renderable, 'H' high-priority renderable, 'G' group
  FLOAT do_fX;
  FLOAT do_fSize;
};

// dc_aiExpected runs parallel to dc_aObjects. dc_iTarget is read even for DA_NONE, so each case
// needs at least one object and a valid index; dc_fMoveX counts only for DA_MOVE.
struct DomainCase {
  const char *dc_strName;
  std::vector<DomainObject> dc_aObjects;
  DomainAction dc_eAction;
  INDEX dc_iTarget;
  FLOAT dc_fMoveX;
  std::vector<INDEX> dc_aiExpected;
};

// Objects are created in the order listed, and an index in the last column names a group of the
// same row. In "nested groups" the box of size 1 fits both groups and belongs to the one of size
// 4, which itself belongs to the one of size 10. In the tolerance row a box of 2.015 still joins a
// group of 2, while 2.03 stays in the root.
const DomainCase g_adcCases[] = {
    {"added twice", {{'R', 0, 1}}, DA_ADD_AGAIN, 0, 0, {IN_ROOT}},
    {"high priority", {{'H', 0, 1}, {'G', 0, 4}}, DA_NONE, 0, 0, {IN_HIPRI, IN_ROOT}},
    {"as large as the group within the tolerance",
     {{'G', 0, 2}, {'R', 0, 2.015f}, {'R', 0, 2.03f}},
     DA_NONE,
     0,
     0,
     {IN_ROOT, 0, IN_ROOT}},
    {"nested groups", {{'G', 0, 10}, {'G', 0, 4}, {'R', 0, 1}}, DA_NONE, 0, 0, {IN_ROOT, 0, 1}},
    {"never into its own member", {{'G', 0, 4}, {'G', 0, 4.01f}}, DA_NONE, 0, 0, {IN_ROOT, 0}},
    {"removed group hands members to the next",
     {{'G', 0, 10}, {'G', 0, 4}, {'R', 0, 1}},
     DA_REMOVE,
     1,
     0,
     {IN_ROOT, REMOVED, 0}},
    {"removed group hands members to the root", {{'G', 0, 4}, {'R', 0, 1}}, DA_REMOVE, 0, 0, {REMOVED, IN_ROOT}},
    {"moved group pulls what now fits", {{'R', 20, 1}, {'G', 0, 4}}, DA_MOVE, 1, 20, {1, IN_ROOT}},
    {"moved renderable leaves its group", {{'G', 0, 4}, {'R', 0, 1}}, DA_MOVE, 1, 20, {IN_ROOT, IN_ROOT}},
};

// Counts occurrences instead of stopping at the first, so an object registered twice gives 2 and
// fails the checks for exactly 1.
INDEX CountOf(const CDynamicContainer<CRenderable> &cre, CRenderable *pre) {
  INDEX ct = 0;
  for (INDEX i = 0; i < cre.Count(); i++) ct += cre[i] == pre;
  return ct;
}
}  // namespace

TEST_F(RenderingDomainTest, RegistrationAndGroupsAsATable) {
  for (const DomainCase &dc : g_adcCases) {
    SCOPED_TRACE(dc.dc_strName);
    std::vector<CRenderable *> apre;
    for (const DomainObject &dob : dc.dc_aObjects) {
      const QuatVect qv = At(dob.do_fX, 0.0f, 0.0f);
      if (dob.do_chKind == 'G') {
        apre.push_back(NewGroup(qv, dob.do_fSize));
      } else {
        // The flag has to be there at creation, because NewBox already registers the box.
        apre.push_back(NewBox(qv, dob.do_fSize, dob.do_chKind == 'H' ? ULONG(ASF_HIGHPRIORITY) : 0u));
      }
    }
    CRenderable *preTarget = apre[dc.dc_iTarget];
    switch (dc.dc_eAction) {
      case DA_NONE: break;
      case DA_ADD_AGAIN: Domain().AddRenderable(preTarget); break;
      case DA_REMOVE:
        Delete(preTarget);
        // The empty slot marks the object as removed for the loop below and keeps the dead pointer
        // from being used.
        apre[dc.dc_iTarget] = nullptr;
        break;
      case DA_MOVE: preTarget->SetRelPlacement(At(dc.dc_fMoveX, 0.0f, 0.0f)); break;
    }
    // Adds up every place an object can be listed: root, high priority and, in the loop, the
    // members of each group. For "nested groups" that is 1 in the root plus 1 member in each of
    // two groups, which equals the 3 objects alive.
    INDEX ctAlive = 0, ctPlaced = Domain().rd_creRootRenderables.Count() + Domain().rd_creHiPriRenderables.Count();
    for (size_t i = 0; i < apre.size(); i++) {
      SCOPED_TRACE(i);
      CRenderable *pre = apre[i];
      const INDEX iExpected = dc.dc_aiExpected[i];
      if (pre == nullptr) {
        EXPECT_EQ(iExpected, REMOVED);
        continue;
      }
      ctAlive++;
      if (pre->HasFlags(ASF_VISGROUP)) ctPlaced += static_cast<CVisGroupRenderable *>(pre)->re_creMembers.Count();
      EXPECT_EQ(CountOf(Domain().rd_creRenderables, pre), 1);
      EXPECT_EQ(CountOf(Domain().rd_creHiPriRenderables, pre), iExpected == IN_HIPRI ? 1 : 0);
      EXPECT_EQ(CountOf(Domain().rd_creRootRenderables, pre), iExpected == IN_ROOT ? 1 : 0);
      if (iExpected >= 0) {
        CVisGroupRenderable *pvg = static_cast<CVisGroupRenderable *>(apre[iExpected]);
        EXPECT_EQ(pre->re_preVisGroup, pvg);
        EXPECT_EQ(CountOf(pvg->re_creMembers, pre), 1);
      } else {
        EXPECT_EQ(pre->re_preVisGroup, nullptr);
      }
      if (iExpected == IN_HIPRI) {
        // High-priority renderables stand outside both grids, so they hold no entry index.
        EXPECT_EQ(pre->re_iEntry, -1);
      } else {
        // Groups and ordinary renderables have a grid each, and re_iEntry has a meaning only
        // within the grid that matches the object's kind.
        CRenderableGrid *prg = pre->HasFlags(ASF_VISGROUP) ? Domain().rd_prgVisGroups : Domain().rd_prgRenderables;
        ASSERT_GE(pre->re_iEntry, 0);
        EXPECT_EQ(prg->rg_creRenderables[pre->re_iEntry], pre);
      }
    }
    EXPECT_EQ(Domain().rd_creRenderables.Count(), ctAlive);
    // An object lost from every list makes the sum too small, and one listed in two places makes
    // it too large.
    EXPECT_EQ(ctPlaced, ctAlive);
    while (!rwt_apasMade.empty()) Delete(rwt_apasMade.back());
    // The next case uses the same world, where a leftover group could adopt its objects.
    EXPECT_EQ(Domain().rd_creRenderables.Count(), 0);
    EXPECT_EQ(Domain().rd_creRootRenderables.Count(), 0);
  }
}

// An object must follow the domain stored in it, not the domain of whichever world is current.
TEST_F(RenderingDomainTest, RenderableDestroyedUnderAnotherWorldLeavesItsOwnDomainClean) {
  CTestBoxRenderable *pre = NewBox(At(0, 0, 0));
  CVisBoxRenderable *pvb = NewGroup(At(0, 0, 0), 4.0f);
  ASSERT_EQ(pre->re_preVisGroup, pvb);
  CRenderingDomain *prdFirst = rwt_pwo->wo_prdRendering;

  Ptr<CWorld> pwoOther = new (mdGetType<CWorld>()) CWorld;
  wldSetCurrentWorld(pwoOther);
  // At x = 30 the box is outside the group of size 4 around the origin, so it has to fall back to
  // the root of the first domain.
  pre->SetRelPlacement(At(30, 0, 0));  // moves within its own domain
  EXPECT_EQ(pre->re_prdDomain, prdFirst);
  EXPECT_EQ(pre->re_preVisGroup, nullptr);
  EXPECT_EQ(CountOf(prdFirst->rd_creRootRenderables, pre), 1);
  Delete(pre);
  Delete(pvb);
  EXPECT_EQ(prdFirst->rd_creRenderables.Count(), 0);
  EXPECT_EQ(prdFirst->rd_creRootRenderables.Count(), 0);
  EXPECT_EQ(pwoOther->wo_prdRendering->rd_creRenderables.Count(), 0);

  // Initialised again, a renderable leaves its domain for the current one.
  CTestBoxRenderable *preMoved = NewBox(At(0, 0, 0));
  EXPECT_EQ(preMoved->re_prdDomain, pwoOther->wo_prdRendering);
  wldSetCurrentWorld(rwt_pwo);
  // The first world is current again, so this second Initialize must take the object out of the
  // other domain and add it here, without leaving it in both.
  preMoved->Initialize();
  EXPECT_EQ(pwoOther->wo_prdRendering->rd_creRenderables.Count(), 0);
  EXPECT_EQ(CountOf(prdFirst->rd_creRenderables, preMoved), 1);
  Delete(preMoved);
}

TEST_F(RenderingDomainTest, DestroyedDomainLeavesItsRenderablesAndLightsDetached) {
  CTestBoxRenderable *pre = NewBox(At(0, 0, 0));
  CVisBoxRenderable *pvb = NewGroup(At(0, 0, 0), 4.0f);
  CTestBoxLight *pls = NewLight(At(1, 0, 0), 5.0f);
  // Both the current world and the fixture's pointer are let go while the three objects live on,
  // so from here only the objects themselves can be inspected.
  wldSetCurrentWorld(nullptr);
  rwt_pwo.Reset();
  for (CRenderable *preOne : {static_cast<CRenderable *>(pre), static_cast<CRenderable *>(pvb)}) {
    EXPECT_EQ(preOne->re_prdDomain, nullptr);
    EXPECT_FALSE(preOne->HasFlags(ASF_ADDEDTODOMAIN));
    EXPECT_EQ(preOne->re_iEntry, -1);
    EXPECT_EQ(preOne->re_preVisGroup, nullptr);
  }
  EXPECT_EQ(pvb->re_creMembers.Count(), 0);
  EXPECT_EQ(pls->ls_prdDomain, nullptr);
  EXPECT_EQ(pls->ls_iEntry, -1);
  // Moving and deleting them touches no freed domain.
  pre->SetRelPlacement(At(5, 0, 0));
  pls->SetRelPlacement(At(5, 0, 0));
  Delete(pvb);
  Delete(pre);
  Delete(pls);
}

TEST_F(RenderingDomainTest, ReinitialisingTheGridsKeepsEveryEntryValid) {
  std::vector<CRenderable *> apre;
  // Spreads the boxes over x from -70 to 63 and z from 0 to 19, with sizes from 1 to 20, so that
  // the grid holds varied entries when it is rebuilt.
  for (INDEX i = 0; i < 20; i++) apre.push_back(NewBox(At(FLOAT(i * 7 - 70), 0, FLOAT(i)), 1.0f + i));
  CVisBoxRenderable *pvb = NewGroup(At(0, 0, 0), 30.0f);
  CTestBoxLight *pls = NewLight(At(3, 0, 3), 2.0f);
  rwt_pwo->wo_fGridWorldSize = 512.0f;
  rwt_pwo->wo_iGridSubdivision = 6;
  // Called after both settings are written; the level count of 6 below shows that the new
  // subdivision was taken over.
  rwt_pwo->ResetGrids();
  CRenderingDomain &rd = Domain();
  EXPECT_EQ(rd.rd_prgRenderables->gg_iGridLevels, 6);
  for (CRenderable *pre : apre) {
    ASSERT_GE(pre->re_iEntry, 0);
    EXPECT_EQ(rd.rd_prgRenderables->rg_creRenderables[pre->re_iEntry], pre);
  }
  EXPECT_EQ(rd.rd_prgVisGroups->rg_creRenderables[pvb->re_iEntry], pvb);
  EXPECT_EQ(rd.rd_plgLightGrid->lg_clsLights[pls->ls_iEntry], pls);
  CStaticStackArray<CRenderable *> apreFound;
  EXPECT_GE(rd.rd_prgRenderables->GetRenderablesInBox(apreFound, {-1, -1, -1, 1, 1, 1}), 1);
  // Moves and removals work on the new entries.
  for (CRenderable *pre : apre) pre->SetRelPlacement(At(100, 0, 100));
  pls->SetRelPlacement(At(-100, 0, 0));
  CStaticStackArray<CLightSource *> aplsFound;
  EXPECT_EQ(rd.GetLightsInBox(aplsFound, {-101, -1, -1, -99, 1, 1}), 1);
  for (CRenderable *pre : apre) Delete(pre);
  // The group is the one renderable left; the light is not counted among them.
  EXPECT_EQ(rd.rd_creRenderables.Count(), 1);
}

TEST_F(RenderingDomainTest, LightsJoinMoveAndLeaveTheLightGrid) {
  CTestBoxLight *pls = NewLight(At(10, 0, 10), 1.0f);
  CRenderingDomain &rd = Domain();
  // NewLight has already registered the light, so this repeated add must not list it again.
  rd.AddLight(pls);
  EXPECT_EQ(rd.rd_cliLights.Count(), 1);
  CStaticStackArray<CLightSource *> apls;
  EXPECT_EQ(rd.GetLightsInBox(apls, {9, -1, 9, 11, 1, 11}), 1);
  EXPECT_EQ(apls[0], pls);
  pls->SetRelPlacement(At(-500, 0, 0));
  // Queries append to the array, so it is emptied before reuse. The query after this one finds
  // nothing, which is why the third needs no reset.
  apls.ssa_ctUsed = 0;
  EXPECT_EQ(rd.GetLightsInBox(apls, {9, -1, 9, 11, 1, 11}), 0);
  EXPECT_EQ(rd.GetLightsInBox(apls, {-501, -1, -1, -499, 1, 1}), 1);
  Delete(pls);
  EXPECT_EQ(rd.rd_cliLights.Count(), 0);
  apls.ssa_ctUsed = 0;
  EXPECT_EQ(rd.GetLightsInBox(apls, {-501, -1, -1, -499, 1, 1}), 0);
}

TEST_F(RenderingDomainTest, AQueryOverAnEmptyAreaAppendsNothing) {
  NewBox(At(0, 0, 0));
  CStaticStackArray<CRenderable *> apre;
  // Stands for an earlier result: the query must return 0, the number it found itself, and leave
  // this element as the only one.
  apre.Push(nullptr);
  EXPECT_EQ(Domain().rd_prgRenderables->GetRenderablesInBox(apre, {1000, -1, 1000, 1001, 1, 1001}), 0);
  EXPECT_EQ(apre.Count(), 1);
}
