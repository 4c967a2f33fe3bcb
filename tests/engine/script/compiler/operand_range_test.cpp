// Operands with a 16-bit field: what does not fit is a compile error that
// names what was declared, never code that addresses another cell.

#include <new>

#include "tests/engine/script/compiler/module_test_support.h"

namespace {
class ScriptOperandRange : public ModuleTest {
protected:
  // Compiles the text into a new module in place of the test's.
  std::vector<std::string> CompileFresh(const std::string &strText) {
    scrRemoveCompiledFiles(&ct_scm);
    ct_scm.~CScriptModule();
    ::new (&ct_scm) CScriptModule();
    return Compile(strText);
  }
};

// A function assigning ctConstants different constants of the kind.
std::string ManyConstants(INDEX ctConstants, BOOL bIdentifiers) {
  std::string str = bIdentifiers ? "function void Main() {\n  var IDENT x;\n" : "function void Main() {\n  var CString x;\n";
  for (INDEX i = 0; i < ctConstants; i++) {
    const std::string strName = "k" + std::to_string(i);
    str += bIdentifiers ? "  x = ident(\"" + strName + "\");\n" : "  x = \"" + strName + "\";\n";
  }
  return str + "  conLog(x);\n}\n";
}

BOOL HasError(const std::vector<std::string> &astr, const char *strFirst, const char *strSecond) {
  for (const std::string &str : astr) {
    if (str.find(strFirst) != std::string::npos && str.find(strSecond) != std::string::npos) return TRUE;
  }
  return FALSE;
}

std::string Joined(const std::vector<std::string> &astr) {
  std::string str;
  for (const std::string &s : astr) str += s + "\n";
  return str;
}
}  // namespace

TEST_F(ScriptOperandRange, AMemberPastTheWordIsAnError) {
  const std::string strClass =
      "ver(1) class CRgBig {\n"
      "  var SLONG big[%N];\n"
      "  var SLONG after;\n"
      "  function void Touch() { after = 5; conLog(after); }\n"
      "};\n";
  const auto Sized = [&](INDEX ct) {
    std::string str = strClass;
    str.replace(str.find("%N"), 2, std::to_string(ct));
    return str;
  };
  // The last member that this reaches in 16 bits still compiles.
  EXPECT_EQ(CompileFresh(Sized(8000)), std::vector<std::string>{});
  const std::vector<std::string> astr = CompileFresh(Sized(9000));
  EXPECT_TRUE(HasError(astr, "Class too large", "member \"after\"")) << Joined(astr);
}

TEST_F(ScriptOperandRange, ConstantsPastTheWordAreAnError) {
  for (const BOOL bIdentifiers : {FALSE, TRUE}) {
    SCOPED_TRACE(bIdentifiers ? "identifiers" : "strings");
    // The module's own constants come first: a margin either side.
    EXPECT_EQ(CompileFresh(ManyConstants(0x7F00, bIdentifiers)), std::vector<std::string>{});
    EXPECT_EQ(RunFunction("Main"), bIdentifiers ? "ID:k32511" : "k32511");
    const std::vector<std::string> astr = CompileFresh(ManyConstants(0x8010, bIdentifiers));
    EXPECT_TRUE(HasError(astr, "Too many constants", "k3276")) << Joined(astr);
  }
}
