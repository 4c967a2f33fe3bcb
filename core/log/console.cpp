/*
 * Text of a given type enters here, is cut at line feeds, and goes piece by piece to the history,
 * to standard output and to the log files whose masks accept the type. One state object, guarded
 * by one mutex, holds the masks, the open line, the handlers and a queue of held texts. While
 * holding is on, texts are queued instead of written, and a release later plays them back in order
 * through the same path. Changing a setting or reading the history releases the queue first, so
 * held texts are written under the settings in force before the change. Functions here call one
 * another with the mutex held, so its owner must be able to lock it again.
 */
#include "core/log/console.h"

#include "core/errors/code_guard.h"
#include "core/log/console_globals.h"
#include "core/log/console_hold.h"
#include "core/log/line_writer.h"
#include "core/meta/types/declare.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "os/os_crash.h"

// The object is built in raw static storage on the first call, and no destructor is registered for
// it. Exit handlers and destructors of other statics can therefore still print, whatever order
// they run in.
ConsoleGlobals &conGlobals(void) {
  alignas(ConsoleGlobals) static unsigned char _aubStorage[sizeof(ConsoleGlobals)];
  static ConsoleGlobals *_pcg = new (_aubStorage) ConsoleGlobals;
  return *_pcg;
}

BOOL conIsValidChannel(INDEX iChannel) { return !CODEGUARD_FAILS(iChannel >= 0 && iChannel < CON_CHANNELS); }

BOOL conIsFileChannel(INDEX iChannel) {
  return !CODEGUARD_FAILS(iChannel >= CON_FIRSTFILECHANNEL && iChannel < CON_CHANNELS);
}

namespace {

// Prefixes of six characters, then with the third blank of the wide form.
const char *const _astrPrefixes[2][8] = {
    {"LOG:  ", "TRC:  ", "INF:  ", "DBG:  ", "WRN:  ", "ERR:  ", "FTL:  ", "???:  "},
    {"LOG:   ", "TRC:   ", "INF:   ", "DBG:   ", "WRN:   ", "ERR:   ", "FTL:   ", "???:   "},
};

// The channel's mask, or none while the channel is disabled.
ULONG ActiveMask(const ConsoleGlobals &cg, INDEX iChannel) {
  // Disabling acts as a mask of 0 without touching the stored mask, so enabling the channel again
  // brings back the same selection.
  return cg.cg_abEnabled[iChannel] ? cg.cg_aulMasks[iChannel] : 0;
}

// The two masks are joined because both channels end in the same stream: a type accepted by both
// is still written once.
BOOL StdoutAccepts(const ConsoleGlobals &cg, ULONG ulType) {
  return (ulType & (ActiveMask(cg, 0) | ActiveMask(cg, 1))) != 0;
}

// While the held texts are released, what goes to the standard output
// collects here and leaves in one write at the end: a few hundred lines
// would otherwise take a system call each, the console locked throughout.
// A crash on the way writes what has collected (conWriteCollectedSafe).
constexpr size_t CT_COLLECTED = 32768;
char con_achCollected[CT_COLLECTED];
std::atomic<size_t> con_ctCollected{0};
std::atomic<SLONG> con_iCollectedDescriptor{-1};

// Collects for as long as it lives, and writes what collected at its end,
// an exception's too.
class CCollecting {
public:
  // The descriptor is stored before collecting is switched on, since Collect may have to write to
  // it with the very first text.
  explicit CCollecting(ConsoleGlobals &cg) : co_cg(cg) {
    // Whatever the stream holds goes first, so that the order stays.
    std::fflush(stdout);
    con_iCollectedDescriptor.store(osGetStreamDescriptor(stdout));
    co_cg.cg_bCollecting = TRUE;
  }
  // What is left goes out before the flag drops; otherwise later direct writes could overtake
  // collected text.
  ~CCollecting() {
    conWriteCollectedSafe();
    co_cg.cg_bCollecting = FALSE;
  }
  CCollecting(const CCollecting &) = delete;
  CCollecting &operator=(const CCollecting &) = delete;

private:
  ConsoleGlobals &co_cg;
};

// Keeps the order of bytes when the buffer runs full. With 30000 bytes held, 2768 are free, so a
// text of 3000 first empties the buffer and then starts it anew. A text larger than the whole
// buffer is written directly, after the earlier bytes have left.
void Collect(const char *pch, size_t ct) {
  if (ct > CT_COLLECTED - con_ctCollected.load()) conWriteCollectedSafe();
  if (ct > CT_COLLECTED) {
    osWriteFile(con_iCollectedDescriptor.load(), pch, ct);
    return;
  }
  const size_t ctHeld = con_ctCollected.load();
  std::memcpy(con_achCollected + ctHeld, pch, ct);
  // The count grows only after the copy, so a crash in between writes no bytes that were not yet
  // filled in.
  con_ctCollected.store(ctHeld + ct);
}

void WriteStdout(ConsoleGlobals &cg, const char *pch, size_t ct) {
  if (cg.cg_bCollecting) {
    Collect(pch, ct);
    return;
  }
  std::fwrite(pch, 1, ct, stdout);
  std::fflush(stdout);
}

// The flush also sends a prefix that BufferPrefix left waiting in this stream.
void WriteFile(FILE *pfile, const char *pch, size_t ct) {
  std::fwrite(pch, 1, ct, pfile);
  std::fflush(pfile);
}

// A line's prefix waits in the stream's buffer for the text that follows it
// at once: the two leave in one write, not a system call each.
void BufferPrefix(FILE *pfile, const char *pch, size_t ct) { std::fwrite(pch, 1, ct, pfile); }

void CallLineHandlers(ConsoleGlobals &cg) {
  if (!cg.cg_bLineHandlers) return;
  // Index by index: a handler may add or remove handlers.
  for (INDEX i = 0; i < cg.cg_aclhHandlers.Count(); i++) {
    // Taken by value, because the handler may change the array this entry lives in.
    const ConsoleLineHandler clh = cg.cg_aclhHandlers[i];
    clh.clh_pfHandler(clh.clh_pvData);
  }
}

// Ends the open line with a line feed wherever it went.
void CloseLine(ConsoleGlobals &cg) {
  const ULONG ulType = cg.cg_ulLineType;
  cg.cg_chHistory.Append("\n", 1);
  if (StdoutAccepts(cg, ulType)) WriteStdout(cg, "\n", 1);
  for (INDEX i = CON_FIRSTFILECHANNEL; i < CON_CHANNELS; i++) {
    if (cg.cg_apfileChannel[i] != nullptr && (ulType & ActiveMask(cg, i))) WriteFile(cg.cg_apfileChannel[i], "\n", 1);
  }
  // The line is marked closed before the handlers run, so a handler that prints begins a line of
  // its own instead of closing this one again.
  cg.cg_bLineOpen = FALSE;
  cg.cg_ulLineType = 0;
  CallLineHandlers(cg);
}

void BeginLine(ConsoleGlobals &cg, ULONG ulType) {
  cg.cg_bLineOpen = TRUE;
  cg.cg_ulLineType = ulType;
  // The history stores the type and not the prefix, so a reader of a history line gets the bare
  // text.
  cg.cg_chHistory.BeginRecord(UBYTE(ulType));
  const char *strPrefix = conGetTypePrefix(ulType);
  const size_t ctPrefix = size_t(cg.cg_slPrefixWidth);
  // One prefix is written if either channel both accepts the type and has its prefix on; the other
  // channel's prefix setting cannot suppress it, as they share the stream.
  const BOOL bStdout =
      ((ulType & ActiveMask(cg, 0)) && cg.cg_abPrefix[0]) || ((ulType & ActiveMask(cg, 1)) && cg.cg_abPrefix[1]);
  // While collecting, the prefix must go the same way as its text. Left in the stream's buffer, it
  // would come out after the collected bytes, which bypass the stream.
  if (bStdout && cg.cg_bCollecting) {
    Collect(strPrefix, ctPrefix);
  } else if (bStdout) {
    BufferPrefix(stdout, strPrefix, ctPrefix);
  }
  for (INDEX i = CON_FIRSTFILECHANNEL; i < CON_CHANNELS; i++) {
    if (cg.cg_apfileChannel[i] != nullptr && (ulType & ActiveMask(cg, i)) && cg.cg_abPrefix[i]) {
      BufferPrefix(cg.cg_apfileChannel[i], strPrefix, ctPrefix);
    }
  }
}

// Pieces of one type continue the open line, while another type ends it first. With prefixes on,
// info "abc" followed by error "x\n" gives "INF:  abc", a line feed, then "ERR:  x" and its line
// feed. The piece may hold a line feed only as its last character, which conWriteText ensures.
void WritePiece(ConsoleGlobals &cg, ULONG ulType, const char *pch, SLONG ct) {
  if (cg.cg_bLineOpen && cg.cg_ulLineType != ulType) CloseLine(cg);
  if (!cg.cg_bLineOpen) BeginLine(cg, ulType);
  cg.cg_chHistory.Append(pch, ct);
  if (StdoutAccepts(cg, ulType)) WriteStdout(cg, pch, size_t(ct));
  for (INDEX i = CON_FIRSTFILECHANNEL; i < CON_CHANNELS; i++) {
    if (cg.cg_apfileChannel[i] != nullptr && (ulType & ActiveMask(cg, i))) {
      WriteFile(cg.cg_apfileChannel[i], pch, size_t(ct));
    }
  }
  if (ct > 0 && pch[ct - 1] == '\n') {
    cg.cg_bLineOpen = FALSE;
    cg.cg_ulLineType = 0;
    CallLineHandlers(cg);
  }
}

}  // namespace

// Cuts the text after each line feed: "a\nb" becomes a piece of 2 characters that ends its line
// and one of 1 that leaves its line open for the next call. An empty text writes nothing and opens
// no line.
void conWriteText(ULONG ulType, const char *strText) {
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  if (cg.cg_bHolding) {
    ConsoleHeldText &cht = cg.cg_achtHeld.PushGrowing();
    cht.cht_ulType = ulType;
    cht.cht_strText = strText;
    return;
  }
  const char *pch = strText;
  while (*pch != 0) {
    const char *pchLineFeed = std::strchr(pch, '\n');
    const SLONG ct = pchLineFeed != nullptr ? SLONG(pchLineFeed - pch + 1) : SLONG(std::strlen(pch));
    WritePiece(cg, ulType, pch, ct);
    pch += ct;
  }
}

void conPrintV(ULONG ulType, const char *strFormat, const FormatArgList &fal) {
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  // The finished text is passed on as plain characters, so percent signs that came in through
  // arguments are not formatted a second time.
  const CString strText = strPrintFV(strFormat, fal);
  conWriteText(ulType, strText.Text());
}

namespace {
// A process that ends through exit still writes what is held; one that ends
// at once does not.
void ReleaseHeldAtExit(void) { conReleaseHeld(); }
}  // namespace

// Queues the writer at this point and turns holding on, so texts printed afterwards line up behind
// whatever it will write. The exit handler is registered once, however often holding starts.
void conHoldForLine(ConHeldLineWriter pfWriter) {
  if (CODEGUARD_FAILS(pfWriter != nullptr)) return;
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  if (!cg.cg_bExitReleaseSet) {
    cg.cg_bExitReleaseSet = TRUE;
    std::atexit(&ReleaseHeldAtExit);
  }
  cg.cg_bHolding = TRUE;
  cg.cg_achtHeld.PushGrowing().cht_pfWriter = pfWriter;
}

// The caller must hold the console mutex.
void conReleaseHeldLocked(ConsoleGlobals &cg) {
  // A release from within a release (a line handler that reads the history)
  // leaves the rest to the outer one: what follows was not written yet.
  if (cg.cg_achtHeld.Count() == 0 || cg.cg_bReleasing) return;
  cg.cg_bReleasing = TRUE;
  // Holding must be off before the loop, or conWriteText would put each text back into the queue
  // instead of writing it.
  cg.cg_bHolding = FALSE;
  {
    // The inner block ends the collecting, and so writes the collected output, before the queue is
    // cleared and the release is marked as over.
    const CCollecting co(cg);
    for (INDEX i = 0; i < cg.cg_achtHeld.Count(); i++) {
      // Moved out: what the writing adds may move the storage.
      const ConsoleHeldText cht = std::move(cg.cg_achtHeld[i]);
      // An entry is either a writer to call or a type with its text; the writer pointer tells
      // which.
      if (cht.cht_pfWriter != nullptr) {
        cht.cht_pfWriter();
      } else {
        conWriteText(cht.cht_ulType, cht.cht_strText.Text());
      }
    }
  }
  cg.cg_achtHeld.Clear();
  cg.cg_bHolding = FALSE;
  cg.cg_bReleasing = FALSE;
}

void conWriteCollectedSafe(void) {
  // Taking the count and zeroing it in one step keeps a second call, such as from a crash during
  // the write, from writing the same bytes again. No lock is taken.
  const size_t ct = con_ctCollected.exchange(0);
  if (ct > 0) osWriteFile(con_iCollectedDescriptor.load(), con_achCollected, ct);
}

void conReleaseHeld(void) {
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  conReleaseHeldLocked(cg);
}

const char *conGetTypePrefix(ULONG ulType) {
  INDEX iType = 7;
  for (INDEX i = 0; i < 7; i++) {
    if (ulType == (1u << i)) iType = i;
  }
  return _astrPrefixes[conGlobals().cg_slPrefixWidth > 6 ? 1 : 0][iType];
}

void conSetChannelMask(INDEX iChannel, ULONG ulMask) {
  if (!conIsValidChannel(iChannel)) return;
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  conReleaseHeldLocked(cg);
  cg.cg_aulMasks[iChannel] = ulMask;
}

ULONG conGetChannelMask(INDEX iChannel) {
  if (!conIsValidChannel(iChannel)) return 0;
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  return cg.cg_aulMasks[iChannel];
}

namespace {
void SetChannelPrefix(INDEX iChannel, BOOL bEnabled) {
  if (!conIsValidChannel(iChannel)) return;
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  conReleaseHeldLocked(cg);
  cg.cg_abPrefix[iChannel] = bEnabled;
}
void SetChannelEnabled(INDEX iChannel, BOOL bEnabled) {
  if (!conIsValidChannel(iChannel)) return;
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  conReleaseHeldLocked(cg);
  cg.cg_abEnabled[iChannel] = bEnabled;
}

void SetLineHandlers(BOOL bEnabled) {
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  conReleaseHeldLocked(cg);
  cg.cg_bLineHandlers = bEnabled;
}
}  // namespace

void conEnableChannelPrefix(INDEX iChannel) { SetChannelPrefix(iChannel, TRUE); }
void conDisableChannelPrefix(INDEX iChannel) { SetChannelPrefix(iChannel, FALSE); }

BOOL conIsChannelPrefixEnabled(INDEX iChannel) {
  if (!conIsValidChannel(iChannel)) return FALSE;
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  return cg.cg_abPrefix[iChannel];
}

void conEnableChannel(INDEX iChannel) { SetChannelEnabled(iChannel, TRUE); }
void conDisableChannel(INDEX iChannel) { SetChannelEnabled(iChannel, FALSE); }

BOOL conIsChannelEnabled(INDEX iChannel) {
  if (!conIsValidChannel(iChannel)) return FALSE;
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  return cg.cg_abEnabled[iChannel];
}

void conEnableLineHandlers(void) { SetLineHandlers(TRUE); }
void conDisableLineHandlers(void) { SetLineHandlers(FALSE); }

BOOL conAreLineHandlersEnabled(void) {
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  return cg.cg_bLineHandlers;
}

void conAddLineHandler(ConLineHandler pfHandler, void *pvData) {
  if (CODEGUARD_FAILS(pfHandler != nullptr)) return;
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  // Held lines are released before the handler joins, so it is not called for lines printed
  // earlier.
  conReleaseHeldLocked(cg);
  cg.cg_aclhHandlers.Push(ConsoleLineHandler{pfHandler, pvData});
}

void conRemoveLineHandler(ConLineHandler pfHandler, void *pvData) {
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  conReleaseHeldLocked(cg);
  // Runs backwards so that a removal shifts only entries already checked.
  for (INDEX i = cg.cg_aclhHandlers.Count() - 1; i >= 0; i--) {
    const ConsoleLineHandler &clh = cg.cg_aclhHandlers[i];
    if (clh.clh_pfHandler == pfHandler && clh.clh_pvData == pvData) cg.cg_aclhHandlers.RemoveAt(i);
  }
}

// Releases first so that held texts count as history. When called from a handler during a release,
// that step does nothing, and the history reaches only as far as has been written.
void conGetHistoryLine(INDEX iLine, ULONG &ulType, CString &strText) {
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  conReleaseHeldLocked(cg);
  const CConsoleHistory &ch = cg.cg_chHistory;
  const SLONG iRecord = ch.FindRecord(iLine);
  if (iRecord < 0) {
    ulType = 0;
    strText.Clear();
    return;
  }
  ulType = ch.RecordType(iRecord);
  const SLONG ctText = ch.TextLength(iRecord);
  CString strLine;
  strLine.Allocate(ctText);
  if (ctText > 0) {
    for (SLONG i = 0; i < ctText; i++) strLine.Buffer()[i] = ch.TextChar(iRecord, i);
    strLine.Buffer()[ctText] = 0;
  }
  strText = std::move(strLine);
}

// Muted text still enters the history, which no mask filters. Saving twice without restoring would
// overwrite the saved masks with zeros.
void CConsoleState::SaveAndMute(void) {
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  conReleaseHeldLocked(cg);
  cs_bLineHandlers = cg.cg_bLineHandlers;
  cg.cg_bLineHandlers = FALSE;
  for (INDEX i = 0; i < CON_CHANNELS; i++) {
    cs_aulMasks[i] = cg.cg_aulMasks[i];
    cg.cg_aulMasks[i] = 0;
  }
}

// Puts back one mask only; the line handlers stay as they are until Restore.
void CConsoleState::RestoreChannel(INDEX iChannel) {
  if (!conIsValidChannel(iChannel)) return;
  conSetChannelMask(iChannel, cs_aulMasks[iChannel]);
}

void CConsoleState::Restore(void) {
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  // Texts held since the muting are written while the masks are still the muted ones, before the
  // saved ones return.
  conReleaseHeldLocked(cg);
  cg.cg_bLineHandlers = cs_bLineHandlers;
  for (INDEX i = 0; i < CON_CHANNELS; i++) cg.cg_aulMasks[i] = cs_aulMasks[i];
}

MD_DECLARATIONS(Core) {
  MD_ENUM(ConsoleMessageType, 1)
    MD_VALUE(CMT_NONE, "None")
    MD_VALUE(CMT_LOG, "Log")
    MD_VALUE(CMT_TRACE, "Trace")
    MD_VALUE(CMT_INFO, "Info")
    MD_VALUE(CMT_DEBUG, "Debug")
    MD_VALUE(CMT_WARNING, "Warning")
    MD_VALUE(CMT_ERROR, "Error")
    MD_VALUE(CMT_FATAL, "Fatal")
  MD_END_ENUM()
}
