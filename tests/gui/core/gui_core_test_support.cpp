/*
 * Supplies the GUI core tests with metadata, recording objects and fixtures. The test classes are
 * declared to the metadata system and registered once per program, after which the New functions
 * can build them. Their hooks append to string logs or counters and mostly return preset or fixed
 * answers, so a test can compare what ran and in which order. The fixtures register in SetUp, and
 * in TearDown clear the global state a test may leave behind.
 */
#include "tests/gui/core/gui_core_test_support.h"

#include <cstring>
#include <list>

#include "core/log/console.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_linking.h"
#include "core/modules/dynamic_module.h"
#include "core/modules/dynamic_module_symbols.h"
#include "core/modules/module.h"
#include "engine/core/engine_metadata.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_functions.h"
#include "platform/gfx/draw_port.h"

// CTestAugment comes before CStubbornAugment, which derives from it.
MD_DECLARATIONS(GuiCoreTest) {
  MD_CLASS(ITestObject, IGuiObject, 1)
  MD_END_CLASS()
  MD_CLASS(CTestObject, CGuiObject, 1)
  MD_END_CLASS()
  MD_CLASS(ITestNode, IGuiNode, 1)
  MD_END_CLASS()
  MD_CLASS(CTestNode, CGuiNode, 1)
  MD_END_CLASS()
  MD_CLASS(ITestAugment, IGuiObjectAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CTestAugment, CGuiObjectAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CStubbornAugment, CTestAugment, 1)
  MD_END_CLASS()
  MD_CLASS(ITestNodeAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CTestNodeAugment, CGNAugment, 1)
  MD_END_CLASS()
}

namespace {
// The one name serves both the module and its declaration block, so it has to match the name given
// to MD_DECLARATIONS.
void RegisterModule(const char *strModule) {
  modCreateModule(strModule);
  mdProcessModuleDeclarations(strModule);
  modEndRegistration();
}
}  // namespace

void GuiRegisterTestMetadata(void) {
  // Every test's SetUp comes through here, but a local static is initialised only once. The order
  // inside matters: base types come before the modules that build on them, the GUI module before
  // the test classes derived from it, and the type update last.
  static const bool bRegistered = [] {
    mdRegisterBuiltInTypes();
    modCreateModuleFileType();
    mdRegisterCoreMetadata();
    mdRegisterEngineMetadata();
    // The GUI module registers through its own start entry, as a loaded
    // built-in module does; its file lives as long as the program.
    const ModuleEntryFunction pfStartup =
        reinterpret_cast<ModuleEntryFunction>(CStaticSymbol::Find("DovuvaDuz_Startup_t"));
    EXPECT_NE(pfStartup, nullptr);
    // The expectation above only records a failure and goes on, so the null check is still needed
    // before the call.
    if (pfStartup != nullptr) pfStartup(new (mdGetType<CDynamicModuleFile>()) CDynamicModuleFile);
    RegisterModule("GuiCoreTest");
    mdUpdateDataTypes();
    return true;
  }();
  (void)bRegistered;
}

// Remembers whether line handlers were on, so that the destructor switches them off only if this
// counter switched them on.
CGuardCounter::CGuardCounter(void) : gc_bHandlersWereOn(conAreLineHandlersEnabled()) {
  conAddLineHandler(&OnLine, this);
  conEnableLineHandlers();
}

CGuardCounter::~CGuardCounter(void) {
  // The console holds a pointer to this counter, which must be gone before the object is.
  conRemoveLineHandler(&OnLine, this);
  if (!gc_bHandlersWereOn) conDisableLineHandlers();
}

void CGuardCounter::OnLine(void *pvCounter) {
  ULONG ulType = 0;
  CString strLine;
  // Reads the line back from the history, where entry 0 is taken as the one just written.
  conGetHistoryLine(0, ulType, strLine);
  if (std::strstr(strLine.Text(), "Code guard was activated") != nullptr) {
    static_cast<CGuardCounter *>(pvCounter)->gc_ctReports++;
  }
}

// Null means that deletions are not recorded. All test objects share this pointer, so a test that
// sets it has to clear it before its vector goes away.
std::vector<const void *> *CTestObject::to_papvDeleted = nullptr;

CTestObject::~CTestObject(void) {
  // Only the address is of use afterwards, for comparison; the object behind it is gone.
  if (to_papvDeleted != nullptr) to_papvDeleted->push_back(this);
}

BOOL CTestObject::HandleMessage(IDENT idMessage) {
  to_strLog += std::string("H:") + idMessage.GetText() + " ";
  return to_bHandleResult;
}
// The three hooks leave P, T and D in the log, so one string comparison checks both which of them
// ran and their order.
BOOL CTestObject::OnPreTerminate(void) {
  to_strLog += "P ";
  return FALSE;
}
BOOL CTestObject::OnTerminate(void) {
  to_strLog += "T ";
  return FALSE;
}
BOOL CTestObject::OnDestroyed(void) {
  to_strLog += "D ";
  return FALSE;
}

// Nodes may share one string, which then shows the order of calls across them; the name in front
// tells them apart. With no string set, nothing is logged.
void CTestNode::Log(const std::string &str) {
  if (tn_pstrLog != nullptr) *tn_pstrLog += tn_strName + ":" + str + " ";
}

BOOL CTestNode::HandleMessage(IDENT idMessage) {
  if (tn_bLogMessages) Log(idMessage.GetText());
  // With both flags on, an invalidate leaves two entries: the message name and then "invalidated".
  if (tn_bHandleInvalidate && idMessage == IDENT::FromText("Message.Invalidate")) {
    Log("invalidated");
    return TRUE;
  }
  return FALSE;
}

void CTestNode::GetDesiredSize(Vector2l &vOut) { vOut = tn_vDesired; }
BOOL CTestNode::IsNonClient(void) { return tn_bNonClient; }
SLONG CTestNode::GetPriority(void) { return tn_slPriority; }

BOOL CTestNode::OnClose(void) {
  Log("close");
  return tn_bRefuseClose;
}

BOOL CTestNode::OnIdle(void) {
  Log("idle");
  return FALSE;
}

BOOL CTestNode::OnUpdate(void) {
  Log("update");
  return FALSE;
}

BOOL CTestNode::OnResized(void) {
  Log("resized");
  return FALSE;
}

BOOL CTestNode::PaintContent(CDrawPort *pdpClient) {
  Log("paint");
  // Keeps the edges of the port handed in, so that a test can check where the client area was
  // placed.
  tn_boxLastClientPort = {pdpClient->dp_pixLeft, pdpClient->dp_pixTop, pdpClient->dp_pixRight, pdpClient->dp_pixBottom};
  return TRUE;
}

BOOL CTestNode::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  // For a node named "A", event type 2 at (5, 7) is logged as "A:mouse2@5,7 ". The base class
  // still handles the event afterwards.
  Log("mouse" + std::to_string(met) + "@" + std::to_string(vClientPoint.x) + "," + std::to_string(vClientPoint.y));
  return CGuiNode::OnMouse(met, vClientPoint);
}

CTestAugment::CTestAugment(void) {}

BOOL CTestAugment::OnTerminate(void) {
  if (ta_pstrLog != nullptr) *ta_pstrLog += std::string(goa_idIdentifier.GetText()) + ":T ";
  return FALSE;
}

CTestNodeAugment::CTestNodeAugment(void) { goa_idIdentifier = IDENT::FromText("Augment.TestNode"); }

BOOL CTestNodeAugment::OnAttachedToNode(CGuiNode *) {
  tna_ctAttached++;
  return TRUE;
}

void CTestNodeAugment::OnDetachedFromNode(CGuiNode *) { tna_ctDetached++; }

CTestObject *NewTestObject(void) { return NewTestPair<CTestObject, ITestObject>("Test.Object"); }

CTestNode *NewTestNode(void) { return NewTestPair<CTestNode, ITestNode>("Test.Node"); }

// The name and log are set before the parent, so anything the node logs while being attached is
// already recorded. A null parent leaves the node on its own.
CTestNode *NewLoggingNode(const char *strName, std::string *pstrLog, CGuiNode *pgnParent) {
  CTestNode *ptn = NewTestNode();
  ptn->tn_strName = strName;
  ptn->tn_pstrLog = pstrLog;
  guiSetNodeIdentifier(ptn, IDENT::FromText(strName));
  if (pgnParent != nullptr) guiSetNodeParent(ptn, pgnParent);
  return ptn;
}

namespace {
// One subscription's receiver: the node and the event it logs. Kept for the
// whole program, so that their addresses stay valid.
struct EventLogger {
  CTestNode *el_ptn;
  std::string el_strEvent;
};
// A list never moves its elements when it grows. A vector would, and the addresses given to
// earlier subscriptions would dangle.
std::list<EventLogger> &EventLoggers(void) {
  static std::list<EventLogger> lel;
  return lel;
}

ULONG LogEvent(void *pvLogger, CGuiObject *) {
  EventLogger &el = *static_cast<EventLogger *>(pvLogger);
  el.el_ptn->Log(el.el_strEvent);
  return 0;
}
}  // namespace

// The event's name is also the text that gets logged. The node has to live as long as events can
// still fire, because the logger keeps a plain pointer to it.
void LogEvents(CTestNode *ptn, std::initializer_list<const char *> astrEvents) {
  for (const char *str : astrEvents) {
    EventLoggers().push_back(EventLogger{ptn, str});
    guiSubscribeEvent(ptn, IDENT::FromText(str), &EventLoggers().back(), &LogEvent);
  }
}

CTestAugment *NewTestAugment(const char *strIdentifier) {
  CTestAugment *pta = NewTestPair<CTestAugment, ITestAugment>(strIdentifier);
  pta->goa_idIdentifier = IDENT::FromText(strIdentifier);
  return pta;
}

CTestNodeAugment *NewTestNodeAugment(void) {
  return NewTestPair<CTestNodeAugment, ITestNodeAugment>("Augment.TestNode");
}

void GuiCoreTest::SetUp(void) { GuiRegisterTestMetadata(); }

void GuiCoreTest::TearDown(void) {
  guiRunDeferredDestruction();
  guiResetArguments();
  guiResetEventPurgeList();
}

// Terminating leaves the deletion to the deferred pass, so that pass is run here too. The pointer
// must not be used afterwards.
void GuiCoreTest::Destroy(CGuiObject *pgo) {
  guiTerminateObject(pgo);
  guiRunDeferredDestruction();
}

void GuiNodeTest::SetUp(void) {
  // The base comes first, as the root node cannot be built before the metadata is registered.
  GuiCoreTest::SetUp();
  gnt_ptnRoot = NewLoggingNode("root", &gnt_strLog);
  guiSetNodePlacementBox(gnt_ptnRoot, 0, 0, 200, 100);
}

void GuiNodeTest::TearDown(void) {
  // Has to precede the base TearDown, whose deferred pass then destroys the root while the
  // fixture's log string still exists.
  guiTerminateObject(gnt_ptnRoot);
  GuiCoreTest::TearDown();
}

CTestNode *GuiNodeTest::Child(const char *strName, const Box2l &box, CGuiNode *pgnParent) {
  CTestNode *ptn = NewLoggingNode(strName, &gnt_strLog, pgnParent != nullptr ? pgnParent : gnt_ptnRoot);
  guiSetNodePlacementBox(ptn, box.x0, box.y0, box.x1, box.y1);
  return ptn;
}

// Covers the root's box of 200 by 100, with the scissor edges equal to the port's so that nothing
// more is cut off. Both sizes have to change together.
CDrawPort GuiNodeTest::RootPort(void) {
  CDrawPort dp;
  dp.dp_pixRight = dp.dp_pixScissorRight = 200;
  dp.dp_pixBottom = dp.dp_pixScissorBottom = 100;
  return dp;
}
