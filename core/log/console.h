#pragma once
// The console: every message of the system is a formatted text with a type.
// The console keeps the recent output in a 16 KB history ring and writes each
// line to up to six channels whose type masks select what they receive:
// channels 0 and 1 share standard output, channel 2 is kept for clients, and
// channels 3 to 5 write to log files.

#include "core/format/print.h"
#include "core/log/fatal.h"

#include <cstddef>

// Message types, one bit each.
enum ConsoleMessageType : ULONG {
  CMT_NONE = 0,
  CMT_LOG = 1,
  CMT_TRACE = 2,
  CMT_INFO = 4,
  CMT_DEBUG = 8,
  CMT_WARNING = 16,
  CMT_ERROR = 32,
  CMT_FATAL = 64,
};

constexpr INDEX CON_CHANNELS = 6;

// Writing messages.
void conPrintV(ULONG ulType, const char *strFormat, const FormatArgList &fal);
template <typename... Args> inline void conPrint(ULONG ulType, const char *strFormat, const Args &...args) {
  const auto faa = fmtMakeArgs(args...);
  conPrintV(ulType, strFormat, faa.List());
}
template <typename... Args> inline void conLog(const char *strFormat, const Args &...args) {
  conPrint(CMT_LOG, strFormat, args...);
}
template <typename... Args> inline void conTrace(const char *strFormat, const Args &...args) {
  conPrint(CMT_TRACE, strFormat, args...);
}
template <typename... Args> inline void conInfo(const char *strFormat, const Args &...args) {
  conPrint(CMT_INFO, strFormat, args...);
}
template <typename... Args> inline void conDebug(const char *strFormat, const Args &...args) {
  conPrint(CMT_DEBUG, strFormat, args...);
}
template <typename... Args> inline void conWarning(const char *strFormat, const Args &...args) {
  conPrint(CMT_WARNING, strFormat, args...);
}
template <typename... Args> inline void conError(const char *strFormat, const Args &...args) {
  conPrint(CMT_ERROR, strFormat, args...);
}

// Writes unless the same type and text (ignoring ASCII case) is among the
// last 10 messages printed through it.
void conPrintOnceV(ULONG ulType, const char *strFormat, const FormatArgList &fal);
template <typename... Args> inline void conPrintOnce(ULONG ulType, const char *strFormat, const Args &...args) {
  const auto faa = fmtMakeArgs(args...);
  conPrintOnceV(ulType, strFormat, faa.List());
}
// Forgets the messages printed once, as in a new process. Only the test runner
// calls it, before each test, so that a test sees its own once-only warnings
// whatever ran before it in the same process.
void conForgetPrintedOnce(void);

// The type's prefix at the current prefix width ("INF:  ", or "INF:   " once
// a log file got the history); "???:  " for an unknown type.
const char *conGetTypePrefix(ULONG ulType);

// Channel settings.
void conSetChannelMask(INDEX iChannel, ULONG ulMask);
ULONG conGetChannelMask(INDEX iChannel);
void conEnableChannelPrefix(INDEX iChannel);
void conDisableChannelPrefix(INDEX iChannel);
BOOL conIsChannelPrefixEnabled(INDEX iChannel);
// Output to a channel on and off, keeping its mask; every channel starts on.
void conEnableChannel(INDEX iChannel);
void conDisableChannel(INDEX iChannel);
BOOL conIsChannelEnabled(INDEX iChannel);

// Line-end handlers: called in order, under the console mutex, whenever a
// line ends. A handler must not wait for another thread that prints.
typedef void (*ConLineHandler)(void *pvData);
void conEnableLineHandlers(void);
void conDisableLineHandlers(void);
BOOL conAreLineHandlersEnabled(void);
void conAddLineHandler(ConLineHandler pfHandler, void *pvData);
// Removes every equal pair, keeping the order of the rest.
void conRemoveLineHandler(ConLineHandler pfHandler, void *pvData);

// Log files of channels 3 to 5. A file that cannot be opened leaves the
// channel without one; nothing is logged, and the error number is the result
// (0 when it opened). A symbolic link at the name is refused (ELOOP): a log
// is never written through one.
SLONG conOpenLogFile(INDEX iChannel, const CString &strPath, const char *strMode);
// The same for a file already open for writing (a descriptor, which the
// channel then owns, also when it cannot take it: the error number).
SLONG conOpenLogFileFromDescriptor(INDEX iChannel, SLONG hFile);
// The same; an exception is logged as an error and swallowed.
void conOpenLogFileSafe(INDEX iChannel, const CString &strPath, const char *strMode);
void conCloseLogFile(INDEX iChannel);
// Signal-safe: the bytes straight into every open log file, past the
// streams' buffers and without a lock (what a crash still has to say).
void conWriteToLogFilesSafe(const char *pch, size_t ct);
// The start banner and the whole history into the channel's file.
void conWriteHistoryToChannel(INDEX iChannel);

// Line i of the history, 0 the newest; type 0 and empty text out of range.
void conGetHistoryLine(INDEX iLine, ULONG &ulType, CString &strText);

// The six channel masks and the line-handler flag, saved and put back.
class CConsoleState {
public:
  BOOL cs_bLineHandlers = FALSE;
  ULONG cs_aulMasks[CON_CHANNELS] = {};

  // Saves, then mutes every channel and turns the line handlers off.
  void SaveAndMute(void);
  void RestoreChannel(INDEX iChannel);
  void Restore(void);
};

// Raises a fatal error: an FTL line, the message box, exit code 1.
[[noreturn]] void conFatalErrorV(const char *strFormat, const FormatArgList &fal);
template <typename... Args> [[noreturn]] inline void conFatalError(const char *strFormat, const Args &...args) {
  const auto faa = fmtMakeArgs(args...);
  conFatalErrorV(strFormat, faa.List());
}
