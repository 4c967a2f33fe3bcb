#include "core/modules/config.h"

#include "core/containers/static_stack_array.h"
#include "core/errors/exception.h"
#include "core/files/file_queries.h"
#include "core/files/memory_stream.h"
#include "core/files/stream.h"
#include "core/hooks.h"
#include "core/ident/ident.h"
#include "core/lexer/lexer.h"
#include "core/log/console.h"
#include "core/modules/config_assign.h"
#include "core/modules/module.h"

using QuorvelEngine::CException;
using QuorvelEngine::CSimpleException;

namespace {
struct PendingSection {
  SLONG ps_slKind = 0;
  IDENT ps_idName;
  CString ps_strBody;
  CString ps_strFile;     // where the body stands, for messages
  SLONG ps_slLine = 0;    // the line of the body's first character
  ULONG ps_ulSerial = 0;  // tells sections apart after others were freed
};

ULONG cfg_ulLastSerial = 0;

// Owns the pending sections; those whose module never registers are freed at exit.
struct PendingList {
  CStaticStackArray<PendingSection *> pl_apps;
  ~PendingList(void) {
    for (INDEX i = 0; i < pl_apps.Count(); i++) delete pl_apps[i];
  }
};

CStaticStackArray<PendingSection *> &Pending(void) {
  static PendingList pl;
  return pl.pl_apps;
}

const LexTableEntry cfg_alteOperators[] = {
    {".", '.'}, {",", ','}, {";", ';'}, {"[", '['}, {"]", ']'}, {"(", '('}, {")", ')'},
    {"{", '{'}, {"}", '}'}, {"+", '+'}, {"-", '-'}, {"=", '='}, {"", -1},
};

void RunSection(const PendingSection &ps) {
  const CString strCommand = CString("{\n") + ps.ps_strBody + "\n}\n";
  try {
    if (cfg_pfExecuteConsoleCommand != nullptr) {
      cfg_pfExecuteConsoleCommand(strCommand);
    } else {
      cfgAssignDirectly(ps.ps_strBody, ps.ps_strFile, ps.ps_slLine);
    }
  } catch (CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
}
}  // namespace

INDEX cfgGetPendingCount(void) { return Pending().Count(); }

BOOL cfgReadConfigFile(const CHAR *strPath, SLONG slKind) {
  try {
    CStream strm;
    strm.Open(strPath, "r");
    CLexer lx;
    lx.SetOperatorTable(cfg_alteOperators, nullptr);
    lx.SetOption(LXO_HISTORY_OFF);
    lx.OpenStream(strm);
    const CString strFile = lx.GetFileName();
    const CLexToken *plt = lx.GetNextToken();
    if (plt->lt_slID == TID_EOF) return FALSE;
    if (plt->lt_slID != '[') throw CSimpleException("Expected '['");
    for (;;) {
      plt = lx.GetNextToken();
      if (plt->lt_slID != TID_IDENTIFIER) throw CSimpleException("Expected identifier");
      const IDENT idName = IDENT::FromText(plt->lt_strText.Text());
      plt = lx.GetNextToken();
      if (plt->lt_slID != ']') throw CSimpleException("Expected ']'");
      const SLONG slStart = plt->lt_slEnd + 1;
      const SLONG slBodyLine = plt->lt_slLine;
      SLONG slEnd = slStart;
      SLONG slPrevLine = plt->lt_slLine;
      BOOL bAfterHeader = TRUE;
      // A "[" inside a line is an index; one that starts a line, or follows
      // the header directly, starts the next section.
      for (;;) {
        plt = lx.GetNextToken();
        if (plt->lt_slID == TID_EOF) break;
        if (plt->lt_slID == '[' && (plt->lt_slLine != slPrevLine || bAfterHeader)) break;
        slPrevLine = plt->lt_slLine;
        slEnd = plt->lt_slEnd + 1;
        bAfterHeader = FALSE;
      }
      PendingSection *pps = new PendingSection;
      pps->ps_slKind = slKind;
      pps->ps_idName = idName;
      pps->ps_strBody = lx.GetSubstring(slStart, slEnd);
      pps->ps_strFile = strFile;
      pps->ps_slLine = slBodyLine;
      pps->ps_ulSerial = ++cfg_ulLastSerial;
      Pending().Push(pps);
      if (plt->lt_slID == TID_EOF) break;
    }
    return TRUE;
  } catch (CException &ex) {
    conError("%1\n", ex.GetMessage());
    return FALSE;
  }
}

void cfgApplyPendingAssignments(void) {
  const IDENT idGlobal = IDENT::FromText("Global");
  CStaticStackArray<PendingSection *> &apps = Pending();
  // Select first, in list order: running a section may register modules.
  CStaticStackArray<ULONG> aulSelected;
  for (INDEX i = 0; i < apps.Count(); i++) {
    if (apps[i]->ps_idName == idGlobal || modFindModule(apps[i]->ps_idName.GetText()) != nullptr) {
      aulSelected.Push(apps[i]->ps_ulSerial);
    }
  }
  for (INDEX i = 0; i < aulSelected.Count(); i++) {
    // A module that a section registers runs this again, and that call may
    // have run and freed sections selected here: only those still pending
    // are run, and each leaves the list before it runs.
    PendingSection *pps = nullptr;
    for (INDEX j = 0; j < apps.Count(); j++) {
      if (apps[j]->ps_ulSerial != aulSelected[i]) continue;
      pps = apps[j];
      apps[j] = apps[apps.Count() - 1];
      apps.ssa_ctUsed--;
      break;
    }
    if (pps == nullptr) continue;
    RunSection(*pps);
    delete pps;
    if (cfg_pfResetConsoleModule != nullptr) cfg_pfResetConsoleModule();
  }
}

void cfgExecuteConfigFile(const CHAR *strPath) {
  if (!filFileExists(strPath)) {
    conLog("Config file '%1' doesn't exist.\n", strPath);
    return;
  }
  conLog("Processing config file '%1'.\n", strPath);
  if (cfgReadConfigFile(strPath, 0)) cfgApplyPendingAssignments();
}
