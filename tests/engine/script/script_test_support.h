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
#include "tests/support/log_mark.h"
#include "tests/engine/script/slot_size.h"
#include "tests/support/script_writer.h"

using namespace ScriptWriter;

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
