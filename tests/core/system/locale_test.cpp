/*
 * Checks how locale names such as de_AT@euro become three-letter language abbreviations, first for
 * names passed in directly, then for the name the environment gives. The second test changes
 * variables of the whole process and builds one step on the last, so its order matters.
 */
#include "core/system/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(OsUtilsLocale, Abbreviations) {
  struct Case {
    // A region may have its own abbreviation (de_AT gives DEA) or share the main one (de_BE gives
    // DEU).
    const char *strLocale, *strAbbreviation;
  } const acases[] = {
      {"en_US.UTF-8", "ENU"}, {"en_GB", "ENG"},        {"en", "ENU"},
      {"de_DE.UTF-8", "DEU"}, {"de_AT@euro", "DEA"},   {"de_BE", "DEU"},
      {"fr_FR", "FRA"},       {"fr_CA.UTF-8", "FRC"},  {"es_ES", "ESN"},
      {"it_IT", "ITA"},       {"ru_RU.KOI8-R", "RUS"}, {"pl_PL", "PLK"},
      {"cs_CZ", "CSY"},       {"hu_HU", "HUN"},        {"pt_BR", "PTB"},
      {"zh_TW.Big5", "CHT"},  {"DE_de", "DEU"},        {"C", "ENU"},
      {"POSIX", "ENU"},       {"xx_YY", "ENU"},        {"", "ENU"},
  };
  for (const Case &c : acases) {
    EXPECT_STREQ(sysGetLocaleAbbreviation(c.strLocale).Text(), c.strAbbreviation) << c.strLocale;
  }
}

TEST(OsUtilsLocale, FromEnvironment) {
  for (const char *str : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(str);
  EXPECT_STREQ(sysGetUserLocale().Text(), "ENU");
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_STREQ(sysGetUserLocale().Text(), "DEU");
  setenv("LC_MESSAGES", "fr_FR.UTF-8", 1);
  EXPECT_STREQ(sysGetUserLocale().Text(), "FRA");
  setenv("LC_ALL", "", 1);  // empty counts as not set
  EXPECT_STREQ(sysGetUserLocale().Text(), "FRA");
  // LANGUAGE is a colon-separated list: its first entry decides, ahead of LC_MESSAGES, which still
  // says French.
  setenv("LANGUAGE", "pl:en", 1);
  EXPECT_STREQ(sysGetUserLocale().Text(), "PLK");
}
