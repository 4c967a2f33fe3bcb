/*
 * Checks the script parser from source text to tree. Valid sources are parsed and their trees,
 * printed as text by the fixture, are compared with literals. Faulty ones are checked for the
 * error, for the number of log lines that carry it, and for what is kept once parsing resumes. Two
 * stress tests follow, one with very deep nesting and one with a valid source mutated a token at a
 * time. Throughout, the compiler's template and nesting depths must be back at zero when a parse
 * ends, however it ended.
 */
#include <random>
#include <string>
#include <vector>

#include "engine/script/compiler/script_tokens.h"
#include "tests/core/ident/log_lines.h"
#include "tests/engine/script/compiler/parser_test_support.h"

namespace {
using ScriptParser = ParserTest;
using ParseRecovery = ParserTest;

// Lines logged while the function runs that contain the text.
template <class Run> size_t ErrorsWith(const char *strPart, Run run) {
  // The log still holds lines of earlier runs, so each run writes a marker and counts only what
  // follows it. The counter is separate for each type of Run, and each lambda has its own type, so
  // different call sites can write the same marker.
  static INDEX _iRun = 0;
  const std::string strMarker = "--- parse " + std::to_string(++_iRun) + " ---";
  conLog("%1\n", strMarker.c_str());
  run();
  const std::vector<std::string> astr = LoggedLines();
  // Starts at the end: if the marker is not found, nothing is counted.
  size_t iFrom = astr.size();
  for (size_t i = 0; i < astr.size(); i++) {
    // The loop goes on after a match so that the last marker wins; an equal one from another call
    // site may stand earlier in the log.
    if (astr[i] == strMarker) iFrom = i + 1;
  }
  size_t ct = 0;
  // Adds 0 or 1 for a line, so a line that holds the text twice still counts once.
  for (size_t i = iFrom; i < astr.size(); i++) ct += astr[i].find(strPart) != std::string::npos;
  return ct;
}

// Leaves the function body open; whoever uses it has to append the closing brace.
const char *const _strFunctionOpen = "function void F(void) { ";
}  // namespace

// A block carries the first token after its "{": an empty one shows as "BLOCK:}" and "{ return a;
// }" as "BLOCK:return". An argument list works the same way, showing ")" for (void) and the first
// type name otherwise.
TEST_F(ScriptParser, DeclarationsGiveTheirTrees) {
  // Some lists come out reversed: G(SLONG a, FLOAT b) has b before a, and "owned net" gives net
  // before owned, while flags(A|B) keeps its order. An initializer becomes an assignment under the
  // declarator, so "a = 1 + 2" names a twice.
  const struct {
    const char *strSource;
    const char *strTree;
  } aCases[] = {
      {"ver(3) class Door : Base { var SLONG a; };",
       "STRUCT:Door[VERSION:3 BASE:Base VARIABLE:SLONG[TYPE:SLONG DECLARATOR:a]]"},
      {"function void F(void) {}", "FUNCTION:F[TYPE:void ARGUMENT_LIST:) BLOCK:}]"},
      {"function SLONG G(SLONG a, FLOAT b) { return a; }",
       "FUNCTION:G[TYPE:SLONG ARGUMENT_LIST:SLONG[ARGUMENT:b[TYPE:FLOAT] ARGUMENT:a[TYPE:SLONG]] "
       "BLOCK:return[STATEMENT:return[IDENTIFIER:a]]]"},
      {"macro function void M(CEntity *pen context(Owner)) {}",
       "FUNCTION:M[MODIFIERS:[MODIFIER:macro] TYPE:void ARGUMENT_LIST:CEntity[ARGUMENT:pen[TYPE:CEntity[TYPE:*] "
       "CONTEXT:Owner]] BLOCK:}]"},
      {"var Handle<CModel> h;", "VARIABLE:var[TYPE:Handle[TEMPLATE:Handle[TYPE:CModel]] DECLARATOR:h]"},
      {"var SLONG a = 1 + 2;",
       "VARIABLE:var[TYPE:SLONG DECLARATOR:a[OPERATOR:=[IDENTIFIER:a OPERATOR:+[CONSTANT:1 CONSTANT:2]]]]"},
      {"var FLOAT af[2][3];", "VARIABLE:var[TYPE:FLOAT DECLARATOR:af[ARRAY_DIMENSION:2 ARRAY_DIMENSION:3]]"},
      {"enum E { A, B = 2, };", "ENUM:E[BITFIELD: ENUM_ENTRY:A ENUM_ENTRY:B[OPERATOR:2]]"},
      {"enum F _(WFLAGS) { X, _(\"Ex\") Y };", "ENUM:F[BITFIELD:WFLAGS ENUM_ENTRY:X[EDITOR_NAME:Ex] ENUM_ENTRY:Y]"},
      {"entityclass(7, CDoor, CDoorProperties);",
       "ENTITY_CLASS:entityclass[CONSTANT:7 IDENTIFIER:CDoor IDENTIFIER:CDoorProperties]"},
      {"ver(1) struct S { var SLONG a; _(\"Name\" Hint = \"v\") flags(A|B) alias(Other) };",
       "STRUCT:S[VERSION:1 VARIABLE:SLONG[TYPE:SLONG DECLARATOR:a[EDITOR_NAME:Name HINT:Hint[HINT_VALUE:v] "
       "MODIFIERS:flags[MODIFIER:A MODIFIER:B] ALIAS:Other]]]"},
      {"ver(1) struct S { var _(12) owned net Ptr<CRes> p; };",
       "STRUCT:S[VERSION:1 VARIABLE:12[MODIFIER:net MODIFIER:owned TYPE:Ptr[TEMPLATE:Ptr[TYPE:CRes]] "
       "DECLARATOR:p]]"},
      {"ver(2) struct T : S { components { CModel Body = \"Body.mdl\"; } group(\"Looks\"); "
       "constructor { } latent Wait(FLOAT t) { Begin { } Run { } } "
       "state Idle : Base { function void Enter(void) { } { a: sleep(1); } } };",
       "STRUCT:T[VERSION:2 BASE:S COMPONENTS:components[COMPONENT:CModel[IDENTIFIER:Body CONSTANT:Body.mdl]] "
       "GROUP:Looks CONSTRUCTOR:constructor[BLOCK:}] LATENT:Wait[ARGUMENT_LIST:FLOAT[ARGUMENT:t[TYPE:FLOAT]] "
       "LATENT_BEGIN:Begin[BLOCK:}] LATENT_RUN:Run[BLOCK:}]] STATE:Idle[BASE:Base FUNCTION:Enter[TYPE:void "
       "ARGUMENT_LIST:) BLOCK:}] BLOCK:a[LABEL:a STATEMENT:sleep[CONSTANT:1]]]]"},
  };
  for (const auto &c : aCases) {
    EXPECT_TRUE(Parse(c.strSource)) << c.strSource;
    EXPECT_EQ(Tree(), c.strTree) << c.strSource;
  }
  // Native functions keep the text after their name.
  EXPECT_TRUE(Parse("ver(1) struct S { native function SLONG Get(void) { return 1; } };"));
  const CStaticStackArray<CTextPair> &atp = sccGetState().cs_atpParserPairs;
  // Fatal on an empty list, because the last element is read below.
  ASSERT_GE(atp.Count(), 1);
  // The name is qualified with the struct. The second text runs from the argument list to the end
  // of the body, just as written.
  EXPECT_STREQ(atp[atp.Count() - 1].tp_strFirst.Text(), "S::Get");
  EXPECT_STREQ(atp[atp.Count() - 1].tp_strSecond.Text(), "(void) { return 1; }");
}

// The trees pin down groupings that differ from C++. "a = b = c" groups to the left, and "++a + b"
// increments the sum, since the increments bind as loosely as assignment. Brackets after "if" do
// not close the condition, so "(a) && (b)" is one expression. Call arguments are stored last
// first.
TEST_F(ScriptParser, StatementsAndExpressionsGiveTheirTrees) {
  // Child order is not always source order: "for" holds its start, condition, block and then step,
  // while "do" holds its block before the condition.
  const struct {
    const char *strBody;
    const char *strTree;
  } aCases[] = {
      {"a = b = c;", "OPERATOR:=[OPERATOR:=[IDENTIFIER:a IDENTIFIER:b] IDENTIFIER:c]"},
      {"x = a - b - c;", "OPERATOR:=[IDENTIFIER:x OPERATOR:-[OPERATOR:-[IDENTIFIER:a IDENTIFIER:b] IDENTIFIER:c]]"},
      {"x = -y * z;", "OPERATOR:=[IDENTIFIER:x OPERATOR:*[OPERATOR:-[IDENTIFIER:y] IDENTIFIER:z]]"},
      {"x = -a.b;", "OPERATOR:=[IDENTIFIER:x OPERATOR:-[OPERATOR:.[IDENTIFIER:a IDENTIFIER:b]]]"},
      {"x = -f(1);", "OPERATOR:=[IDENTIFIER:x OPERATOR:-[CALL:([IDENTIFIER:f NONE:[CONSTANT:1]]]]"},
      {"a.f(1, 2, 3);", "CALL:([OPERATOR:.[IDENTIFIER:a IDENTIFIER:f] NONE:[CONSTANT:3 CONSTANT:2 CONSTANT:1]]"},
      {"++a + b;", "OPERATOR:++[OPERATOR:+[IDENTIFIER:a IDENTIFIER:b]]"},
      {"p->a[i + 1]++;",
       "OPERATOR:++[INDEX:[[OPERATOR:->[IDENTIFIER:p IDENTIFIER:a] OPERATOR:+[IDENTIFIER:i CONSTANT:1]]]"},
      {"v = a cross b;", "OPERATOR:=[IDENTIFIER:v OPERATOR:cross[IDENTIFIER:a IDENTIFIER:b]]"},
      {"if (a) && (b) { } else if (c) { } else { }",
       "STATEMENT:if[OPERATOR:&&[IDENTIFIER:a IDENTIFIER:b] BLOCK:} STATEMENT:if[IDENTIFIER:c BLOCK:} BLOCK:}]]"},
      {"for (i = 0; i < 3; i++) { }",
       "STATEMENT:for[OPERATOR:=[IDENTIFIER:i CONSTANT:0] OPERATOR:<[IDENTIFIER:i CONSTANT:3] BLOCK:} "
       "OPERATOR:++[IDENTIFIER:i]]"},
      {"do { } while (a);", "STATEMENT:do[BLOCK:} IDENTIFIER:a]"},
      {"while (a) { break; continue; }",
       "STATEMENT:while[IDENTIFIER:a BLOCK:break[STATEMENT:break STATEMENT:continue]]"},
      {"switch (a) { case 1: { yield; } default: { } }",
       "STATEMENT:switch[IDENTIFIER:a CASE:case[CASE_VALUE:1 BLOCK:yield[STATEMENT:yield]] DEFAULT:default[BLOCK:}]]"},
      {"conLog(a, \"b\");", "PRINT:conLog[IDENTIFIER:a CONSTANT:b]"},
      {"PROFILE(\" Part \");", "PROFILE:Part"},
      {"vm_traceon vm_execute;", "VM_TRACE:vm_traceon[VM_TRACE_OPTION:vm_execute]"},
      {"memDelete(p); copy(a, b); gotostate Idle; return;",
       "STATEMENT:memDelete[IDENTIFIER:p] | STATEMENT:copy[IDENTIFIER:a IDENTIFIER:b] | "
       "STATEMENT:gotostate[IDENTIFIER:Idle] | STATEMENT:return"},
      {"p = memNew(CDoor); q = clone p; r = cast(CDoor*, q); i = ident(\"Door\");",
       "OPERATOR:=[IDENTIFIER:p OPERATOR:memNew[TYPE:CDoor]] | OPERATOR:=[IDENTIFIER:q OPERATOR:clone[IDENTIFIER:p]] | "
       "OPERATOR:=[IDENTIFIER:r CAST:cast[TYPE:CDoor[TYPE:*] IDENTIFIER:q]] | "
       "OPERATOR:=[IDENTIFIER:i IDENT_CONSTANT:Door]"},
  };
  for (const auto &c : aCases) {
    EXPECT_TRUE(Parse(std::string(_strFunctionOpen) + c.strBody + " }")) << c.strBody;
    // The function is the first node of the unit, and its block is child 2, after the return type
    // and the argument list. This holds because _strFunctionOpen has no modifiers; those would
    // come first and shift the block.
    CParseNode *ppnBlock = sccGetCompiler()->sc_apnUnits[0]->FirstChild()->Child(2);
    std::string str;
    // Only the statements inside the block are shown, so the cases need not repeat the function
    // around them.
    for (CParseNode *ppn = ppnBlock->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
      if (!str.empty()) str += " | ";
      str += Show(ppn);
    }
    EXPECT_EQ(str, c.strTree) << c.strBody;
  }
  // At module level a statement is a node of the unit, and the token after it
  // is passed over.
  EXPECT_TRUE(Parse("1 + 2;"));
  // The unit holds only the expression: the ";" leaves no node.
  EXPECT_EQ(Tree(), "OPERATOR:+[CONSTANT:1 CONSTANT:2]");
}

// Each source has one fault. At module level parsing goes on with a later declaration, inside a
// block with a later statement, and the kept tree shows where it picked up again.
TEST_F(ParseRecovery, ErrorsAreReportedAndParsingResumes) {
  const struct {
    const char *strSource;
    const char *strError;
    size_t ctErrors;      // lines with the error
    const char *strTree;  // what was kept
  } aCases[] = {
      {"struct X { }; var SLONG b;", "'ver' expected after 'meta', 'scripted' or 'adapter'.", 1,
       "VARIABLE:var[TYPE:SLONG DECLARATOR:b]"},
      {"var Handle<Ptr<CRes> > h; var SLONG b;", "nested templates are not allowed.", 1,
       "VARIABLE:var[TYPE:SLONG DECLARATOR:b]"},
      {"enum E { A B }; var SLONG b;", "missing ',' or '}' after enum entry.", 1,
       "VARIABLE:var[TYPE:SLONG DECLARATOR:b]"},
      {"ver(1) struct S { latent L() { Run { } Run { } } }; var SLONG b;", "multiple 'Run' parts in a latent.", 1,
       "VARIABLE:var[TYPE:SLONG DECLARATOR:b]"},
      // The declaration is kept; the token that stopped it is passed over.
      {"var SLONG a var SLONG b; var SLONG c;", "';' expected at the end of declaration list.", 1,
       "VARIABLE:var[TYPE:SLONG DECLARATOR:a] | VARIABLE:var[TYPE:SLONG DECLARATOR:c]"},
      // Inside a block the statement is dropped up to its ";".
      {"function void F(void) { y = 0; conLog(); x = 1; }",
       "constant, identifier, open bracket or prefix operator expected in expression.", 1,
       "FUNCTION:F[TYPE:void ARGUMENT_LIST:) BLOCK:y[OPERATOR:=[IDENTIFIER:y CONSTANT:0] "
       "OPERATOR:=[IDENTIFIER:x CONSTANT:1]]]"},
      {"function void F(void) { y = 0; for (; i < 1; i++) { } }",
       "constant, identifier, open bracket or prefix operator expected in expression.", 1, ""},
      {"function void F(void) { switch (a) { case 1: x = 1; } }", "'{' expected at the start of statement block.", 1,
       ""},
      // Reported once; its ":" fails next and the block resumes after ";".
      {"function void F(void) { lbl: a = 1; b = 2; }", "label found outside a state.", 1,
       "FUNCTION:F[TYPE:void ARGUMENT_LIST:) BLOCK:lbl[LABEL:lbl OPERATOR:=[IDENTIFIER:b CONSTANT:2]]]"},
      {"ver(1) struct S { native function void N(void) { } state St { reliable native function void M(void) { } } };",
       "native functions are not allowed within state declarations.", 1, ""},
  };
  for (const auto &c : aCases) {
    BOOL bParsed = TRUE;
    // Starts as TRUE, so the check below passes only if Parse itself returned FALSE.
    EXPECT_EQ(ErrorsWith(c.strError, [&] { bParsed = Parse(c.strSource); }), c.ctErrors) << c.strSource;
    EXPECT_FALSE(bParsed) << c.strSource;
    // An empty strTree means the tree is not compared, not that it is expected to be empty.
    if (c.strTree[0] != 0) {
      EXPECT_EQ(Tree(), c.strTree) << c.strSource;
    }
    // Parsing was cut short in the middle of a construct, such as the inner template of
    // Handle<Ptr<CRes> >, and each level entered must still have been left.
    EXPECT_EQ(sccGetCompiler()->sc_iTemplateDepth, 0);
    EXPECT_EQ(sccGetCompiler()->sc_iNestingDepth, 0);
  }
  // Errors name the source and line.
  EXPECT_EQ(ErrorsWith("<memory stream>(2) : error : type name expected after 'enum'.",
                       [&] { Parse("var SLONG a;\nenum 5 { };"); }),
            1u);
  // A label outside a state also reports its ":".
  EXPECT_EQ(ErrorsWith("error : ", [&] { Parse("function void F(void) { lbl: a = 1; }"); }), 2u);
}

TEST_F(ParseRecovery, DeepNestingIsRefused) {
  // The 10000 brackets are balanced, so depth is the only thing wrong with the first statement.
  const std::string strDeep = "x = " + std::string(10000, '(') + "1" + std::string(10000, ')') + "; y = 2;";
  // One report for the whole statement: the levels already entered must not repeat the error on
  // the way out.
  EXPECT_EQ(ErrorsWith("nesting too deep.", [&] { EXPECT_FALSE(Parse(strDeep)); }), 1u);
  // Recovery passes the "; " after the brackets, so the second statement survives.
  EXPECT_EQ(Tree(), "OPERATOR:=[IDENTIFIER:y CONSTANT:2]");
  // The same limit reached through statement blocks. Opening and closing braces match, including
  // the function's own, so no other fault is present.
  std::string strBlocks = _strFunctionOpen;
  for (INDEX i = 0; i < 400; i++) strBlocks += "{ ";
  for (INDEX i = 0; i < 400; i++) strBlocks += "} ";
  strBlocks += "}";
  EXPECT_EQ(ErrorsWith("nesting too deep.", [&] { EXPECT_FALSE(Parse(strBlocks)); }), 1u);
  // The blocks entered before the refusal have all been counted down again.
  EXPECT_EQ(sccGetCompiler()->sc_iNestingDepth, 0);
}

// Damages a valid source in 1000 ways. No particular error or tree is expected, only that each
// parse returns and leaves the compiler in order.
TEST_F(ParseRecovery, MutatedSourcesEndInATreeOrReportedErrors) {
  // Touches many constructs, from class members, latents and states to statements and casts, so
  // that the mutations reach many parts of the parser.
  const std::string strValid =
      "ver(1) class CDoor : CEntity { var _(3) owned SLONG a; _(\"A\") flags(F) alias(B) "
      "var Handle<CModel> h; native function SLONG Get(SLONG x, FLOAT y) { return x + y; } "
      "latent Open(FLOAT t) { Begin { sleep(t); } Run { yield; } } "
      "state Closed { function void Enter(void) { } { lbl: gotostate Closed; } } };\n"
      "enum E _(LFLAGS) { A, B = 2, };\n"
      "entityclass(3, CDoor, CDoorProperties);\n"
      "function void Main(void) { var SLONG i = 0; for (i = 0; i < 10; i++) { if (i == 2) { break; } else { "
      "continue; } } switch (i) { case 1: { conLog(i, \"x\"); } default: { } } do { i--; } while (i > 0); "
      "p = memNew(CDoor); copy(p, q); memDelete(p); r = cast(CDoor*, q)->a[1].b(2, ident(\"Z\")); "
      "PROFILE(\"P\"); vm_traceon vm_decode; vm_break; }\n";
  // The tokens of the source, by the lexer's own offsets.
  CScriptCompiler &sc = *sccGetCompiler();
  // Fatal, because the mutations only make sense if the source they start from is valid.
  ASSERT_TRUE(Parse(strValid));
  std::vector<std::string> astrTokens;
  {
    // A second lexer splits the source, given the same operator and keyword tables by name as the
    // compiler uses, so the pieces match the script's own tokens.
    CStream strm;
    strm.OpenMemory();
    strm.Write(strValid.data(), SLONG(strValid.size()));
    strm.SetPos(0);
    CLexer lx;
    lx.OpenStream(strm);
    lx.SetOperatorTable(scc_alteOperators, &scc_ectOperatorNames);
    lx.SetKeywordTable(scc_alteKeywords, &scc_ectKeywordNames);
    for (CLexToken *ptok = lx.GetNextToken(); ptok->lt_slID != TID_EOF; ptok = lx.GetNextToken()) {
      // The raw source text is taken and not lt_strText, so a string literal keeps its quotes and
      // the pieces can be joined into source again.
      astrTokens.push_back(lx.GetSubstring(ptok->lt_slStart, ptok->lt_slEnd + 1).Text());
    }
  }
  // The seed is fixed and the generator is used directly with "%", so the same mutations come up
  // on each run and a failure can be repeated.
  std::mt19937 rng(1234);
  for (INDEX iMutation = 0; iMutation < 1000; iMutation++) {
    // A fresh copy each time: a source carries one mutation, never a pile of them.
    std::vector<std::string> astr = astrTokens;
    const size_t i = rng() % astr.size();
    // By turns a token is dropped, doubled, or swapped with its neighbour.
    switch (iMutation % 3) {
      case 0: astr.erase(astr.begin() + long(i)); break;
      case 1: astr.insert(astr.begin() + long(i), astr[i]); break;
      // The remainder lets the last token swap with the first instead of reading past the end.
      case 2: std::swap(astr[i], astr[(i + 1) % astr.size()]); break;
    }
    std::string strSource;
    // The space keeps neighbours such as "var" and "SLONG" from running together into one token.
    for (const std::string &str : astr) strSource += str + " ";
    // The result is ignored, since a mutation can leave the source valid: swapping the two braces
    // of "} }" changes nothing.
    Parse(strSource);
    // These stop the test at the first failure and print the source that caused it.
    ASSERT_EQ(sc.sc_iTemplateDepth, 0) << strSource;
    ASSERT_EQ(sc.sc_iNestingDepth, 0) << strSource;
    // There is one unit whether or not the source had errors, which Tree depends on.
    ASSERT_EQ(sc.sc_apnUnits.Count(), 1);
  }
}
