#pragma once
// A BOOL that a check box can edit through the value's own data path root,
// and whose changes call back its owners: the deferred update pass compares
// it with the value seen last and calls each callback that is not already
// running. GUI thread only.

#include "core/containers/static_stack_array.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/core/scheduled_actions.h"

typedef void (*WatchedValueCallback)(void *pvOwner, BOOL bValue);

struct WatchedValueListener {
  void *wvl_pvOwner = nullptr;
  WatchedValueCallback wvl_pfCallback = nullptr;
  BOOL wvl_bRunning = FALSE;
};

class CWatchedValue : public CDeferredUpdate {
public:
  BOOL wv_bValue = FALSE;
  CDataType *wv_pdtType;
  CDataPathObjectList wv_dprRoot;  // offers the value alone, as a BOOL
  BOOL wv_bLastSeen = FALSE;
  CStaticStackArray<WatchedValueListener> wv_awvlListeners;

  CWatchedValue(void);
  // Stops the polling.
  ~CWatchedValue(void) override;
  CWatchedValue(const CWatchedValue &) = delete;
  CWatchedValue &operator=(const CWatchedValue &) = delete;

  void Update(void) override;
  // Sets the value as seen, so that no callback runs for it.
  void Set(BOOL bValue);
  void AddCallback(void *pvOwner, WatchedValueCallback pfCallback);
  // The path of the value, for a check box.
  CDataPath GetPath(void);
};
