#pragma once
// The console's global state, shared by the files of the console. Everything
// here is guarded by the console mutex.

#include "core/containers/static_stack_array.h"
#include "core/log/console.h"
#include "core/log/console_hold.h"
#include "core/log/history.h"
#include "core/threads/mutex.h"

#include <cstdio>

constexpr INDEX CON_PRINTONCE = 10;  // entries of the print-once list

struct ConsoleLineHandler {
  ConLineHandler clh_pfHandler;
  void *clh_pvData;
};

// A text written while the output is held, or the line the hold waits for
// (its writer, with no text).
struct ConsoleHeldText {
  ULONG cht_ulType = 0;
  CString cht_strText;
  ConHeldLineWriter cht_pfWriter = nullptr;
};

struct ConsolePrintOnce {
  CString cpo_strText;
  ULONG cpo_ulType;
};

struct ConsoleGlobals {
  CMutex cg_mxConsole;
  ULONG cg_aulMasks[CON_CHANNELS] = {0x4u, 0xFFFFFFF8u, 0xFFFFFFFFu, 0xFFFFFFFDu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  BOOL cg_abPrefix[CON_CHANNELS] = {TRUE, TRUE, TRUE, TRUE, TRUE, TRUE};
  // A disabled channel receives nothing, whatever its mask says.
  BOOL cg_abEnabled[CON_CHANNELS] = {TRUE, TRUE, TRUE, TRUE, TRUE, TRUE};
  FILE *cg_apfileChannel[CON_CHANNELS] = {};  // files of channels 3 to 5
  SLONG cg_slPrefixWidth = 6;
  BOOL cg_bLineOpen = FALSE;
  ULONG cg_ulLineType = 0;
  BOOL cg_bLineHandlers = TRUE;
  CStaticStackArray<ConsoleLineHandler> cg_aclhHandlers;
  CConsoleHistory cg_chHistory;
  ConsolePrintOnce cg_acpoPrintOnce[CON_PRINTONCE];
  INDEX cg_ctPrintOnce = 0;
  // While held, texts wait here in the order they were written.
  BOOL cg_bHolding = FALSE;
  BOOL cg_bReleasing = FALSE;  // the held texts are being written
  BOOL cg_bCollecting = FALSE;  // the standard output's text collects for one write
  BOOL cg_bExitReleaseSet = FALSE;  // the exit's release is registered
  CStaticStackArray<ConsoleHeldText> cg_achtHeld;
};

// Built on first use and never destroyed, so that messages printed while the
// process ends still find the console.
ConsoleGlobals &conGlobals(void);

// Writes what is held, in order (the console mutex held). Whatever reads or
// changes where the output goes does this first, so that the held texts go
// where they would have gone.
void conReleaseHeldLocked(ConsoleGlobals &cg);

// The first channel with a file of its own.
constexpr INDEX CON_FIRSTFILECHANNEL = 3;

// True when the channel number is valid (code guard otherwise).
BOOL conIsValidChannel(INDEX iChannel);
BOOL conIsFileChannel(INDEX iChannel);
