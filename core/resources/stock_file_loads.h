#pragma once
// Stock files that a thread is reading outside the stock mutex: another
// thread asking for such a file waits for that load instead of reading the
// file again, unless waiting could deadlock.

#include "core/strings/string.h"
#include "core/types.h"

struct StockFileLoad;

// Under the stock mutex: the load of the name (after the replacement list)
// under way on any thread, or null.
StockFileLoad *resFindFileLoad(const char *strName);
// Under the stock mutex: whether this thread may wait for the load. Waiting
// is safe only for a thread that holds the stock mutex through its one call
// (ctStockDepth 1) and owns no load itself, never for the load's own thread
// and never for the loader, which other loads wait for.
BOOL resMayWaitForFileLoad(const StockFileLoad *pfl, INDEX ctStockDepth);
// Under the stock mutex (held once): waits for another thread's load; the
// mutex is released while waiting and held again on return.
void resWaitForFileLoad(StockFileLoad *pfl);
// Under the stock mutex: this thread's load of the file, which other threads
// will wait for.
StockFileLoad *resBeginFileLoad(const CString &strReplaced);
// Takes the stock mutex: the load ends and its waiters wake. Null is ignored.
void resEndFileLoad(StockFileLoad *pfl);

// How many waits for another thread's load have begun in the process, and a
// wait until that count reaches ctWaits: how a caller learns that a thread
// has come to wait for a load, without guessing at its timing.
INDEX resCountFileLoadWaits(void);
void resWaitForFileLoadWaits(INDEX ctWaits);
