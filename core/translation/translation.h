#pragma once
// Translation tables: text files "*.tbl" in the locale's folder whose lines
// map message keys to the texts to show. strTranslate (core/format/
// translate.h) looks messages up in them.
//
// A table file: the entry count (it only reserves room) and then one
// "key=text" line per entry; "\n" in a line stands for a line feed, and a
// line without "=" is a comment. Keys are case-sensitive.
//
// Tables are loaded and read on the application's main thread; no lock
// guards them.

#include "core/strings/string.h"

// Put in front of every translated text when a table loads (to spot them).
extern CString str_strTransPrefix;
// The folder of the locales, a virtual path ending in "/".
extern CString str_strLocaleDir;
// The current locale, which is also the name of its sub-folder.
extern CString str_strCurrentLocale;

// Unloads every table and loads those of the current locale.
void strLoadTransTables(void);
// Sets the current locale and loads its tables; a failure is logged.
void strReloadTransTables(const CHAR *strLocale);
// Loads every ".tbl" file of the folder (and, except for the engine's own
// locale folder, of its sub-folders), from the disk and the archives.
void strLoadTransTableFolder(const CHAR *strFolder);
// Loads one table; a table of that exact name that is loaded stays as it is.
void strLoadTransTable(const CHAR *strFileName);
// Removes that table's entries from the lookup.
void strUnloadTransTable(const CHAR *strFileName);
// Number of tables loaded.
INDEX strGetTransTableCount(void);

// Chooses the current locale from the user's language.
void strDetectLocale(void);
// The same for a three-letter language abbreviation ("ENU", "DEU"): a locale
// folder of that name, else the first whose name shares its first two
// letters, else none.
void strDetectLocaleFor(const CHAR *strLanguage);
// The current locale's folder: the locale folder, plus the locale's name and
// "/" when one is set.
CString strGetLocaleFolder(void);
// The path of the current locale's variant "Name_XXX.ext" of a file
// "Name.ext" (or "Name_YYY.ext"), or the path unchanged.
CString strGetLocalizedFileName(const CHAR *strPath);
