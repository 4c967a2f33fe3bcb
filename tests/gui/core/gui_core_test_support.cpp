#include "tests/gui/core/gui_core_test_support.h"

#include <cstring>

#include "core/log/console.h"
#include "core/meta/builtin_types.h"
#include "core/meta/declaration_blocks.h"
#include "core/meta/declare.h"
#include "core/meta/type_linking.h"
#include "core/modules/module.h"
#include "engine/core/engine_metadata.h"
#include "gui/core/gui_args.h"
#include "gui/core/gui_events.h"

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
void RegisterModule(const char *strModule) {
  modCreateModule(strModule);
  mdProcessModuleDeclarations(strModule);
  modEndRegistration();
}
}  // namespace

void GuiRegisterTestMetadata(void) {
  static const bool bRegistered = [] {
    mdRegisterBuiltInTypes();
    mdRegisterCoreMetadata();
    mdRegisterEngineMetadata();
    RegisterModule("DovuvaDuz");
    RegisterModule("GuiCoreTest");
    mdUpdateDataTypes();
    return true;
  }();
  (void)bRegistered;
}

CGuardCounter::CGuardCounter(void) : gc_bHandlersWereOn(conAreLineHandlersEnabled()) {
  conAddLineHandler(&OnLine, this);
  conEnableLineHandlers();
}

CGuardCounter::~CGuardCounter(void) {
  conRemoveLineHandler(&OnLine, this);
  if (!gc_bHandlersWereOn) conDisableLineHandlers();
}

void CGuardCounter::OnLine(void *pvCounter) {
  ULONG ulType = 0;
  CString strLine;
  conGetHistoryLine(0, ulType, strLine);
  if (std::strstr(strLine.Text(), "Code guard was activated") != nullptr) {
    static_cast<CGuardCounter *>(pvCounter)->gc_ctReports++;
  }
}

std::vector<const void *> *CTestObject::to_papvDeleted = nullptr;

CTestObject::~CTestObject(void) {
  if (to_papvDeleted != nullptr) to_papvDeleted->push_back(this);
}

BOOL CTestObject::HandleMessage(IDENT idMessage) {
  to_strLog += std::string("H:") + idMessage.GetText() + " ";
  return to_bHandleResult;
}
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

void GuiCoreTest::Destroy(CGuiObject *pgo) {
  guiTerminateObject(pgo);
  guiRunDeferredDestruction();
}
