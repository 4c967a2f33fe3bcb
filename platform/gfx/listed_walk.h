#pragma once
// Walks of a process-wide list of live objects that other threads make and
// end as well (textures and vertex buffers, on the loader thread too). A walk
// works on one listed object at a time with the list's mutex let go, since
// the work reads files and calls the graphics layer; the object is pinned for
// that time, and an object that ends leaves its list first thing in its
// destructor, waiting there while a walk works on it. The walk takes a copy
// of the list first and visits what is still listed when its turn comes, so
// that an object ended (and swapped out of its place) meanwhile neither ends
// the walk early nor makes it skip another.

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "core/containers/static_stack_array.h"
#include "core/types.h"

// The objects of one list that walks work on now. Every call is made with the
// list's mutex held.
class CListedWalkPins {
public:
  void Pin(const void *pv) { lwp_apv.push_back(pv); }
  void Unpin(const void *pv) {
    const auto it = std::find(lwp_apv.begin(), lwp_apv.end(), pv);
    if (it != lwp_apv.end()) lwp_apv.erase(it);
    lwp_cv.notify_all();
  }
  // Waits, letting the held list mutex go meanwhile, until no walk works on
  // the object.
  void WaitUntilFree(std::unique_lock<std::mutex> &ul, const void *pv) {
    lwp_cv.wait(ul, [this, pv] { return std::find(lwp_apv.begin(), lwp_apv.end(), pv) == lwp_apv.end(); });
  }

private:
  std::condition_variable lwp_cv;
  std::vector<const void *> lwp_apv;
};

// Takes the object off the list (the last entry takes its place) and waits
// until no walk works on it; the list's mutex is taken here. Nothing happens
// when the object is not listed (a second call from a base's destructor).
template <class T>
void lwUnlist(std::mutex &mx, CStaticStackArray<T *> &ap, CListedWalkPins &lwp, const T *pObject) {
  std::unique_lock<std::mutex> ul(mx);
  for (INDEX i = 0; i < ap.Count(); i++) {
    if (ap[i] != pObject) continue;
    ap[i] = ap[ap.Count() - 1];
    ap.ssa_ctUsed--;
    break;
  }
  lwp.WaitUntilFree(ul, pObject);
}

// Calls fnVisit(object, visited so far, listed at the start) for every object
// listed when the walk starts and still listed at its turn, the object pinned
// for the call. fnEnter runs before an object is pinned and its result lives
// through the call: it takes what the call's work takes before the pin, in
// the documented order, so that an end which waits for the pin never holds
// what the work waits for.
template <class T, class FEnter, class FVisit>
void lwWalk(std::mutex &mx, CStaticStackArray<T *> &ap, CListedWalkPins &lwp, FEnter fnEnter, FVisit fnVisit) {
  std::vector<T *> apListed;
  {
    std::lock_guard<std::mutex> lg(mx);
    apListed.assign(ap.Count() > 0 ? &ap[0] : nullptr, ap.Count() > 0 ? &ap[0] + ap.Count() : nullptr);
  }
  const INDEX ctListed = INDEX(apListed.size());
  for (INDEX i = 0; i < ctListed; i++) {
    T *pObject = apListed[size_t(i)];
    auto held = fnEnter();
    {
      std::lock_guard<std::mutex> lg(mx);
      // Usually still in its place; otherwise looked for.
      BOOL bListed = i < ap.Count() && ap[i] == pObject;
      for (INDEX j = 0; !bListed && j < ap.Count(); j++) bListed = ap[j] == pObject;
      if (!bListed) continue;
      lwp.Pin(pObject);
    }
    fnVisit(pObject, i, ctListed);
    std::lock_guard<std::mutex> lg(mx);
    lwp.Unpin(pObject);
    (void)held;
  }
}
