/*
 * Builds menus for the tests out of lists of steps and gives access to the resulting nodes, boxes
 * and counters. A step is a closure that adds one control to a menu node; Filler stores a list of
 * them in the fixture and wraps it in a custom filler whose callback, RunSteps, plays them in
 * order. Spawn hands such a filler to a real menu panel, while NewMenuNode makes a bare node to be
 * filled directly. The filler and its clones refer to the stored list by pointer, so the lists
 * must stay in place while a menu may still be filled.
 */
#include "tests/gui/dialogs/menus/menu_fixture.h"

#include "core/meta/types/declare.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/dialogs/menus/menu_check.h"
#include "gui/dialogs/menus/menu_item.h"
#include "gui/dialogs/menus/menu_regulators.h"
#include "gui/dialogs/menus/menu_section.h"
#include "gui/dialogs/menus/menu_separator.h"
#include "gui/dialogs/menus/menu_spawner.h"
#include "platform/window/cursor.h"

// clang-format off
MD_DECLARATIONS(GuiAugmentsTest) {
  MD_CLASS(ITestMenuNode, IMenuNode, 1)
  MD_END_CLASS()
  MD_CLASS(CTestMenuNode, CMenuNode, 1)
  MD_END_CLASS()
}  // clang-format on

namespace {
// The user pointer is the filler's step list. The 1 returned is what IMenuNode::Fill reports for a
// filler that ran.
SLONG RunSteps(void *pvSteps, IMenuNode *pmn) {
  for (const auto &step : *static_cast<MenuSteps *>(pvSteps)) step(pmn);
  return 1;
}

// Counting commands keep their counters here, one callback for each.
constexpr INDEX COUNTER_COUNT = 4;
INDEX g_actRuns[COUNTER_COUNT] = {};
// The execute callback gets no counter to work on, so each slot has its own instantiation with the
// index built in.
template <INDEX N> ULONG CountRun(void *) {
  g_actRuns[N]++;
  return 1;
}
const GuiCommandExecute g_apfCounters[COUNTER_COUNT] = {&CountRun<0>, &CountRun<1>, &CountRun<2>, &CountRun<3>};

// Counts the active regulators of type R in one controller; a controller without an implementation
// counts as 0.
template <class R> INDEX CountOf(IEventController *piec) {
  CEventController *pec = guiGetTypedImpl<CEventController>(piec);
  if (pec == nullptr) return 0;
  CStaticStackArray<ULONG> aher;
  pec->GetActiveRegulators(aher, mdGetType<R>());
  return aher.Count();
}
}  // namespace

BOOL CTestMenuNode::AddMenuControl(CGuiNode *pgnControl) {
  tmn_apgnControls.push_back(pgnControl);
  return TRUE;
}

void MenuFixture::SetUp(void) {
  DialogFixture::SetUp();
  // Menus highlight the item under the cursor and context menus take the
  // row under it: the cursor starts in the root's far corner, away from
  // where the tests open them, wherever an earlier test left it.
  wndSetCursorPos({790, 590});
}

void MenuFixture::TearDown(void) {
  DialogFixture::TearDown();
  // Deleted after the base teardown, so the fillers are still there while the nodes of the test
  // go.
  for (CCustomMenuFiller *pcmf : mf_apcmf) memDeleteObject(pcmf);
  mf_apcmf.clear();
}

CTestMenuNode *MenuFixture::NewMenuNode(const Box2l &box, BOOL bHorizontal) {
  CTestMenuNode *ptmn = new (mdGetType<CTestMenuNode>()) CTestMenuNode;
  ITestMenuNode *ptmni = new (mdGetType<ITestMenuNode>()) ITestMenuNode;
  ptmni->goi_id = Id("Node.TestMenu");
  // The node and its interface are separate objects. They are linked, with the identifier set,
  // before the creation call, so that creation sees the pair complete.
  guiLinkObject(ptmn, ptmni);
  ptmn->tmn_bHorizontal = bHorizontal;
  guiCallNodeOnCreate(ptmn);
  guiSetNodeParent(ptmn, af_pgnRoot);
  guiSetNodePlacementBox(ptmn, box.x0, box.y0, box.x1, box.y1);
  guiInitializeNode(ptmn);
  return ptmn;
}

CCustomMenuFiller *MenuFixture::Filler(MenuSteps asteps) {
  // The steps live in a list that never moves them: one slot per filler.
  mf_asteps.reserve(64);
  // Checked before the push: with 63 lists the next one still fits the 64 reserved, while a 65th
  // would move the vector and leave earlier fillers with stale pointers.
  EXPECT_LT(mf_asteps.size(), 64u);
  mf_asteps.push_back(std::move(asteps));
  CCustomMenuFiller *pcmf = new (mdGetType<CCustomMenuFiller>()) CCustomMenuFiller(&mf_asteps.back(), &RunSteps);
  mf_apcmf.push_back(pcmf);
  return pcmf;
}

IMenuPanel *MenuFixture::Spawn(MenuSteps asteps, const Box2l &boxAnchor, GNodeSide gns, CGuiNode *pgnMaster,
                               BOOL bSelectFirst) {
  IMenuPanel *pmp = guiSpawnMenuPanel(af_pgnRoot, Filler(std::move(asteps)), pgnMaster, boxAnchor, gns, bSelectFirst);
  // Lays the new panel out at once, so a test can use its controls and boxes without running the
  // loop.
  guiRunResizePass();
  return pmp;
}

CGuiNode *MenuFixture::ControlOf(IMenuPanel *pmp, INDEX i) {
  CMenuPanel *pmpImpl = Impl(pmp);
  if (pmpImpl == nullptr || i >= pmpImpl->mp_ahgnControls.Count()) return nullptr;
  return pmpImpl->ControlAt(i);
}

Vector2l MenuFixture::CentreOf(CGuiNode *pgn) {
  guiRunResizePass();
  Box2l box;
  guiGetNodeTranslatedBox(box, pgn);
  // Whole-number halves: a box from 100 to 151 across and 100 to 120 down gives {125, 110}.
  return {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
}

Box2l MenuFixture::BoxOf(IMenuPanel *pmp) {
  guiRunResizePass();
  Box2l box;
  guiGetNodeTranslatedBox(box, Impl(pmp));
  return box;
}

INDEX *MenuFixture::CountingCommand(const char *strHandler, const char *strCommand, ULONG ulShortcut) {
  EXPECT_LT(mf_ctCounters, COUNTER_COUNT);
  // The remainder keeps the index inside the array even after the expectation above has failed.
  // Numbering restarts with each test, so slots are reused and the count is cleared below.
  const INDEX iCounter = mf_ctCounters++ % COUNTER_COUNT;
  g_actRuns[iCounter] = 0;
  CCommandHandler *pch = guiFindCommandHandler(Id(strHandler));
  if (pch == nullptr) pch = guiGetCommandHandler(Id(strHandler));
  guiRegisterCommand(pch, strCommand, strCommand, "", g_apfCounters[iCounter], nullptr);
  // A shortcut of 0 stands for none, and the command can then be run just by its name.
  if (ulShortcut != 0) guiRegisterShortcut(pch, strCommand, "", ulShortcut, CAE_PRESSANDHELD, nullptr);
  return &g_actRuns[iCounter];
}

CTestPanel *MenuFixture::RoutedPanel(const Box2l &box, const char *strHandler) {
  CTestPanel *ptp = NewPanel(box);
  guiInitializeNode(ptp);
  ICommandRouterAugment *pcra = guiAddCommandRouterAugment(ptp);
  ICommandRouterAugment::AddRouter(pcra, guiGetGlobalCommandRouter(), 1000, FALSE, Id(strHandler), FALSE);
  ICommandRouterAugment::ConnectRouters(pcra, IDENT());
  return ptp;
}

INDEX MenuFixture::RegulatorCount(void) {
  // Each kind is looked up in the controller it belongs to; an open menu has one of each, which
  // makes 3.
  return CountOf<CMenuMouseRegulator>(guiGetMouseController()) +
         CountOf<CMenuKeyboardRegulator>(guiGetKeyboardController()) +
         CountOf<CMenuCommandRegulator>(guiGetCommandController());
}

std::function<void(IMenuNode *)> AddItemStep(const char *strCaption, IDENT idCommand) {
  // The closure keeps the caption's pointer, not its text. A spawner may run the step long after
  // this call, so the caption must outlive it, as a string literal does.
  return [strCaption, idCommand](IMenuNode *pmn) { IMenuNode::AddItem(pmn, strCaption, idCommand, nullptr, IDENT()); };
}

std::function<void(IMenuNode *)> AddMessageItemStep(const char *strCaption, const char *strMessage,
                                                    CGuiObject *pgoTarget) {
  return
      [=](IMenuNode *pmn) { IMenuNode::AddMessageItem(pmn, strCaption, Id(strMessage), nullptr, pgoTarget, IDENT()); };
}

std::function<void(IMenuNode *)> AddCheckStep(const char *strCaption) {
  return [strCaption](IMenuNode *pmn) { IMenuNode::AddCheck(pmn, strCaption); };
}

std::function<void(IMenuNode *)> AddSectionStep(const char *strCaption) {
  return [strCaption](IMenuNode *pmn) { IMenuNode::AddSection(pmn, strCaption); };
}

std::function<void(IMenuNode *)> AddSeparatorStep(void) {
  return [](IMenuNode *pmn) { IMenuNode::AddSeparator(pmn); };
}

std::function<void(IMenuNode *)> AddSpawnerStep(const char *strCaption, const CMenuFiller *pmf) {
  // The filler is kept by pointer as well, so it must still exist when the step runs.
  return [strCaption, pmf](IMenuNode *pmn) { IMenuNode::AddSpawner(pmn, strCaption, pmf); };
}
