#pragma once
// Script source of the shape of large game scripts, for the compiler's tests
// and its benchmark alike.

#include <string>

// The function <prefix><i>(SLONG a, SLONG b), ten lines: a loop with
// arithmetic and a branch, then a call to <prefix><i - 1> (none in the first).
inline std::string GameShapedFunction(const std::string &strPrefix, int i) {
  const std::string strPrevious = i > 0 ? strPrefix + std::to_string(i - 1) + "(b, a - 1)" : "0";
  return "function SLONG " + strPrefix + std::to_string(i) +
         "(SLONG a, SLONG b) {\n"
         "  var SLONG s = 0;\n"
         "  for (var SLONG i = 0; i < a; i++) {\n"
         "    s = s + i * b - (i % 7);\n"
         "    if (s > 1000) { s = s - 1000; }\n"
         "  }\n"
         "  if (a <= 0) { return s; }\n"
         "  var SLONG t = " +
         strPrevious +
         ";\n"
         "  return s + t;\n"
         "}\n";
}
