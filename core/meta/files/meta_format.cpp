/*
 * Maps data-type kinds to their text names and back through one shared table, so a kind's position
 * there is its number.
 */
#include "core/meta/files/meta_format.h"

#include "core/text/compare.h"

namespace {
// Indexed by kind; the kinds above 13 have no name in files.
const CHAR *const _astrKindNames[] = {
    "Simple",       "ValueField",        "Pointer",           "Reference", "Array", "Struct",
    "CStaticArray", "CStaticStackArray", "CDynamicContainer", "Function",  "Void",  "SmartPointer",
    "Handle",       "Typedef",
};
}  // namespace

const CHAR *mdGetMetaKindName(SLONG slKind) {
  // Kind 13 gives "Typedef", while -1 and 14 give "Invalid", a text that the reverse lookup
  // answers with -1.
  if (slKind < 0 || slKind >= ARRAYCOUNT(_astrKindNames)) return "Invalid";
  return _astrKindNames[slKind];
}

SLONG mdFindMetaKindByName(const CHAR *strName) {
  if (strName == nullptr) return -1;
  for (INDEX i = 0; i < ARRAYCOUNT(_astrKindNames); i++) {
    if (strCompareNoCase(strName, _astrKindNames[i]) == 0) return i;
  }
  return -1;
}
