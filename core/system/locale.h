#pragma once
// The user's language.

#include "core/strings/string.h"

// The three-letter abbreviation of the user's language (ENU for US English,
// DEU for German, ...), from the first of LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG that is set. ENU for the C locale and for languages not in the table.
CString sysGetUserLocale(void);

// The abbreviation of one locale name such as "de_DE.UTF-8" or "pt_BR".
CString sysGetLocaleAbbreviation(const CHAR *strLocale);
