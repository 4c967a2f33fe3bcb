#pragma once
// A started compiler and a module being compiled, for the compiler's tests;
// the compiler is stopped and the machine's registers come back afterwards.

#include <gtest/gtest.h>

#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/type_linking.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/compiler/script_compiler.h"
#include "engine/script/script_module.h"
#include "tests/support/script_writer.h"

class CompilerTest : public ::testing::Test {
protected:
  ScriptWriter::CSavedMachine ct_sm;
  CScriptModule ct_scm;

  void SetUp(void) override {
    mdRegisterBuiltInTypes();
    mdProcessModuleDeclarations("Core");
    mdUpdateDataTypes();
    vmInitStack();
    sccStartCompilerService();
    _vm_pscmCurrent = &ct_scm;
    _vm_slSP = 0;
    sccRefreshBasicTypes();
  }
  void TearDown(void) override {
    // A statement compiled outside a module leaves its line as the place of
    // the next error; a compile of a module ends with no place, and so does
    // every test.
    CCompilationState &cs = sccGetState();
    cs.cs_iSourceIndex = -1;
    cs.cs_iLine = -1;
    sccStopCompilerService();
  }

  CSymbolTable &Table(void) { return sccGetCompiler()->sc_stSymbols; }
  const CSymbol &Symbol(INDEX iSymbol) { return *Table().GetSymbol(iSymbol); }
};
