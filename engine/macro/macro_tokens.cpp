/*
 * Defines the constant tables that turn macro text into token ids and hands them to a lexer. Two
 * tables map spellings to ids for the lexer, and two more map the ids back to their constant names
 * and spellings. macSetUpLexer ties them together: it sets the options, then passes each spelling
 * table along with its name table. It belongs before the first token is read, since the macro
 * parser compares tokens with these ids. A new symbol or keyword needs an id in the header and a
 * row in both tables of its group.
 */
#include "engine/macro/macro_tokens.h"

#include "core/errors/error_codes.h"
#include "core/lexer/lexer.h"

#include <iterator>

// A one-character symbol has its character code as id, "(" being 40, which is why the four
// arithmetic signs can be given as plain character literals. Symbols of two characters start at
// 256, above any one-byte code, and keywords at 512, so the ranges do not collide. The row with
// empty text and id -1 marks the end, so new rows go above it. The extern declaration in the
// included header gives this const array external linkage.
const LexTableEntry mac_alteSymbols[] = {
    {".", TID_MOP_DOT},
    {",", TID_MOP_COMMA},
    {":", TID_MOP_COLON},
    {";", TID_MOP_SEMICOLON},
    {"?", TID_MOP_QUESTION},
    {"(", TID_MOP_BR_ROUND_OPEN},
    {")", TID_MOP_BR_ROUND_CLOSED},
    {"{", TID_MOP_BR_CURLY_OPEN},
    {"}", TID_MOP_BR_CURLY_CLOSED},
    {"<", TID_MOP_CMP_LT},
    {">", TID_MOP_CMP_GT},
    {"=", TID_MOP_ASSIGN},
    {"+", '+'},
    {"-", '-'},
    {"*", '*'},
    {"/", '/'},
    {"<=", TID_MOP_CMP_LE},
    {">=", TID_MOP_CMP_GE},
    {"==", TID_MOP_CMP_EQ},
    {"!=", TID_MOP_CMP_NE},
    {"", -1},
};

// "This" stands twice; the second entry changes nothing.
const LexTableEntry mac_alteKeywords[] = {
    {"True", TID_MKWD_TRUE},
    {"False", TID_MKWD_FALSE},
    {"Macro", TID_MKWD_MACRO},
    {"var", TID_MKWD_VAR},
    {"global", TID_MKWD_GLOBAL},
    {"Action", TID_MKWD_ACTION},
    {"ActionAsync", TID_MKWD_ACTION_ASYNC},
    {"Run", TID_MKWD_RUN},
    {"RunAsync", TID_MKWD_RUN_ASYNC},
    {"Wait", TID_MKWD_WAIT},
    {"Send", TID_MKWD_SEND},
    {"Print", TID_MKWD_PRINT},
    {"If", TID_MKWD_IF},
    {"Else", TID_MKWD_ELSE},
    {"On", TID_MKWD_ON},
    {"do", TID_MKWD_DO},
    {"Foreach", TID_MKWD_FOREACH},
    {"in", TID_MKWD_IN},
    {"For", TID_MKWD_FOR},
    {"Break", TID_MKWD_BREAK},
    {"ExitThread", TID_MKWD_EXIT_THREAD},
    {"ExitAllThreads", TID_MKWD_EXIT_ALL_THREADS},
    {"and", TID_MKWD_AND},
    {"then", TID_MKWD_THEN},
    {"or", TID_MKWD_OR},
    {"Not", TID_MKWD_NOT},
    {"sec", TID_MKWD_SEC},
    {"times", TID_MKWD_TIMES},
    {"This", TID_MKWD_THIS},
    {"Once", TID_MKWD_ONCE},
    {"every", TID_MKWD_EVERY},
    {"event", TID_MKWD_EVENT},
    {"NULL", TID_MKWD_NULL},
    {"This", TID_MKWD_THIS},
    {"all", TID_MKWD_ALL},
    {"any", TID_MKWD_ANY},
    {"each", TID_MKWD_EACH},
    {"", -1},
};

namespace {
// Unlike the spelling tables, this one has no end row, as its length is passed separately. The
// arithmetic signs have no row here, so their ids cannot be found in it.
const ErrorCode _aecSymbolNames[] = {
    {TID_MOP_DOT, "TID_MOP_DOT", "."},
    {TID_MOP_COMMA, "TID_MOP_COMMA", ","},
    {TID_MOP_COLON, "TID_MOP_COLON", ":"},
    {TID_MOP_SEMICOLON, "TID_MOP_SEMICOLON", ";"},
    {TID_MOP_QUESTION, "TID_MOP_QUESTION", "?"},
    {TID_MOP_BR_ROUND_OPEN, "TID_MOP_BR_ROUND_OPEN", "("},
    {TID_MOP_BR_ROUND_CLOSED, "TID_MOP_BR_ROUND_CLOSED", ")"},
    {TID_MOP_BR_CURLY_OPEN, "TID_MOP_BR_CURLY_OPEN", "{"},
    {TID_MOP_BR_CURLY_CLOSED, "TID_MOP_BR_CURLY_CLOSED", "}"},
    {TID_MOP_CMP_LT, "TID_MOP_CMP_LT", "<"},
    {TID_MOP_CMP_GT, "TID_MOP_CMP_GT", ">"},
    {TID_MOP_ASSIGN, "TID_MOP_ASSIGN", "="},
    {TID_MOP_CMP_LE, "TID_MOP_CMP_LE", "<="},
    {TID_MOP_CMP_GE, "TID_MOP_CMP_GE", ">="},
    {TID_MOP_CMP_EQ, "TID_MOP_CMP_EQ", "=="},
    {TID_MOP_CMP_NE, "TID_MOP_CMP_NE", "!="},
};

// The rows follow the ids from 512 to 547 without a gap, one for each id. "event" therefore stands
// after "Send" here, though the spelling table has it after "every".
const ErrorCode _aecKeywordNames[] = {
    {TID_MKWD_TRUE, "TID_MKWD_TRUE", "True"},
    {TID_MKWD_FALSE, "TID_MKWD_FALSE", "False"},
    {TID_MKWD_MACRO, "TID_MKWD_MACRO", "Macro"},
    {TID_MKWD_VAR, "TID_MKWD_VAR", "var"},
    {TID_MKWD_GLOBAL, "TID_MKWD_GLOBAL", "global"},
    {TID_MKWD_ACTION, "TID_MKWD_ACTION", "Action"},
    {TID_MKWD_ACTION_ASYNC, "TID_MKWD_ACTION_ASYNC", "ActionAsync"},
    {TID_MKWD_RUN, "TID_MKWD_RUN", "Run"},
    {TID_MKWD_RUN_ASYNC, "TID_MKWD_RUN_ASYNC", "RunAsync"},
    {TID_MKWD_WAIT, "TID_MKWD_WAIT", "Wait"},
    {TID_MKWD_SEND, "TID_MKWD_SEND", "Send"},
    {TID_MKWD_EVENT, "TID_MKWD_EVENT", "event"},
    {TID_MKWD_PRINT, "TID_MKWD_PRINT", "Print"},
    {TID_MKWD_IF, "TID_MKWD_IF", "If"},
    {TID_MKWD_ELSE, "TID_MKWD_ELSE", "Else"},
    {TID_MKWD_ON, "TID_MKWD_ON", "On"},
    {TID_MKWD_DO, "TID_MKWD_DO", "do"},
    {TID_MKWD_FOREACH, "TID_MKWD_FOREACH", "Foreach"},
    {TID_MKWD_IN, "TID_MKWD_IN", "in"},
    {TID_MKWD_FOR, "TID_MKWD_FOR", "For"},
    {TID_MKWD_BREAK, "TID_MKWD_BREAK", "Break"},
    {TID_MKWD_EXIT_THREAD, "TID_MKWD_EXIT_THREAD", "ExitThread"},
    {TID_MKWD_EXIT_ALL_THREADS, "TID_MKWD_EXIT_ALL_THREADS", "ExitAllThreads"},
    {TID_MKWD_AND, "TID_MKWD_AND", "and"},
    {TID_MKWD_THEN, "TID_MKWD_THEN", "then"},
    {TID_MKWD_OR, "TID_MKWD_OR", "or"},
    {TID_MKWD_NOT, "TID_MKWD_NOT", "Not"},
    {TID_MKWD_SEC, "TID_MKWD_SEC", "sec"},
    {TID_MKWD_TIMES, "TID_MKWD_TIMES", "times"},
    {TID_MKWD_ONCE, "TID_MKWD_ONCE", "Once"},
    {TID_MKWD_EVERY, "TID_MKWD_EVERY", "every"},
    {TID_MKWD_NULL, "TID_MKWD_NULL", "NULL"},
    {TID_MKWD_THIS, "TID_MKWD_THIS", "This"},
    {TID_MKWD_ALL, "TID_MKWD_ALL", "all"},
    {TID_MKWD_ANY, "TID_MKWD_ANY", "any"},
    {TID_MKWD_EACH, "TID_MKWD_EACH", "each"},
};
}  // namespace

// The length comes from the array itself, so an added row is counted without another edit.
const ErrorCodeTable mac_ectSymbolNames = {SLONG(std::size(_aecSymbolNames)), _aecSymbolNames};
const ErrorCodeTable mac_ectKeywordNames = {SLONG(std::size(_aecKeywordNames)), _aecKeywordNames};

// The lexer receives pointers to tables with static storage, so they do not dangle once this
// function returns.
void macSetUpLexer(CLexer &lx) {
  // The case rule first: the keyword table is sorted in under it.
  lx.SetOption(LXO_KEYWORDS_CASE_INSENSITIVE);
  lx.SetOption(LXO_NEWLINES_ON);
  lx.SetOption(LXO_HISTORY_ON);
  lx.SetOperatorTable(mac_alteSymbols, &mac_ectSymbolNames);
  lx.SetKeywordTable(mac_alteKeywords, &mac_ectKeywordNames);
}
