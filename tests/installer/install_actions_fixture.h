#pragma once
// A fixture for the install actions: the installer's types registered, an
// installer instance whose destination is a temporary folder, a registry
// store of the test's own, and a few helpers.

#include "installer/actions/copy_file_action.h"
#include "installer/actions/installation_data.h"
#include "installer/actions/shortcut_action.h"
#include "installer/installer_instance.h"
#include "tests/installer/installer_test_util.h"

#include "core/memory/memory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

class InstallActionsFixture : public ::testing::Test {
protected:
  CRootedTree iaf_tree;
  std::optional<CInstallerInstance> iaf_pins;

  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The virtual form of a path in the tree ("$" + native).
  std::string V(const std::string &strRelative) const { return "$" + iaf_tree.Path(strRelative); }
  // The destination folder "Game/" of the tree, virtual, ending "/".
  std::string Dst(void) const { return V("Game/"); }
  CInstallationData &Record(void) { return *iaf_pins->ins_pidData; }
  template <class T> T *New(void) { return new (mdGetType<T>()) T; }
};
