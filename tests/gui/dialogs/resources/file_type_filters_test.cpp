/*
 * Checks the masks that decide which files and resource types are hidden: splitting a ";" list,
 * matching file names and matching type names along with their base types. Both matching functions
 * answer TRUE for hidden, and an empty list means opposite things to them: without masks the file
 * is shown, without types the resource is hidden.
 */
#include "gui/dialogs/resources/file_type_filters.h"

#include "tests/gui/augments/augment_fixture.h"

#include <gtest/gtest.h>

namespace {
CStaticStackArray<CString> List(std::initializer_list<const char *> astr) {
  CStaticStackArray<CString> astrOut;
  for (const char *str : astr) astrOut.Push() = str;
  return astrOut;
}
}  // namespace

TEST(FileTypeFilterMasks, SplitTrimsEachPart) {
  const CStaticStackArray<CString> astr = guiSplitMaskList(" *.tga ;*.tex;  Read?e.txt ");
  ASSERT_EQ(astr.Count(), 3);
  EXPECT_STREQ(astr[0], "*.tga");
  EXPECT_STREQ(astr[1], "*.tex");
  EXPECT_STREQ(astr[2], "Read?e.txt");
}

TEST(FileTypeFilterMasks, FileNames) {
  const struct {
    const char *strName;
    std::initializer_list<const char *> astrMasks;
    BOOL bMaskedOut;
  } acase[] = {
      {"Makefile", {"*."}, FALSE},  // tested as "Makefile."
      {"Makefile", {"*.*"}, FALSE},
      {"Makefile", {"*.?*"}, TRUE},  // needs an extension
      {"Makefile", {"*.txt", "*.tex"}, TRUE},
      {"Wall.TEX", {"*.tga", "*.tex"}, FALSE},
      {"Wall.tex", {"*."}, TRUE},
      {"Wall.tex", {}, FALSE},  // no masks hide nothing
  };
  // One matching mask is enough to show a file, and case is ignored: "Wall.TEX" fails "*.tga" and
  // passes "*.tex".
  for (const auto &c : acase) {
    EXPECT_EQ(guiIsFileMaskedOut(c.strName, List(c.astrMasks)), c.bMaskedOut) << c.strName;
  }
}

TEST(FileTypeFilterMasks, ResourceTypes) {
  // The types are compared by way of their base types, so they must be registered first; an
  // unknown name counts as hidden, not as an error.
  AugmentRegisterTestMetadata();
  const struct {
    const char *strType;
    std::initializer_list<const char *> astrTypes;
    BOOL bMaskedOut;
  } acase[] = {
      {"CWorkPanelPreferences", {}, TRUE},  // no types hide everything
      {"CWorkPanelPreferences", {"*"}, FALSE},
      {"CWorkPanelPreferences", {"CCustomData", "CBasePreferences"}, FALSE},  // a base shows derived types
      {"CWorkPanelPreferences", {"CCustomData"}, TRUE},
      {"CBasePreferences", {"CWorkPanelPreferences"}, TRUE},  // not the other way round
      {"NoSuchType", {"CBasePreferences"}, TRUE},
  };
  for (const auto &c : acase) {
    EXPECT_EQ(guiIsResourceTypeMaskedOut(c.strType, List(c.astrTypes)), c.bMaskedOut) << c.strType;
  }
}
