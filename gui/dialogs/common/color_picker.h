#pragma once
// The colour picker's working record and the colour component services that
// the colour spectrum and slider controls share with it.

#include "core/color/color.h"
#include "core/containers/static_stack_array.h"
#include "core/handles/typed_handle.h"
#include "core/objects/object.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/dialogs/common/dialog.h"

enum ColorComponent : SLONG {
  GUI_CC_R = 0,
  GUI_CC_G = 1,
  GUI_CC_B = 2,
  GUI_CC_H = 3,
  GUI_CC_S = 4,
  GUI_CC_V = 5,
  GUI_CC_A = 6,
  GUI_CC_NONE = 7,
};

// One colour as hue, saturation and value, as red, green, blue and alpha
// (each 0..255), and packed.
class CColorComponents : public CObject {
public:
  MD_DECLARE_TYPE()
  SLONG cc_slH = 0;
  SLONG cc_slS = 0;
  SLONG cc_slV = 0;
  SLONG cc_slR = 0;
  SLONG cc_slG = 0;
  SLONG cc_slB = 0;
  SLONG cc_slA = 0;
  COLOR cc_col = 0;

  // The component's value; 0 for GUI_CC_NONE and anything outside.
  SLONG GetComponent(ColorComponent cc) const;
  // The packed colour from hue, saturation and value (alpha from A), or
  // from red, green, blue and alpha.
  void ColorFromHSV(void);
  void ColorFromRGBA(void);
  // The components from the packed colour; alpha from its top byte.
  void SplitRGBA(void);
  void SplitHSV(void);
};

// The colour picker: edits, live, every colour its target path reaches.
// The text boxes and spectra edit the components; their writes reach the
// targets at once, and "Cancel" puts back the colours found on opening.
class CColorPickerDlg : public CDialog {
public:
  MD_DECLARE_TYPE()
  CDataPath cpd_dpTarget;
  CColorComponents cpd_ccComponents;
  CDataPathObjectList cpd_dprComponents;     // offers cpd_ccComponents alone
  CStaticStackArray<COLOR> cpd_acolInitial;  // one per target, in target order
  // The current colour control, bound to the targets' root: the root's end
  // clears its path, and the picker forgets the targets as it sees that.
  Handle<CBaseControl> cpd_hbcCurrent;

  CColorPickerDlg(void);
  ~CColorPickerDlg(void) override;
  BOOL BuildContents(void) override;
  BOOL OnTerminate(void) override;
  BOOL OnIdle(void) override;
  BOOL OnReject(void) override;

  // The data-path write observer: keeps the components consistent after a
  // write to one of them and pushes the colour into the targets.
  static void OnComponentWritten(void *pvDialog, CDataType *pdtMember, void *pvMember, CDataType *pdtOwner,
                                 void *pvOwner);
  ULONG OnOkPressed(CGuiObject *pgo);
  ULONG OnCancelPressed(CGuiObject *pgo);

private:
  // Every control bound to the components reads them afresh, a focused box
  // included.
  void ShowComponents(void);
  void WriteIntoTargets(void);
  // Once the targets' root went, the path names freed memory: it and the
  // initial colours are dropped, and the picker goes on editing nothing.
  void ForgetGoneTargets(void);
  BOOL cpd_bObserving = FALSE;
};

// Writes the component, clamped to 0..255, into the CColorComponents the
// path leads to, between the data-path observers' calls; nothing for
// GUI_CC_NONE or a path that does not resolve.
void guiSetColorComponent(const CDataPath &dp, ColorComponent cc, SLONG slValue);

// Opens the colour picker on the colours the path reaches, at the mouse and
// inside the root; modal when a modal run is in progress, else it returns
// with the picker open. Nothing for a path without root.
void guiPickColor(const CDataPath &dp);
