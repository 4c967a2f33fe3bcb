// A module whose code lives in a library of its own. Its start-up registers
// the module "TestMod", whose two services belong to the application group
// at levels 0 and 11 and whose one type is the enumeration ETestModState,
// and puts the beacon into its file; its clean-up counts.

#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "core/modules/config.h"
#include "core/modules/dynamic_module.h"
#include "core/modules/module.h"
#include "core/modules/module_loader.h"
#include "core/modules/service.h"

extern "C" {
INDEX tmod_ctCleanups = 0;
}

enum ETestModState {
  TMS_IDLE = 0,
  TMS_BUSY = 1,
};

// clang-format off
MD_DECLARATIONS(TestMod) {
  MD_ENUM(ETestModState, 0)
    MD_VALUE(TMS_IDLE, "Idle")
    MD_VALUE(TMS_BUSY, "Busy")
  MD_END_ENUM()
}  // clang-format on

SVC_SERVICE(TestMod, tmod_svcEarly, "TestModEarly", "Application", 0, 100, SST_AUTOMATIC, nullptr, nullptr)
    SVC_SERVICE(TestMod, tmod_svcLate, "TestModLate", "Application", 11, 100, SST_AUTOMATIC, nullptr, nullptr)

        extern "C" void TestMod_Startup_t(CDynamicModuleFile *pdmf) {
  modCreateModule("TestMod");
  mdProcessModuleDeclarations("TestMod");
  modEndRegistration();
  cfgApplyPendingAssignments();
  pdmf->AddNamedResource(MOD_BEACON_ID, MOD_BEACON_NAME, modCreateModuleBeacon());
}

extern "C" void TestMod_Cleanup(CDynamicModuleFile *) { tmod_ctCleanups++; }
