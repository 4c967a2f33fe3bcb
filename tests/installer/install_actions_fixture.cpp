/*
 * Gives the install action tests an installer instance and record, with folders inside the test's
 * own tree, and drops the instance after the test.
 */
#include "tests/installer/install_actions_fixture.h"
#include "tests/installer/installer_fixture.h"

#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/type_linking.h"
#include "core/translation/translation.h"
#include "engine/core/engine_metadata.h"

#include <cstdlib>

void InstallActionsFixture::SetUpTestSuite() { InstallerRegisterMetadata(); }

void InstallActionsFixture::SetUp() {
  setenv("QUORVEL_REGISTRY_DIR", iaf_tree.Path("registry").c_str(), 1);
  iaf_pins.emplace();
  // Record() dereferences this pointer, so it has to be set before a test asks for the record.
  iaf_pins->ins_pidData = New<CInstallationData>();
  iaf_pins->SetSetting("DestinationFolder", Dst().c_str());
  iaf_pins->SetSetting("Desktop", V("Desktop/").c_str());
  str_strCurrentLocale = "ENU";
}

void InstallActionsFixture::TearDown() {
  iaf_pins.reset();
  str_strCurrentLocale = "";
  unsetenv("QUORVEL_REGISTRY_DIR");
}
