/*
 * Logs the title and message to the console and answers the caller's default result at once,
 * without asking anyone.
 */
#include "gui/dialogs/message_text.h"

#include "core/log/console.h"

// Neutral until the message dialogs exist.
SLONG guiMessageText(const CString &strTitle, const CString &strMessage, SLONG, SLONG slDefaultResult, IDENT,
                     const char *, const char *, const char *) {
  conLog("%1: %2\n", strTitle, strMessage);
  return slDefaultResult;
}
