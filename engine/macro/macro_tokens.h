#pragma once
// The vocabulary of macro text: token ids of its symbols and keywords, the
// tables through which the lexer learns them, and the lexer set up for them.

#include "core/lexer/lex_token.h"

class CLexer;
struct ErrorCodeTable;

// Symbols; characters keep their own code.
enum : SLONG {
  TID_MOP_DOT = 46,
  TID_MOP_COMMA = 44,
  TID_MOP_COLON = 58,
  TID_MOP_SEMICOLON = 59,
  TID_MOP_QUESTION = 63,
  TID_MOP_BR_ROUND_OPEN = 40,
  TID_MOP_BR_ROUND_CLOSED = 41,
  TID_MOP_BR_CURLY_OPEN = 123,
  TID_MOP_BR_CURLY_CLOSED = 125,
  TID_MOP_CMP_LT = 60,
  TID_MOP_CMP_GT = 62,
  TID_MOP_ASSIGN = 61,
  TID_MOP_CMP_LE = 256,
  TID_MOP_CMP_GE = 257,
  TID_MOP_CMP_EQ = 258,
  TID_MOP_CMP_NE = 259,
};

// Keywords.
enum : SLONG {
  TID_MKWD_TRUE = 512,
  TID_MKWD_FALSE = 513,
  TID_MKWD_MACRO = 514,
  TID_MKWD_VAR = 515,
  TID_MKWD_GLOBAL = 516,
  TID_MKWD_ACTION = 517,
  TID_MKWD_ACTION_ASYNC = 518,
  TID_MKWD_RUN = 519,
  TID_MKWD_RUN_ASYNC = 520,
  TID_MKWD_WAIT = 521,
  TID_MKWD_SEND = 522,
  TID_MKWD_EVENT = 523,
  TID_MKWD_PRINT = 524,
  TID_MKWD_IF = 525,
  TID_MKWD_ELSE = 526,
  TID_MKWD_ON = 527,
  TID_MKWD_DO = 528,
  TID_MKWD_FOREACH = 529,
  TID_MKWD_IN = 530,
  TID_MKWD_FOR = 531,
  TID_MKWD_BREAK = 532,
  TID_MKWD_EXIT_THREAD = 533,
  TID_MKWD_EXIT_ALL_THREADS = 534,
  TID_MKWD_AND = 535,
  TID_MKWD_THEN = 536,
  TID_MKWD_OR = 537,
  TID_MKWD_NOT = 538,
  TID_MKWD_SEC = 539,
  TID_MKWD_TIMES = 540,
  TID_MKWD_ONCE = 541,
  TID_MKWD_EVERY = 542,
  TID_MKWD_NULL = 543,
  TID_MKWD_THIS = 544,
  TID_MKWD_ALL = 545,
  TID_MKWD_ANY = 546,
  TID_MKWD_EACH = 547,
};

// The tables in their fixed order, each ended by an entry of empty text.
extern const LexTableEntry mac_alteSymbols[];
extern const LexTableEntry mac_alteKeywords[];
// The names of the ids, for the lexer's trace.
extern const ErrorCodeTable mac_ectSymbolNames;
extern const ErrorCodeTable mac_ectKeywordNames;

// Gives the lexer the macro vocabulary: both tables, keywords in any letter
// case, and line ends and comments as tokens.
void macSetUpLexer(CLexer &lx);
