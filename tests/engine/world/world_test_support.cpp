/*
 * Supplies the types, entity class and fixture that world tests run on. RegisterWorldTestTypes
 * declares the test types and binds one entity class to the test entity and properties types; the
 * fixture calls it before making a world and setting that world current. The fixture also
 * publishes its console capture through a file-level pointer, which the log helpers read, so they
 * find lines only between SetUp and TearDown.
 */
#include "tests/engine/world/world_test_support.h"

#include "core/meta/types/builtin_types.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_linking.h"
#include "core/resources/resource_file.h"
#include "engine/world/state_manager.h"

EntityDeletionSeen g_edsSeen;

CTestEntity::~CTestEntity() {
  // The entity owns its aspects, so they go with it. An empty container gives a start index of -1
  // and the loop does not run.
  for (INDEX i = ten_casAspects.Count() - 1; i >= 0; i--) memDeleteObject(ten_casAspects[i]);
}

void CTestEntity::OnDelete(void) {
  // The globals are copied while deletion is under way, so a test can check afterwards what was
  // current at that moment. The count keeps growing, as nothing here resets it.
  g_edsSeen.eds_pwoCurrent = wldGetCurrentWorld();
  g_edsSeen.eds_pvStateManager = stmGetCurrentStateManager();
  g_edsSeen.ct++;
}

MD_DECLARATIONS(WorldTest) {
  MD_CLASS(CTestAspect, CAspect, 1)
    MD_MEMBER(INDEX, ta_iTag, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CTestEntity, CEntity, 1)
    MD_MEMBER(CDynamicContainer<CTestAspect>, ten_casAspects, 1, SMF_OWNED)
  MD_END_CLASS()
  MD_CLASS(CTestProperties, CEntityProperties, 1)
    MD_HINT("Thumbnail", "Images/Test.tga")
    MD_MEMBER(CEntityProperties *, tp_pepTarget, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CTestWorldResource, CResource, 1)
    MD_MEMBER(Ptr<CResource>, twr_presOther, 1, 0)
  MD_END_CLASS()
}

namespace {
CEntityClass *_pecTest = nullptr;
}

void RegisterWorldTestTypes(void) {
  // The class pointer doubles as the done flag, so later fixtures reuse the types and the class.
  if (_pecTest != nullptr) return;
  mdRegisterBuiltInTypes();
  mdProcessModuleDeclarations("Core");
  mdProcessModuleDeclarations("Engine");
  // The test types derive from engine types, so their module comes after those, and types are
  // looked up only once the update below has run.
  mdProcessModuleDeclarations("WorldTest");
  mdUpdateDataTypes();
  _pecTest = new (mdGetType<CEntityClass>()) CEntityClass;
  // As script classes are, the class is held by a file, so that worlds
  // refer to it rather than carry a copy.
  CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
  prf->SetFileName("Temp/WorldTestClasses.scm");
  prf->AddResource(_pecTest, -1);
  _pecTest->ec_pdtEntityType = mdGetType<CTestEntity>();
  _pecTest->ec_pdtPropertiesType = mdGetType<CTestProperties>();
  // The script classes hold the counted references that keep the class.
  static_cast<CDataType_Struct *>(mdGetType<CTestEntity>())->dts_presEntityClass = _pecTest;
  static_cast<CDataType_Struct *>(mdGetType<CTestProperties>())->dts_presEntityClass = _pecTest;
}

CEntityClass *TestEntityClass(void) { return _pecTest; }

namespace {
// The capture of the world test that runs, while one does.
const CConsoleCapture *wts_pccRunning = nullptr;
}  // namespace

std::string RecentWorldLog(INDEX ctLines) {
  std::string strLog;
  if (wts_pccRunning == nullptr) return strLog;
  const std::vector<CapturedLine> &acl = wts_pccRunning->Lines();
  // With 50 lines and ctLines 20 the copy starts at index 30. With 5 lines it starts at 0, where
  // the unsigned subtraction would wrap around.
  const size_t iFrom = acl.size() > size_t(ctLines) ? acl.size() - size_t(ctLines) : 0;
  for (size_t i = iFrom; i < acl.size(); i++) strLog += acl[i].cl_str + "\n";
  return strLog;
}

INDEX CountLogged(const std::string &strPart, INDEX ctLines) {
  const std::string strLog = RecentWorldLog(ctLines);
  INDEX ct = 0;
  // The search resumes one character after each hit, so overlapping matches count: "aa" is found
  // twice in "aaa".
  for (size_t i = strLog.find(strPart); i != std::string::npos; i = strLog.find(strPart, i + 1)) ct++;
  return ct;
}

void WorldFixture::SetUp() {
  wts_pccRunning = &wf_cc;
  RegisterWorldTestTypes();
  wf_pwo = NewWorld();
  wldSetCurrentWorld(wf_pwo);
}

void WorldFixture::TearDown() {
  // The world stops being current before the fixture drops its reference to it.
  wldSetCurrentWorld(nullptr);
  wf_pwo.Reset();
  EXPECT_EQ(stmGetCurrentStateManager(), nullptr);
  // The capture is a member of the fixture, so the pointer must not outlast it.
  wts_pccRunning = nullptr;
}

CTestProperties *WorldFixture::NewRecord(const char *strName) {
  CTestProperties *pep = static_cast<CTestProperties *>(TestEntityClass()->CreateProperties());
  pep->ep_strName = strName;
  return pep;
}
