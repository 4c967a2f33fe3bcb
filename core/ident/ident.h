#pragma once
// Interned names. Each distinct text is stored once for the life of the
// process, so two identifiers are equal exactly when they hold the same
// address: comparing identifiers never looks at the text. Case matters:
// "Event.Paint" and "event.paint" are different identifiers.

#include "core/types.h"

// The text of the empty identifier.
inline constexpr CHAR ident_strEmpty[1] = {0};

class IDENT {
public:
  constexpr IDENT() : id_strText(ident_strEmpty) {}

  // The identifier of a text; a new text is copied and kept by the table.
  static IDENT FromText(const char *strText);
  // The identifier of a text that lives as long as the process; a new text is
  // kept by its address, without copying.
  static IDENT FromStaticText(const char *strText);
  // The interned address equal to the text; a new text is registered by the
  // address given. An empty text comes back as it was given.
  static const char *FindOrAddText(const char *strText);
  // The identifier of a text that is already interned, without adding it:
  // FALSE for a text never interned, which therefore names nothing that is
  // found by identifier. Otherwise the answer is FromText's (the empty text,
  // and a null one after its report, give the empty identifier). Adds no
  // entry and allocates nothing.
  static BOOL FindText(const char *strText, IDENT &idFound);
  // Sets the identifier from a text, as FromText.
  static void SetFromString(IDENT &id, const char *strText);

  // The text; the empty text for a zero-filled identifier. Needs no lock:
  // interned texts never move or change.
  const char *GetText(void) const { return id_strText != nullptr ? id_strText : ident_strEmpty; }

  bool operator==(const IDENT &idOther) const { return id_strText == idOther.id_strText; }
  bool operator!=(const IDENT &idOther) const { return id_strText != idOther.id_strText; }

private:
  explicit constexpr IDENT(const char *strInterned) : id_strText(strInterned) {}

  const char *id_strText;  // the interned text
};

// Logs every identifier, sorted without case, with its position in that order.
void dbgDumpIDENTs(void);
