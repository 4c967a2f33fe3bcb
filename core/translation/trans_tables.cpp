#include "core/containers/index_hash_table.h"
#include "core/containers/static_stack_array.h"
#include "core/errors/exception.h"
#include "core/files/file_listing.h"
#include "core/files/stream.h"
#include "core/format/print.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/text/compare.h"
#include "core/text/hash.h"
#include "core/translation/translation.h"

#include <cstring>

using QuorvelEngine::CException;

CString str_strTransPrefix;
CString str_strLocaleDir;
CString str_strCurrentLocale;

namespace {

// The engine's own locale folder, listed without its sub-folders.
constexpr const CHAR *TRN_OWN_LOCALE_FOLDER = "Content/QuorvelYoq2/Locales/";
// The translation index: 5,000 buckets, room for 10,000 nodes, growth by 5,000.
constexpr INDEX TRN_BUCKETS = 5000;

struct TransEntry {
  CString te_strKey;
  CString te_strText;
};

struct TransTable {
  CString tt_strFileName;
  CStaticStackArray<TransEntry> tt_aPairs;
  INDEX tt_ctPairs = 0;
  // Where the table's pairs start in the entry array.
  INDEX tt_iFirstEntry = 0;
};

// Every pair ever loaded; only grows, so translated texts stay valid until
// the tables are reloaded.
CStaticStackArray<TransEntry> &Entries(void) {
  static CStaticStackArray<TransEntry> s_ate;
  return s_ate;
}
CStaticStackArray<TransTable> &Tables(void) {
  static CStaticStackArray<TransTable> s_att;
  return s_att;
}
CIndexHashTable &Index(void) {
  static CIndexHashTable s_iht;
  return s_iht;
}
BOOL trn_bIndexReady = FALSE;

// The markers in front of a key that are not part of it.
const CHAR *SkipMarkers(const CHAR *pchKey, const CHAR *pchEnd) {
  for (const CHAR *strMarker : {"DTRS", "ZODU", "TTRS:"}) {
    const size_t ct = std::strlen(strMarker);
    if (size_t(pchEnd - pchKey) >= ct && strHasPrefix(pchKey, strMarker)) pchKey += ct;
  }
  return pchKey;
}

// The entry of the key (ctKey bytes, not terminated); -1 when none.
INDEX FindEntry(const CHAR *pchKey, INDEX ctKey) {
  CHAR achKey[256];
  CString strLong;
  const CHAR *strKey;
  if (ctKey < INDEX(sizeof(achKey))) {
    std::memcpy(achKey, pchKey, size_t(ctKey));
    achKey[ctKey] = 0;
    strKey = achKey;
  } else {
    strLong = CString(pchKey, ctKey);
    strKey = strLong;
  }
  const CStaticStackArray<TransEntry> &ate = Entries();
  return Index().Find(strHash(strKey), [&](INDEX iEntry) {
    const CString &strEntryKey = ate[iEntry].te_strKey;
    return std::strncmp(strEntryKey, pchKey, size_t(ctKey)) == 0 && strEntryKey.Text()[ctKey] == 0;
  });
}

// "\n" and "\N" stand for line feeds.
void ReplaceLineFeeds(CString &strLine) {
  CHAR *pchOut = strLine.Buffer();
  for (const CHAR *pch = strLine.Text(); *pch != 0; pch++) {
    if (pch[0] == '\\' && (pch[1] == 'n' || pch[1] == 'N')) {
      *pchOut++ = '\n';
      pch++;
    } else {
      *pchOut++ = *pch;
    }
  }
  if (!strLine.IsEmpty()) *pchOut = 0;
}

// The count in front of the entries, after blank lines; -1 when it is
// missing or negative. The rest of its line is left in strRest.
INDEX ReadEntryCount(CStream &strm, CString &strRest) {
  while (!strm.IsAtEOF()) {
    const CString strLine = strm.ReadLine();
    const CHAR *pch = strLine.Text();
    while (*pch == ' ') pch++;
    if (*pch == 0) continue;
    INDEX ct = -1;
    const INDEX ctUsed = strScanF(pch, "%1", &ct);
    if (ctUsed < 0 || ct < 0) return -1;
    pch += ctUsed;
    while (*pch == ' ') pch++;
    strRest = pch;
    return ct;
  }
  return -1;
}

}  // namespace

const char *strTranslate(const char *strMessage) {
  if (strMessage == nullptr || std::strcmp(strMessage, "=") == 0) return strMessage;
  const CHAR *pchEquals = std::strchr(strMessage, '=');
  if (pchEquals == nullptr) return strMessage;
  if (!trn_bIndexReady || Index().Count() == 0) return pchEquals + 1;
  const CHAR *pchKey = SkipMarkers(strMessage, pchEquals);
  const INDEX iEntry = FindEntry(pchKey, INDEX(pchEquals - pchKey));
  return iEntry >= 0 ? Entries()[iEntry].te_strText.Text() : pchEquals + 1;
}

void strLoadTransTable(const CHAR *strFileName) {
  CStaticStackArray<TransTable> &att = Tables();
  for (INDEX i = 0; i < att.Count(); i++) {
    if (std::strcmp(att[i].tt_strFileName, strFileName) == 0) return;
  }
  CStream strm;
  try {
    strm.LoadFileToMemory(strFileName);
    strm.DetectTextEncoding();
  } catch (CException &ex) {
    conWarning("%1", ex.GetMessage());
    return;
  }
  if (!trn_bIndexReady) {
    Index().Init(TRN_BUCKETS, 2, 1);
    trn_bIndexReady = TRUE;
  }

  CString strLine;
  const INDEX ctDeclared = ReadEntryCount(strm, strLine);
  if (ctDeclared < 0) {
    conWarning("Missing entries number from the '%1' translation table.\n", strFileName);
    return;
  }
  TransTable tt;
  tt.tt_strFileName = strFileName;
  // The count only reserves room: never more than the rest of the file can
  // fill, at two bytes ("=" and a line end) a pair at least.
  const SQUAD slPairsThatFit = (SQUAD(strm.GetSize()) - SQUAD(strm.GetPos())) / 2 + 1;
  const SQUAD slReserve = SQUAD(ctDeclared) < slPairsThatFit ? SQUAD(ctDeclared) : slPairsThatFit;
  tt.tt_aPairs.Reserve(INDEX((slReserve + 15) / 16 * 16));
  // What followed the count on its line is the first entry's line.
  for (BOOL bFirst = TRUE; bFirst || !strm.IsAtEOF(); bFirst = FALSE) {
    if (!bFirst) strLine = strm.ReadLine();
    ReplaceLineFeeds(strLine);
    const CHAR *pchEquals = std::strchr(strLine, '=');
    if (pchEquals == nullptr) continue;
    TransEntry &te = tt.tt_aPairs.Push();
    te.te_strKey = CString(strLine.Text(), INDEX(pchEquals - strLine.Text()));
    te.te_strText = str_strTransPrefix + (pchEquals + 1);
  }
  // Only a table read whole reaches the lookup.
  CStaticStackArray<TransEntry> &ate = Entries();
  tt.tt_iFirstEntry = ate.Count();
  for (INDEX i = 0; i < tt.tt_aPairs.Count(); i++) {
    ate.Push(tt.tt_aPairs[i]);
    Index().Insert(ate.Count() - 1, strHash(tt.tt_aPairs[i].te_strKey));
  }
  tt.tt_ctPairs = tt.tt_aPairs.Count();
  att.Push() = std::move(tt);
}

void strUnloadTransTable(const CHAR *strFileName) {
  const CStaticStackArray<TransTable> &att = Tables();
  for (INDEX i = 0; i < att.Count(); i++) {
    const TransTable &tt = att[i];
    if (std::strcmp(tt.tt_strFileName, strFileName) != 0) continue;
    // The node of this table's own entry goes; another table's entry of the
    // same key stays found.
    for (INDEX iPair = 0; iPair < tt.tt_ctPairs; iPair++) {
      Index().Remove(tt.tt_iFirstEntry + iPair, strHash(tt.tt_aPairs[iPair].te_strKey));
    }
    return;
  }
}

INDEX strGetTransTableCount(void) { return Tables().Count(); }

void strLoadTransTableFolder(const CHAR *strFolder) {
  const CString strOwn = strIsEmpty(strFolder) ? CString(TRN_OWN_LOCALE_FOLDER) : CString(strFolder);
  CStaticStackArray<CString> astrFiles;
  if (strCompareNoCase(strOwn, TRN_OWN_LOCALE_FOLDER) == 0) {
    astrFiles = filFindFiles(strOwn, "*.tbl");
  } else {
    filListTree(strOwn, "*.tbl", astrFiles);
  }
  for (INDEX i = 0; i < astrFiles.Count(); i++) {
    try {
      strLoadTransTable(astrFiles[i]);
    } catch (CException &ex) {
      conError("%1\n", ex.GetMessage());
    }
  }
}

void strLoadTransTables(void) {
  const CString strLocalePart = str_strCurrentLocale.IsEmpty() ? CString() : str_strCurrentLocale + "/";
  CStaticStackArray<TransTable> &att = Tables();
  for (INDEX i = 0; i < att.Count(); i++) strUnloadTransTable(att[i].tt_strFileName);
  att.Clear();
  strLoadTransTableFolder(str_strLocaleDir + strLocalePart);
}

void strReloadTransTables(const CHAR *strLocale) {
  str_strCurrentLocale = strLocale;
  try {
    strLoadTransTables();
  } catch (CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
}

// Console variables: the console and configuration files set them by name.
MD_DECLARATIONS(Core) {
  MD_VARIABLE(CString, str_strTransPrefix, MGF_COMPLETION)
  MD_VARIABLE(CString, str_strLocaleDir, MGF_COMPLETION)
  MD_VARIABLE(CString, str_strCurrentLocale, MGF_COMPLETION)
}
