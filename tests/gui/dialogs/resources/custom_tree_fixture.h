#pragma once
// The started GUI with the root folder in the test's own temporary tree, and
// the custom-tree list empty and unread at the start and the end of a test.

#include <string>

#include "core/files/virtual_paths.h"
#include "gui/dialogs/resources/custom_trees.h"
#include "tests/gui/augments/augment_fixture.h"

class CustomTreeFixture : public AugmentFixture {
protected:
  void SetUp(void) override {
    AugmentFixture::SetUp();
    ctf_strOldRoot = filGetRootDirectory().Text();
    filSetRootDirectory(af_tt.Root().c_str());
    guiReleaseCustomTrees();
  }
  void TearDown(void) override {
    guiReleaseCustomTrees();
    filSetRootDirectory(ctf_strOldRoot.c_str());
    AugmentFixture::TearDown();
  }
  // A tree's file, relative to the root folder.
  static std::string TreeFile(const std::string &strName) {
    return std::string(GUI_CUSTOM_TREES_FOLDER) + strName + ".ctr";
  }

  std::string ctf_strOldRoot;
};
