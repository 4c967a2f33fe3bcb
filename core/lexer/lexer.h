#pragma once
// CLexer turns a whole text into tokens in the style of the C language:
// integer, floating, character and string constants, identifiers, and the
// caller's keywords and operators; optionally line breaks and comments.
// Operators are matched longest first and always with case; keywords with
// case unless asked otherwise. Lexical errors are logged with the file name
// and line, and scanning goes on. With history on, tokens can be stepped
// back for look-ahead.
//
// A lexer belongs to one thread at a time.

#include "core/lexer/lex_token.h"

class CStream;
class CLexerImp;
struct ErrorCodeTable;

// Options of SetOption.
enum : SLONG {
  LXO_HISTORY_OFF = 0,
  LXO_HISTORY_ON = 1,
  LXO_KEYWORDS_CASE_SENSITIVE = 2,
  LXO_KEYWORDS_CASE_INSENSITIVE = 3,
  LXO_NEWLINES_OFF = 4,
  LXO_NEWLINES_ON = 5,
};

class CLexer {
public:
  CLexer(void);
  ~CLexer(void);
  CLexer(const CLexer &) = delete;
  CLexer &operator=(const CLexer &) = delete;

  // Reads the whole stream (carriage returns dropped) and starts at its
  // beginning, line 1; the stream's description becomes the file name.
  // Tokens stored before stay stored.
  void OpenStream(CStream &strm);
  void SetOption(SLONG slOption);
  // The code tables name the identifiers of the tables for their owner.
  void SetOperatorTable(const LexTableEntry *alteOperators, const ErrorCodeTable *pectNames);
  void SetKeywordTable(const LexTableEntry *alteKeywords, const ErrorCodeTable *pectNames);

  // The next token, owned by the lexer. Throws before a stream is open, and
  // at a zero byte inside the text (naming its line): such a byte is no end
  // of the text, and what follows it must not be dropped unnoticed.
  // History is switched on by the first call unless an option chose.
  CLexToken *GetNextToken(void);
  // Throws when there is none.
  CLexToken *GetCurrentToken(void) {
    if (lx_pltCurrent == nullptr) ThrowNoCurrentToken();
    return lx_pltCurrent;
  }
  // With history on: the current token and up to ctTokens - 1 tokens before
  // it will be returned again, in reading order, and the token before them
  // becomes current (none when there is none). -1 steps back over all.
  void UngetTokens(INDEX ctTokens);
  // Tokens read so far can no longer be stepped back to.
  void ForgetHistory(void);
  // Deletes every token made so far, the current one included; reading goes
  // on from the current position. Pointers to earlier tokens dangle.
  void FreeTokens(void);

  SLONG GetLine(void) const;
  // The offset of the next character to read.
  SLONG GetCurrentOffset(void) const;
  // The text from one offset up to (not including) another.
  CString GetSubstring(SLONG slFrom, SLONG slTo) const;
  CString GetFileName(void) const;
  // The 0-based line holding the offset and the offset's column in it.
  void GetLineAndColumn(SLONG slOffset, SLONG &slLine, SLONG &slColumn) const;

private:
  CLexerImp *lx_pimp;
  // Kept here rather than with the rest, since the parsers ask for it
  // between any two tokens.
  CLexToken *lx_pltCurrent = nullptr;

  [[noreturn]] void ThrowNoText(void) const;
  [[noreturn]] void ThrowNoCurrentToken(void) const;
};
