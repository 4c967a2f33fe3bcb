#pragma once
// What the macro tests share: the registration of the core's, the engine's
// and the tests' own types, programs on the engine heap, a parse installed
// on a text, and listings of sources and trees.

#include <gtest/gtest.h>

#include <string>

#include "core/lexer/lexer.h"
#include "core/meta/types/type_variable.h"
#include "core/meta/types/data_type.h"
#include "engine/macro/macro_context.h"
#include "engine/macro/macro_parser.h"
#include "engine/macro/macro_program.h"

// Registers the built-in, "Core", "Engine" and test types once per process.
void RegisterMacroTestTypes(void);

// A new program on the engine heap, held by the pointer.
Ptr<CMacroProgram> NewProgram(void);

// The markers of a source as "Class line,column-line,column" entries
// separated by "; ", the class without its "C" and "SourceMarker".
std::string MarkerListing(const CMacroSource &msrc);

// The program's lines: "F(name)" for a function with "{n}" for a block of n
// statements or "E(text)" for an error block, "C" comment, "N" blank, "X"
// error line; separated by " ".
std::string LineListing(CMacroProgram &mp);

// The message of the parse error record.
std::string ErrorMessage(INDEX iError);

class MacroTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterMacroTestTypes(); }
  // The parse state and the current program belong to no test.
  void TearDown() override;
};

// Installs a lexer on the text and the program as the current source
// program, and reads the first token; both are removed on destruction.
class CTextParse {
public:
  CLexer tp_lx;
  CTextParse(const char *strText, CMacroProgram *pmp);
  ~CTextParse(void);
  CTextParse(const CTextParse &) = delete;
  CTextParse &operator=(const CTextParse &) = delete;
};
