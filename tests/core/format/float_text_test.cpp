/*
 * Checks the text a floating-point argument turns into, with and without a format specification.
 * Each row of a table goes through FormatFloat, which runs the formatter on a lone placeholder and
 * gathers its characters in a string. The helper also demands that formatting reports success, so
 * the cases themselves compare only the text.
 */
#include "core/format/formatter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace {

void AppendChar(char ch, void *pv) { static_cast<std::string *>(pv)->push_back(ch); }

std::string FormatFloat(DOUBLE d, const char *strSpec) {
  std::string str;
  const auto faa = fmtMakeArgs(strFmt(d, strSpec));
  EXPECT_TRUE(strFormatWithCallback(AppendChar, &str, "%1", faa.List()));
  return str;
}

FLOAT FloatFromBits(ULONG ul) {
  FLOAT f;
  // Copying the bytes keeps the bit pattern, where a numeric conversion would turn 0x7FC00001 into
  // a large ordinary number instead of a NaN.
  memcpy(&f, &ul, sizeof(f));
  return f;
}

struct FloatCase {
  DOUBLE d;
  const char *strSpec;
  const char *strExpected;
};

// Without a specification, exponent form takes over somewhere between 12345 and 100000, and
// between 0.0001 and 1e-5. Digits are those of single precision, hence 0.33333334 for a third.
// Exact halves round upwards, so 2.5 gives 3 but -2.5 gives -2. Zero padding drops a requested
// plus sign, and infinities are padded with blanks even when zeros are asked for.
const FloatCase _afcCases[] = {
    {0.0, "", "0"},
    {0.0, ".2", "0.00"},
    {0.0, "e", "0.e+000"},
    {-0.0, "", "0"},
    {1.0, "", "1"},
    {-1.0, "", "-1"},
    {0.5, "", "0.5"},
    {123.45, "", "123.45"},
    {12345.0, "", "12345"},
    {123456.0, "", "1.23456E+005"},
    {100000.0, "", "1.00000E+005"},
    {1e10, "", "1.E+010"},
    {1e-5, "", "1.E-005"},
    {0.0001, "", "0.0001"},
    {0.001, "e", "1.0000001e-003"},
    {1.0 / 3.0, "", "0.33333334"},
    {3.14159, ".2f", "3.14"},
    {9.999, ".2f", "10.00"},
    {99.99, ".0", "100"},
    {2.5, ".0", "3"},
    {-2.5, ".0", "-2"},
    {1.25, ".1", "1.3"},
    {-1.25, ".1", "-1.2"},
    {1e10, "f", "10000000000"},
    {1e10, ".3f", "10000000000.000"},
    {0.05, ".0", "0"},
    {0.5, ".0", "1"},
    {0.05, ".1", "0.1"},
    {0.05, ".3", "0.050"},
    {0.25, ".0e", "3e-001"},
    {9.96, ".1e", "1.0e+001"},
    {123.0, "", "123"},
    {123.0, ".2", "123.00"},
    {123.0, "e", "1.23e+002"},
    {123.0, ".3e", "1.230e+002"},
    {123.0, ".3E", "1.230E+002"},
    {5.5, "8.2", "    5.50"},
    {-5.5, "08.2", "-0005.50"},
    {5.5, "-+8.2", "+5.50   "},
    {5.5, "+8.2", "   +5.50"},
    {5.5, "+08.2", "00005.50"},
    {5.5, "- 6.1", " 5.5  "},
    {5.5, " 6.1", "   5.5"},
    {std::numeric_limits<DOUBLE>::infinity(), "", "+1.#INF"},
    {-std::numeric_limits<DOUBLE>::infinity(), "", "-1.#INF"},
    {std::numeric_limits<DOUBLE>::infinity(), "9", "  +1.#INF"},
    {std::numeric_limits<DOUBLE>::infinity(), "-09", "+1.#INF  "},
    {DOUBLE(FloatFromBits(0x7FC00001u)), "6", "  #NAN"},
    {DOUBLE(FloatFromBits(0xFFC00000u)), "", "-1.#IND"},
    {DOUBLE(FloatFromBits(0x7FC00000u)), "+", "1.#QNAN"},
    {DOUBLE(FloatFromBits(0x00000001u)), "", "0"},
    {DOUBLE(FloatFromBits(0x80400000u)), "", "0"},
    {3.4e38, "f", "340000000000000000000000000000000000000"},
    {1.2e-38, "f", "0.000000000000000000000000000000000000012000001"},
};

}  // namespace

TEST(FormatFloat, Cases) {
  for (const FloatCase &fc : _afcCases) {
    EXPECT_EQ(FormatFloat(fc.d, fc.strSpec), fc.strExpected) << fc.d << " with \"" << fc.strSpec << "\"";
  }
}

TEST(FormatFloat, PrecisionBeyondTheWorkBufferWritesNothing) {
  // The text is empty, yet FormatFloat still expects success, so the return value does not tell a
  // caller about this case.
  EXPECT_EQ(FormatFloat(1.5, ".200f"), "");
  EXPECT_EQ(FormatFloat(1.5, ".80f"),
            "1.50000000000000000000000000000000000000000000000000000000000000000000000000000000");
}
