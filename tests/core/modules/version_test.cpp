/*
 * Checks that a version text is parsed into a record and formatted back to the same characters.
 * Parsing and formatting are inverse for canonical texts, so one sample text drives the round
 * trip, the copy check and the comparison with the core's own version. Texts that break the layout
 * or the number ranges must end in one fixed exception message.
 */
#include "core/modules/version.h"

#include "core/errors/exception.h"

#include <gtest/gtest.h>

namespace {
// Minor is padded to three digits and build to two, so formatting has to restore zeros that the
// parsed numbers lose: 70 becomes "070" and 0 becomes "00".
constexpr const char *CORE_TEXT = "$Version: Quorvel Yoq 2; 2.070.00:65824; 2006-PATCH-2-070-inc$";
}

TEST(VersionRecord, NewRecordIsUnset) {
  // Unset numbers are -1 and not 0, because 0 is a legal build and revision.
  const CVersionRecord vr;
  EXPECT_STREQ(vr.vr_strName.Text(), "");
  EXPECT_EQ(vr.vr_slMajor, -1);
  EXPECT_EQ(vr.vr_slMinor, -1);
  EXPECT_EQ(vr.vr_slBuild, -1);
  EXPECT_EQ(vr.vr_slRevision, -1);
  EXPECT_STREQ(vr.vr_strLabel.Text(), "");
}

TEST(VersionRecord, ParsesAndFormatsCanonically) {
  const CVersionRecord vr = corParseVersionRecord(CORE_TEXT);
  EXPECT_STREQ(vr.vr_strName.Text(), "Quorvel Yoq 2");
  EXPECT_EQ(vr.vr_slMajor, 2);
  EXPECT_EQ(vr.vr_slMinor, 70);
  EXPECT_EQ(vr.vr_slBuild, 0);
  EXPECT_EQ(vr.vr_slRevision, 65824);
  EXPECT_STREQ(vr.vr_strLabel.Text(), "2006-PATCH-2-070-inc");
  EXPECT_STREQ(corFormatVersionRecord(vr).Text(), CORE_TEXT);

  const CVersionRecord vrCopy = vr;
  EXPECT_STREQ(corFormatVersionRecord(vrCopy).Text(), CORE_TEXT);
  // Ties the sample to the core's current version: when that changes, CORE_TEXT and the values
  // expected above must change with it.
  EXPECT_STREQ(corFormatVersionRecord(corGetCoreVersion()).Text(), CORE_TEXT);

  // The largest minor and build that fit their digits, with revision 0 accepted too. Build 100 is
  // refused below.
  const CVersionRecord vrLimits = corParseVersionRecord("$Version: X; 1.999.99:0; L$");
  EXPECT_EQ(vrLimits.vr_slMinor, 999);
  EXPECT_EQ(vrLimits.vr_slBuild, 99);
}

TEST(VersionRecord, RefusesMalformedTexts) {
  const char *const astrBad[] = {
      "$Version: Quorvel Yoq 2; 2.000.00:65824; 2006-PATCH-2-070-inc$",   // minor 0
      "$Version: Quorvel Yoq 2; 2.070.100:65824; 2006-PATCH-2-070-inc$",  // build 100
      "$Version: Quorvel Yoq 2;  2.070.00:65824; 2006-PATCH-2-070-inc$",  // two blanks
      "$Version: Quorvel Yoq 2; 2.070.00:65824;  2006-PATCH-2-070-inc$",
      "$Version: Quorvel Yoq 2; 2.70.00:65824; 2006-PATCH-2-070-inc$",   // minor not three digits
      "$Version: Quorvel Yoq 2; 0.070.00:65824; 2006-PATCH-2-070-inc$",  // major 0
      "$Version: Quorvel Yoq 2; 2.070.00:-1; 2006-PATCH-2-070-inc$",     // negative revision
      "$Version: Quorvel Yoq 2; 2.070.00; 2006-PATCH-2-070-inc$",        // revision missing
      "$Version: Quorvel Yoq 2; 2.070.00:65824; 2006-PATCH-2-070-inc",   // no closing "$"
      "$version: Quorvel Yoq 2; 2.070.00:65824; 2006-PATCH-2-070-inc$",  // case of the head
      "$Version:; 2.070.00:65824; x$",                                   // ";" first
      "$Version: Quorvel Yoq 2 2.070.00:65824 2006$",                    // no ";"
      "$Version:$",
      "$",
      "",
  };
  for (const char *str : astrBad) {
    try {
      corParseVersionRecord(str);
      // A non-fatal failure lets the loop go on, so one run reports each text that was wrongly
      // accepted.
      ADD_FAILURE() << "accepted: " << str;
    } catch (const QuorvelEngine::CException &ex) {
      EXPECT_STREQ(ex.GetMessage(), "Version format error.") << str;
    }
  }
}
