/*
 * Stamps a new string's header from the timer's counter; clearing empties both texts without a new
 * stamp.
 */
#include "core/translation/trans_string.h"

#include "core/format/print.h"
#include "core/time/timer.h"

CTransString::CTransString(void) {
  const ULONG ulTicks = ULONG(timGetCounter());
  ts_strHeader = strPrintF("%1", strFmt(ulTicks, "08X"));
}

void CTransString::Clear(void) {
  ts_strHeader.Clear();
  ts_strValue.Clear();
}
