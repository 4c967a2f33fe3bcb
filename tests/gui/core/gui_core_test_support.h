#pragma once
// Shared by the GUI core tests: the GUI module's metadata, a counter of code
// guard reports, test object pairs and a fixture that leaves the GUI's global
// state as it found it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/types.h"
#include "gui/core/nodes/gui_augment.h"
#include "gui/core/nodes/gui_node.h"
#include "gui/core/nodes/gui_object.h"
#include "platform/gfx/draw_port.h"

// Registers the metadata of the core, the engine and the GUI module once, as
// the engine start-up registers its modules.
void GuiRegisterTestMetadata(void);

// Counts the code guard's reports (its console line) while it exists. The
// guard reports once per place in the code, so a test counts only places
// that no earlier test of the program reached.
class CGuardCounter {
public:
  CGuardCounter(void);
  ~CGuardCounter(void);
  CGuardCounter(const CGuardCounter &) = delete;
  CGuardCounter &operator=(const CGuardCounter &) = delete;
  INDEX Count(void) const { return gc_ctReports; }

private:
  static void OnLine(void *pvCounter);
  INDEX gc_ctReports = 0;
  BOOL gc_bHandlersWereOn = FALSE;
};

// Test pairs: a plain object, a node, an augment for any object and a node
// augment. Each records what reached it.
class ITestObject : public IGuiObject {
public:
  MD_DECLARE_TYPE()
};
class CTestObject : public CGuiObject {
public:
  MD_DECLARE_TYPE()
  std::string to_strLog;  // "H:<message> P T D " as handlers run
  BOOL to_bHandleResult = FALSE;
  // Where the destructor appends the object's address, when set.
  static std::vector<const void *> *to_papvDeleted;
  ~CTestObject(void) override;
  BOOL HandleMessage(IDENT idMessage) override;
  BOOL OnPreTerminate(void) override;
  BOOL OnTerminate(void) override;
  BOOL OnDestroyed(void) override;
};

class ITestNode : public IGuiNode {
public:
  MD_DECLARE_TYPE()
};
// A node whose answers the test sets and that logs "<name>:<what> " for the
// calls that reach it, when it has a log.
class CTestNode : public CGuiNode {
public:
  MD_DECLARE_TYPE()
  std::string tn_strName;
  std::string *tn_pstrLog = nullptr;
  Vector2l tn_vDesired = {-1, -1};
  BOOL tn_bNonClient = FALSE;
  BOOL tn_bRefuseClose = FALSE;
  BOOL tn_bHandleInvalidate = FALSE;
  BOOL tn_bLogMessages = FALSE;  // every message that reaches HandleMessage
  SLONG tn_slPriority = 100000;
  Box2l tn_boxLastClientPort = {0, 0, 0, 0};  // the client port of the last paint

  void Log(const std::string &str);
  BOOL HandleMessage(IDENT idMessage) override;
  void GetDesiredSize(Vector2l &vOut) override;
  BOOL IsNonClient(void) override;
  SLONG GetPriority(void) override;
  BOOL OnClose(void) override;
  BOOL OnIdle(void) override;
  BOOL OnUpdate(void) override;
  BOOL OnResized(void) override;
  BOOL PaintContent(CDrawPort *pdpClient) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
};

class ITestAugment : public IGuiObjectAugment {
public:
  MD_DECLARE_TYPE()
};
class CTestAugment : public CGuiObjectAugment {
public:
  MD_DECLARE_TYPE()
  std::string *ta_pstrLog = nullptr;  // "<name>:T " when terminated
  CTestAugment(void);
  BOOL OnTerminate(void) override;
};

// An augment whose class forgets the base's pre-termination, so it never
// leaves its host by itself.
class CStubbornAugment : public CTestAugment {
public:
  MD_DECLARE_TYPE()
  BOOL OnPreTerminate(void) override { return FALSE; }
};

class ITestNodeAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
};
class CTestNodeAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  INDEX tna_ctAttached = 0;
  INDEX tna_ctDetached = 0;
  CTestNodeAugment(void);
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  void OnDetachedFromNode(CGuiNode *pgn) override;
};

// A linked pair on the engine heap, as creation by identifier makes it.
template <class C, class I> C *NewTestPair(const char *strIdentifier) {
  C *pgo = new (mdGetType<C>()) C;
  I *pgoi = new (mdGetType<I>()) I;
  pgoi->goi_id = IDENT::FromText(strIdentifier);
  guiLinkObject(pgo, pgoi);
  return pgo;
}
CTestObject *NewTestObject(void);
CTestNode *NewTestNode(void);
// A named node logging into the log, under the parent when one is given.
CTestNode *NewLoggingNode(const char *strName, std::string *pstrLog, CGuiNode *pgnParent = nullptr);
// Subscribes the node's log to the simple events named.
void LogEvents(CTestNode *ptn, std::initializer_list<const char *> astrEvents);
CTestAugment *NewTestAugment(const char *strIdentifier);
CTestNodeAugment *NewTestNodeAugment(void);

// Registers the metadata; after each test deletes what was terminated and
// empties the argument stack and the purge list.

class GuiCoreTest : public ::testing::Test {
protected:
  void SetUp(void) override;
  void TearDown(void) override;
  // Terminates and deletes at once.
  static void Destroy(CGuiObject *pgo);
};

// A root-like node of 200 x 100 made by the test, with a log, terminated
// after the test.
class GuiNodeTest : public GuiCoreTest {
protected:
  void SetUp(void) override;
  void TearDown(void) override;
  // A named child of the parent (the root when null) placed at the box.
  CTestNode *Child(const char *strName, const Box2l &box, CGuiNode *pgnParent = nullptr);
  // A port covering the root.
  static CDrawPort RootPort(void);

  std::string gnt_strLog;
  CTestNode *gnt_ptnRoot = nullptr;
};
