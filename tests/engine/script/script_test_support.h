#pragma once
// A module, a frame on the machine's stack and the console's error lines,
// shared by the script machine's tests.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/log/console.h"
#include "core/meta/script/script_stack.h"
#include "engine/script/script_module.h"
#include "engine/script/script_vm.h"
#include "tests/core/ident/log_lines.h"
#include "tests/engine/script/slot_size.h"
#include "tests/support/script_writer.h"

using namespace ScriptWriter;

// Ends the console's newest line when a print (a script's, which adds no
// line feed) left it open, so that what is logged next starts a line.
inline void EndOpenConsoleLine(void) {
  ULONG ulType = 0;
  CString strText;
  conGetHistoryLine(0, ulType, strText);
  if (ulType != 0 && strText.Length() > 0 && strText.Text()[strText.Length() - 1] != '\n') conLog("\n");
}

// The console lines printed since the mark was taken, oldest first. The mark
// is a line of its own in the console's history.
class CScriptLogMark {
public:
  CScriptLogMark(void) {
    static int ctMarks = 0;
    slm_strMark = "--- script log mark " + std::to_string(++ctMarks) + " ---";
    EndOpenConsoleLine();
    conLog("%1\n", slm_strMark.c_str());
  }
  std::vector<std::string> Lines(void) const {
    const std::vector<std::string> astr = LoggedLines();
    for (size_t i = astr.size(); i-- > 0;) {
      if (astr[i] == slm_strMark) return std::vector<std::string>(astr.begin() + long(i) + 1, astr.end());
    }
    return astr;
  }

private:
  std::string slm_strMark;
};

// A fresh module and an open frame whose locals start at FP; the machine's
// registers and flags are put back afterwards.
class ScriptMachineTest : public ::testing::Test {
protected:
  static constexpr SLONG FP = 256;
  CSavedMachine smt_sm;
  CScriptModule smt_scm;
  CWriter smt_w{smt_scm};
  std::string smt_strMarker;

  void SetUp(void) override {
    vmGetScriptVM();
    _vm_slFP = FP;
    _vm_slSP = FP + 256;
    memset(_vm_aubStack, 0, size_t(VM_STACK_SIZE));
    _vm_bHalted = FALSE;
    _vm_bQuietPrint = FALSE;
    static int iTest = 0;
    smt_strMarker = "--- script test " + std::to_string(++iTest) + " ---";
    conLog("%1\n", smt_strMarker.c_str());
  }
  void TearDown(void) override {
    memset(_vm_aubStack, 0, size_t(VM_STACK_SIZE));
    // The next test's lines start lines of their own.
    EndOpenConsoleLine();
  }

  // Runs from the position (the first instruction after OP_END by default).
  void Run(SLONG slPos = 4) { RunAt(smt_scm, slPos); }

  // A local at FP + offset.
  template <class T> T Local(SLONG slOffset) { return vmGetAt<T>(FP + slOffset); }
  template <class T> void SetLocal(SLONG slOffset, const T &t) { vmSetAt(FP + slOffset, t); }
  UBYTE *LocalAddress(SLONG slOffset) { return _vm_aubStack + FP + slOffset; }

  // Lines logged since the test began that contain the text.
  size_t NewLinesWith(const char *strPart) {
    const std::vector<std::string> astr = LoggedLines();
    size_t iFrom = 0;
    for (size_t i = 0; i < astr.size(); i++) {
      if (astr[i].find(smt_strMarker) != std::string::npos) iFrom = i + 1;
    }
    size_t ct = 0;
    for (size_t i = iFrom; i < astr.size(); i++) ct += astr[i].find(strPart) != std::string::npos;
    return ct;
  }
};
