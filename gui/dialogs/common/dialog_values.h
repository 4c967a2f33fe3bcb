#pragma once
// Dialog values: a value a dialog owns and its controls bind to through a
// data path rooted at the value. The string member watches its text on idle
// and tells its listeners when it changed; the BOOL member is only bound.

#include "core/containers/static_stack_array.h"
#include "core/strings/string.h"
#include "core/types.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/core/scheduled_actions.h"

// Called with the listener's user data when a watched value changed.
typedef void (*DialogValueCallback)(void *pvUser);

struct DialogValueListener {
  void *dvl_pvUser;
  DialogValueCallback dvl_pfCallback;
};

// Keeps the last text of a string and calls its callbacks when the string no
// longer equals it (ignoring ASCII case).
class CStringWatcher : public CDeferredUpdate {
public:
  const CString *sw_pstrWatched = nullptr;
  CString sw_strLast;
  CStaticStackArray<DialogValueListener> sw_adlCallbacks;

  void Update(void) override;
};

class CStringDialogValue {
public:
  ULONG sdv_ulFlags = 0;  // bit 0: the watcher is on the deferred-update list
  CString sdv_strValue;
  CDataType *sdv_pdtType = nullptr;
  CDataPathObjectList sdv_dprRoot;
  CStaticStackArray<CString *> sdv_apstrValues;
  CStringWatcher sdv_swWatcher;
  CStaticStackArray<DialogValueListener> sdv_adlListeners;

  CStringDialogValue(void);
  virtual ~CStringDialogValue(void);
  CStringDialogValue(const CStringDialogValue &) = delete;
  CStringDialogValue &operator=(const CStringDialogValue &) = delete;

  // Takes the type and the text and offers the value to bound controls;
  // with the flag the watcher polls it on idle.
  void Init(CDataType *pdtType, const char *strText, BOOL bWatch);
  // What a listener's change does: the bound controls read the value again.
  virtual void OnChanged(void);
};

class CBoolDialogValue {
public:
  BOOL bdv_bValue = FALSE;
  CDataPathObjectList bdv_dprRoot;

  CBoolDialogValue(void);
  CBoolDialogValue(const CBoolDialogValue &) = delete;
  CBoolDialogValue &operator=(const CBoolDialogValue &) = delete;
  void Init(CDataType *pdtType, BOOL bValue);
};
