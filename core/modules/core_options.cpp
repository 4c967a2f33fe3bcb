/*
 * Keeps one borrowed text and answers queries by substring search, so "zip" also counts as set by
 * "nozips".
 */
#include "core/modules/core_options.h"

#include "core/text/search.h"

namespace {
const CHAR *cor_strOptions = nullptr;
}

void corSetOptions(const CHAR *strOptions) { cor_strOptions = strOptions; }

BOOL corIsOptionSet(const CHAR *strName) {
  if (cor_strOptions == nullptr || strName == nullptr) return FALSE;
  return strFindSubstring(cor_strOptions, strName) >= 0;
}
