/*
 * Turns a locale name into a three-letter language abbreviation by means of a fixed table. The
 * user's locale is the first environment variable in a fixed order with a non-empty value. The
 * name is looked up with its territory first, then by language alone, and ENU is the answer when
 * both fail.
 */
#include "core/system/locale.h"

#include "core/system/process.h"

namespace {
// Language, or language and territory, to the abbreviation.
struct LocaleAbbreviation {
  const CHAR *la_strLocale;
  const CHAR *la_strAbbreviation;
};
// A territory needs an entry only where its abbreviation differs from that of the language: de_DE
// is not listed and gets DEU through "de".
const LocaleAbbreviation alaTable[] = {
    {"en", "ENU"},    {"en_US", "ENU"}, {"en_GB", "ENG"}, {"en_AU", "ENA"}, {"en_CA", "ENC"}, {"en_NZ", "ENZ"},
    {"en_IE", "ENI"}, {"en_ZA", "ENS"}, {"de", "DEU"},    {"de_AT", "DEA"}, {"de_CH", "DES"}, {"de_LU", "DEL"},
    {"de_LI", "DEC"}, {"fr", "FRA"},    {"fr_BE", "FRB"}, {"fr_CA", "FRC"}, {"fr_CH", "FRS"}, {"fr_LU", "FRL"},
    {"es", "ESN"},    {"es_MX", "ESM"}, {"es_AR", "ESS"}, {"it", "ITA"},    {"it_CH", "ITS"}, {"pt", "PTG"},
    {"pt_BR", "PTB"}, {"nl", "NLD"},    {"nl_BE", "NLB"}, {"ru", "RUS"},    {"pl", "PLK"},    {"cs", "CSY"},
    {"hu", "HUN"},    {"sk", "SKY"},    {"sl", "SLV"},    {"hr", "HRV"},    {"uk", "UKR"},    {"bg", "BGR"},
    {"ro", "ROM"},    {"el", "ELL"},    {"tr", "TRK"},    {"sv", "SVE"},    {"da", "DAN"},    {"nb", "NOR"},
    {"no", "NOR"},    {"nn", "NON"},    {"fi", "FIN"},    {"is", "ISL"},    {"et", "ETI"},    {"lv", "LVI"},
    {"lt", "LTH"},    {"ja", "JPN"},    {"ko", "KOR"},    {"zh", "CHS"},    {"zh_TW", "CHT"}, {"zh_HK", "ZHH"},
    {"he", "HEB"},    {"ar", "ARA"},    {"th", "THA"},    {"vi", "VIT"},    {"ca", "CAT"},
};
const CHAR *const strDefault = "ENU";

const CHAR *Find(const CString &strName) {
  for (const LocaleAbbreviation &la : alaTable) {
    if (strName == la.la_strLocale) return la.la_strAbbreviation;
  }
  return nullptr;
}
}  // namespace

CString sysGetLocaleAbbreviation(const CHAR *strLocale) {
  if (strLocale == nullptr) return strDefault;
  // "ll_TT.codeset@modifier": the codeset and the modifier do not matter.
  INDEX ctName = 0;
  // The colon ends the name too, which reduces a list to its first entry: "de_AT.UTF-8:en" gives
  // "de_AT".
  while (strLocale[ctName] != 0 && strLocale[ctName] != '.' && strLocale[ctName] != '@' && strLocale[ctName] != ':') {
    ctName++;
  }
  const CString strName = strLeft(strLocale, ctName);
  const CHAR *strFound = Find(strName);
  if (strFound == nullptr) {
    INDEX ctLanguage = 0;
    while (ctLanguage < ctName && strLocale[ctLanguage] != '_' && strLocale[ctLanguage] != '-') ctLanguage++;
    strFound = Find(strLeft(strLocale, ctLanguage));
  }
  return strFound != nullptr ? strFound : strDefault;
}

CString sysGetUserLocale(void) {
  // LANGUAGE is a list ("de:en"); its first entry counts.
  for (const CHAR *strVariable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const CString strValue = sysGetEnv(strVariable);
    // A variable set to nothing is passed over like one that is not set. The first value found
    // decides, even when its language is unknown and gives ENU.
    if (!strValue.IsEmpty()) return sysGetLocaleAbbreviation(strValue);
  }
  return strDefault;
}
