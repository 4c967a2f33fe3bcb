#pragma once
// Upkeep of the resource proxies: freeing the unused ones, listing them, and
// turning a file's proxy-capable references back into proxies so that the
// resources behind them can be freed and reloaded on demand.

#include "core/types.h"

class CResourceFile;

// Holds the thread-list gate for its scope: no worker (the loader among them)
// is active or can become active meanwhile, so no file or proxy changes under
// the freeing operations.
class CThreadListGate {
public:
  CThreadListGate(void);
  ~CThreadListGate(void);
  CThreadListGate(const CThreadListGate &) = delete;
  CThreadListGate &operator=(const CThreadListGate &) = delete;
};

// Deletes every proxy that nothing references, and drops the loaded resource
// of each referenced revertible proxy so that its next resolve loads again.
// Holds the thread-list gate, then the proxy-list mutex.
void resFreeUnusedProxies(void);
// Sorts the proxy list (by references, file, name or ID) and prints it with
// a total, under the proxy-list mutex. The list keeps the sorted order.
void resDumpResourceProxies(void);
// Makes every proxy whose result is a resource of the file (held or exposed
// by it) forget that result, so that its next resolve loads the file again;
// called before the file is deleted. Takes the proxy-list mutex, so a caller
// holding the stock mutex takes it first.
void resForgetFileInProxies(CResourceFile *prf);
// Points every Ptr member flagged 0x40000 in the file's resources' graphs
// that refers to a resource of a file at a deferred proxy by ID of that
// resource instead; returns how many pointers changed.
INDEX resRevertToProxies(CResourceFile *prf);
