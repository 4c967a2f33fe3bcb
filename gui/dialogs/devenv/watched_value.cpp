/*
 * Links a BOOL, edited from outside through a data path, to its listeners. An edit only changes
 * wv_bValue; the next Update finds it differing from wv_bLastSeen and runs the callbacks.
 */
#include "gui/dialogs/devenv/watched_value.h"

#include "core/meta/types/type_registry.h"

CWatchedValue::CWatchedValue(void) : wv_pdtType(mdGetType<BOOL>()), wv_dprRoot(mdGetType<BOOL>()) {
  wv_dprRoot.AddObject(&wv_bValue);
  Request();
}

CWatchedValue::~CWatchedValue(void) { Cancel(); }

void CWatchedValue::Update(void) {
  if (wv_bValue == wv_bLastSeen) return;
  // Stored before the callbacks run, so a nested Update returns at once unless a callback changed
  // the value again.
  wv_bLastSeen = wv_bValue;
  // A callback may add callbacks: the list is read afresh.
  for (INDEX i = 0; i < wv_awvlListeners.Count(); i++) {
    if (wv_awvlListeners[i].wvl_bRunning) continue;
    wv_awvlListeners[i].wvl_bRunning = TRUE;
    // Copied, since a callback that adds a listener may move the array.
    const WatchedValueListener wvl = wv_awvlListeners[i];
    wvl.wvl_pfCallback(wvl.wvl_pvOwner, wv_bValue);
    wv_awvlListeners[i].wvl_bRunning = FALSE;
  }
}

void CWatchedValue::Set(BOOL bValue) {
  wv_bValue = bValue;
  wv_bLastSeen = bValue;
  wv_dprRoot.MarkChanged();
}

void CWatchedValue::AddCallback(void *pvOwner, WatchedValueCallback pfCallback) {
  WatchedValueListener &wvl = wv_awvlListeners.Push();
  wvl.wvl_pvOwner = pvOwner;
  wvl.wvl_pfCallback = pfCallback;
}

CDataPath CWatchedValue::GetPath(void) {
  CDataPath dp;
  dp.InitWithRoot(&wv_dprRoot);
  return dp;
}
