/*
 * Stamps each new text with a header taken from the clock.
 */
#include "core/meta/types/trans_string.h"

#include "core/format/print.h"
#include "os/os_time.h"

CTransString::CTransString(void) {
  // Milliseconds cut to 32 bits, wrapping after about 49.7 days.
  const ULONG ulTicks = ULONG(UQUAD(osGetCounter() / (OS_COUNTER_FREQUENCY / 1000)));
  ts_strHeader = strPrintF("%1", strFmt(ulTicks, "08X"));
}

void CTransString::Clear(void) {
  ts_strHeader.Clear();
  ts_strValue.Clear();
}
