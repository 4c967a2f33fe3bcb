/*
 * Keeps dialog-owned values in step with the controls bound to them. Init registers the value's
 * address with a data path root. For strings, a watcher compares the text with its last copy, and
 * a difference leads through CallValueChanged to OnChanged, which marks the root changed.
 */
#include "gui/dialogs/common/dialog_values.h"

#include "core/text/compare.h"

namespace {
// The generic listener: the value's own change operation.
void CallValueChanged(void *pvUser) { static_cast<CStringDialogValue *>(pvUser)->OnChanged(); }
}  // namespace

void CStringWatcher::Update(void) {
  if (sw_pstrWatched == nullptr) return;
  // A change of case alone, "Abc" to "ABC", counts as none and leaves the old copy.
  if (strCompareNoCase(sw_pstrWatched->Text(), sw_strLast.Text()) == 0) return;
  // Stored before the callbacks run, so a nested Update does not report the same change again.
  sw_strLast = *sw_pstrWatched;
  for (INDEX i = 0; i < sw_adlCallbacks.Count(); i++) sw_adlCallbacks[i].dvl_pfCallback(sw_adlCallbacks[i].dvl_pvUser);
}

CStringDialogValue::CStringDialogValue(void) : sdv_dprRoot(strGetStringDataType()) {
  sdv_apstrValues.SetGrowStep(16);
  sdv_adlListeners.SetGrowStep(16);
}

CStringDialogValue::~CStringDialogValue(void) {
  if (sdv_ulFlags & 1) sdv_swWatcher.Cancel();
}

void CStringDialogValue::Init(CDataType *pdtType, const char *strText, BOOL bWatch) {
  sdv_pdtType = pdtType;
  sdv_strValue = strText != nullptr ? strText : "";
  sdv_apstrValues.Push(&sdv_strValue);
  sdv_dprRoot.dpol_pdtElement = pdtType;
  sdv_dprRoot.AddObject(&sdv_strValue);
  sdv_swWatcher.sw_pstrWatched = &sdv_strValue;
  // Seeds the copy, so the first poll does not report the initial text as a change.
  if (strCompareNoCase(sdv_swWatcher.sw_strLast.Text(), sdv_strValue.Text()) != 0) {
    sdv_swWatcher.sw_strLast = sdv_strValue;
  }
  sdv_adlListeners.Push({this, &CallValueChanged});
  sdv_swWatcher.sw_adlCallbacks.Push({this, &CallValueChanged});
  if (bWatch) {
    sdv_ulFlags |= 1;
    sdv_swWatcher.Request();
  }
}

void CStringDialogValue::OnChanged(void) { sdv_dprRoot.MarkChanged(); }

CBoolDialogValue::CBoolDialogValue(void) {}

void CBoolDialogValue::Init(CDataType *pdtType, BOOL bValue) {
  bdv_bValue = bValue;
  bdv_dprRoot.dpol_pdtElement = pdtType;
  bdv_dprRoot.AddObject(&bdv_bValue);
}
