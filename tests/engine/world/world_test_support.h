#pragma once
// What the world tests share: aspect, entity and properties classes of their
// own, declared through the declaration mechanism, an entity class tying the
// two together, and a fixture with a current world.

#include <gtest/gtest.h>

#include <string>

#include "core/containers/dynamic_container.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/type_variable.h"
#include "engine/world/aspect.h"
#include "engine/world/entity.h"
#include "engine/world/entity_class.h"
#include "engine/world/entity_properties.h"
#include "engine/world/world.h"
#include "tests/support/console_capture.h"

class CTestAspect : public CAspect {
public:
  MD_DECLARE_TYPE()
  INDEX ta_iTag = 0;
  INDEX ta_ctActivated = 0;  // not declared
  INDEX ta_ctPropagated = 0;

  void Activate(void) override {
    ta_ctActivated++;
    CAspect::Activate();
  }
  void PropagatePlacement(const QuatVect &qvPrevious, const QuatVect &qvNew) override {
    ta_ctPropagated++;
    CAspect::PropagatePlacement(qvPrevious, qvNew);
  }
};

class CTestEntity : public CEntity {
public:
  MD_DECLARE_TYPE()
  CDynamicContainer<CTestAspect> ten_casAspects;  // owned
  CEntityProperties *ten_pepAttached = nullptr;   // not declared from here on
  INDEX ten_ctInitialized = 0;
  ULONG ten_ulIDSet = 0xDEAD;

  ~CTestEntity() override;
  void AttachProperties(CEntityProperties *pep) override { ten_pepAttached = pep; }
  void InitializeFromProperties(CEntityProperties *) override { ten_ctInitialized++; }
  void OnSetEntityID(ULONG ulID) override { ten_ulIDSet = ulID; }
  void OnDelete(void) override;
};

class CTestProperties : public CEntityProperties {
public:
  MD_DECLARE_TYPE()
  CEntityProperties *tp_pepTarget = nullptr;  // a reference to another record
  ULONG tp_ulFinalizedMask = 0;               // not declared
  void Finalize(ULONG ulMask) override { tp_ulFinalizedMask = ulMask; }
};

// A resource that refers to another one.
class CTestWorldResource : public CResource {
public:
  MD_DECLARE_TYPE()
  Ptr<CResource> twr_presOther;
};

// Registers the built-in, core, engine and test types once per process, with
// the entity class of the test classes.
void RegisterWorldTestTypes(void);
CEntityClass *TestEntityClass(void);

// What the last deleted test entity saw while it was deleted.
struct EntityDeletionSeen {
  CWorld *eds_pwoCurrent = nullptr;
  void *eds_pvStateManager = nullptr;
  INDEX ct = 0;
};
extern EntityDeletionSeen g_edsSeen;

inline CWorld *NewWorld(void) { return new (mdGetType<CWorld>()) CWorld; }

// The last lines the current world test logged (at most ctLines), oldest
// first, each with its line feed, as one text: lines of earlier tests are not
// among them.
std::string RecentWorldLog(INDEX ctLines = 20);
INDEX CountLogged(const std::string &strPart, INDEX ctLines = 20);

// A fresh world, current for the test, and the lines the test logs.
class WorldFixture : public ::testing::Test {
protected:
  CConsoleCapture wf_cc;
  Ptr<CWorld> wf_pwo;
  void SetUp() override;
  void TearDown() override;
  // A record of the test class made through its entity class.
  CTestProperties *NewRecord(const char *strName = "");
};
