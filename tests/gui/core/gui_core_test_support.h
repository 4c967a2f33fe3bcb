#pragma once
// Shared by the GUI core tests: the GUI module's metadata, a counter of code
// guard reports, test object pairs and a fixture that leaves the GUI's global
// state as it found it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/types.h"
#include "gui/core/gui_augment.h"
#include "gui/core/gui_node.h"
#include "gui/core/gui_object.h"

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
  std::string to_strLog;            // "H:<message> P T D " as handlers run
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
class CTestNode : public CGuiNode {
public:
  MD_DECLARE_TYPE()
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
template <class C, class I>
C *NewTestPair(const char *strIdentifier) {
  C *pgo = new (mdGetType<C>()) C;
  I *pgoi = new (mdGetType<I>()) I;
  pgoi->goi_id = IDENT::FromText(strIdentifier);
  guiLinkObject(pgo, pgoi);
  return pgo;
}
CTestObject *NewTestObject(void);
CTestNode *NewTestNode(void);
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
