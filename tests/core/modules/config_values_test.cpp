// Configuration values outside their variable's range are refused with the
// file, line and variable named, never stored wrapped; a zero byte in a
// configuration file is an error, not the end of the file.

#include "core/modules/config.h"

#include <cmath>
#include <functional>
#include <string>

#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declare.h"
#include "core/modules/module.h"
#include "tests/core/files/files_test_util.h"
#include "tests/support/console_capture.h"

#include <gtest/gtest.h>

namespace {
// These globals are the storage that the configuration code writes into and the tests read back.
// They outlive each test, so a value left behind by one case would be taken for the result of the
// next unless it is reset.
UBYTE cvt_ub = 0;
INDEX cvt_i = 0;
BOOL cvt_b = 0;
ULONG cvt_ul = 0;
SQUAD cvt_sq = 0;
UQUAD cvt_uq = 0;
FLOAT cvt_f = 0;
DOUBLE cvt_d = 0;
}  // namespace

// The block's names come from its line: in a namespace of their own they
// cannot meet a block that another file of the same compile unit opens on
// the same line.
namespace ConfigValuesDeclarations {
// clang-format off
MD_DECLARATIONS(CfgValues) {
  // The names registered here are the ones the test strings assign to, such as "cvt_ub = 255;". A
  // global renamed here has to be renamed in those strings as well, where the compiler can't
  // notice a mismatch.
  MD_VARIABLE(UBYTE, cvt_ub, 0) MD_VARIABLE(INDEX, cvt_i, 0) MD_VARIABLE(BOOL, cvt_b, 0)
  MD_VARIABLE(ULONG, cvt_ul, 0) MD_VARIABLE(SQUAD, cvt_sq, 0) MD_VARIABLE(UQUAD, cvt_uq, 0)
  MD_VARIABLE(FLOAT, cvt_f, 0) MD_VARIABLE(DOUBLE, cvt_d, 0)
}
// clang-format on
}  // namespace ConfigValuesDeclarations

namespace {
// Marks a variable that nothing was stored into. 7 converts exactly to all eight types and back,
// and no accepted case expects it, so it can't be mistaken for a stored value. It relies on BOOL
// being an integer type: a true bool would turn 7 into 1 and break the refused cvt_b case.
constexpr long double SENTINEL = 7;

void ResetVariables(void) {
  cvt_ub = UBYTE(SENTINEL);
  cvt_i = INDEX(SENTINEL);
  cvt_b = BOOL(SENTINEL);
  cvt_ul = ULONG(SENTINEL);
  cvt_sq = SQUAD(SENTINEL);
  cvt_uq = UQUAD(SENTINEL);
  cvt_f = FLOAT(SENTINEL);
  cvt_d = DOUBLE(SENTINEL);
}

class ConfigValues : public ::testing::Test {
protected:
  CRootedTree cv_tt;
  // The module has to exist before its declarations are processed, and registration is closed
  // after them. The reset comes last because applying pending assignments may itself write to the
  // variables.
  void SetUp() override {
    mdRegisterBuiltInTypes();
    modCreateModule("CfgValues");
    mdProcessModuleDeclarations("CfgValues");
    modEndRegistration();
    cfgApplyPendingAssignments();
    ResetVariables();
  }
  void TearDown() override { ResetVariables(); }
};
}  // namespace

TEST_F(ConfigValues, ValuesOutsideTheRangeAreRefusedWithFileLineAndName) {
  // Each getter widens its variable to long double so that one comparison serves all the types.
  // The 64-bit limits need a 64-bit mantissa for this: 18446744073709551615 held in a plain double
  // would round up to 18446744073709551616.
  struct Case {
    const char *c_strName;
    const char *c_strValue;
    std::function<long double()> c_pfGet;
    long double c_ldExpected;  // SENTINEL: refused
  };
  const auto UB = [] { return (long double)cvt_ub; };
  const auto I = [] { return (long double)cvt_i; };
  const auto B = [] { return (long double)cvt_b; };
  const auto UL = [] { return (long double)cvt_ul; };
  const auto SQ = [] { return (long double)cvt_sq; };
  const auto UQ = [] { return (long double)cvt_uq; };
  const auto F = [] { return (long double)cvt_f; };
  const auto D = [] { return (long double)cvt_d; };
  // clang-format off
  const Case aCases[] = {
      {"cvt_ub", "255", UB, 255},                      {"cvt_ub", "256", UB, SENTINEL},
      {"cvt_ub", "-1", UB, SENTINEL},                  {"cvt_ub", "1e30", UB, SENTINEL},
      {"cvt_i", "2147483647", I, 2147483647},          {"cvt_i", "-2147483648", I, -2147483648.0L},
      {"cvt_i", "2147483648", I, SENTINEL},            {"cvt_i", "4294967295", I, SENTINEL},
      {"cvt_i", "1e30", I, SENTINEL},                  {"cvt_i", "-2.9", I, -2},
      {"cvt_b", "4294967296", B, SENTINEL},            {"cvt_b", "1", B, 1},
      {"cvt_ul", "0xFFFFFFFF", UL, 4294967295.0L},     {"cvt_ul", "4294967296", UL, SENTINEL},
      {"cvt_sq", "9223372036854775807", SQ, 9223372036854775807.0L},
      {"cvt_sq", "-9223372036854775808", SQ, -9223372036854775808.0L},
      {"cvt_sq", "9223372036854775808", SQ, SENTINEL},
      {"cvt_uq", "18446744073709551615", UQ, 18446744073709551615.0L},
      {"cvt_uq", "18446744073709551616", UQ, SENTINEL},
      {"cvt_f", "1e30", F, (long double)1e30f},       {"cvt_f", "-1e300", F, SENTINEL},
      {"cvt_f", "1e39", F, SENTINEL},                  {"cvt_f", "3", F, 3},
      {"cvt_d", "-1e300", D, (long double)-1e300},                 {"cvt_d", "1e400", D, SENTINEL},
  };
  // clang-format on
  for (const Case &c : aCases) {
    const std::string strStatement = std::string(c.c_strName) + " = " + c.c_strValue + ";";
    cv_tt.WriteFile("v.cfg", "[Global]\n\n" + strStatement + "\n");
    // Made anew for each case, so the counts below cover only the messages of this one file.
    CConsoleCapture cc;
    cfgExecuteConfigFile("v.cfg");
    // The expected value also picks the branch, so a case that really stores 7 can't be written in
    // this table.
    if (c.c_ldExpected == SENTINEL) {
      EXPECT_EQ(c.c_pfGet(), SENTINEL) << strStatement;
      const std::string strError =
          std::string("v.cfg(3): Value out of range of console variable '") + c.c_strName + "'.";
      EXPECT_EQ(cc.Count(CMT_ERROR, strError.c_str()), 1u) << strStatement << "\n" << cc.Text();
    } else {
      EXPECT_EQ(c.c_pfGet(), c.c_ldExpected) << strStatement;
      EXPECT_EQ(cc.Count(CMT_ERROR, ""), 0u) << strStatement << "\n" << cc.Text();
    }
    // Without this the next refusal would be compared with the last accepted value: after "255" is
    // stored in cvt_ub, the refused "256" would find 255 there and not 7.
    ResetVariables();
  }
}

TEST_F(ConfigValues, ZeroByteIsAnErrorNamingItsLine) {
  using namespace std::string_literals;
  const std::string astrFiles[] = {
      "[Global]\ncvt_i = 1;\n\0cvt_i = 2;\n"s,
      "[Global]\ncvt_i = 1; // note\n\0\n"s,
      "[Global]\n\ncvt_i = \"a\0b\";\n"s,
  };
  const char *const astrLines[] = {"(3) : error : NUL character", "(3) : error : NUL character",
                                   "(3) : error : NUL character"};
  // Compared as a difference, since assignments from elsewhere in the process may already be
  // waiting.
  const INDEX ctPending = cfgGetPendingCount();
  for (size_t i = 0; i < std::size(astrFiles); i++) {
    cv_tt.WriteFile("n.cfg", astrFiles[i]);
    CConsoleCapture cc;
    cfgExecuteConfigFile("n.cfg");
    EXPECT_EQ(cvt_i, INDEX(SENTINEL)) << i;
    EXPECT_EQ(cc.Count(CMT_ERROR, astrLines[i]), 1u) << i << "\n" << cc.Text();
    EXPECT_EQ(cfgGetPendingCount(), ctPending);
  }
}
