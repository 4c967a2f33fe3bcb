#pragma once
// The swatches control ("Control.Swatches"): a grid of colour swatches, a
// built-in palette or a list handed in by its owner. Clicking picks a
// swatch into the bound colour (the right button into an optional second
// target); Ctrl+click removes one, a click past the last adds a white one, a
// double click edits one in the colour picker and the middle button offers
// to reset the palette.

#include "core/color/color.h"
#include "core/containers/static_stack_array.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/meta/data_path_root.h"

class CColorSwatches;
class CGuiNode;
class CSwatchesControl;

// Offers the swatch an open colour picker edits, found by its index in the
// owner's list when asked: the list may grow, shrink or be replaced under a
// modeless picker. A swatch that went offers nothing. Each open picker has
// a root of its own.
class CSwatchEditRoot : public CDataPathRoot {
public:
  MD_DECLARE_TYPE()
  CSwatchesControl *ser_pscOwner = nullptr;
  INDEX ser_iSwatch = -1;  // -1: none

  // One object, the swatch, so that a picker's targets keep their count.
  INDEX GetObjectCount(void) const override;
  CMetaPointer GetObject(INDEX iObject) const override;
  void SetSwatch(INDEX iSwatch);
};

class CSwatchesControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  PIX sc_pixCellSize = 10;  // the pitch of the grid
  PIX sc_pixWidth = 0;      // the size at the last paint; the mouse maps by it
  PIX sc_pixHeight = 0;
  CDataPath sc_dpSecondTarget;
  CStaticStackArray<COLOR> sc_acolColors;
  // One per picker opened here, each offering its own swatch; a root no
  // picker is bound to any more serves the next. Owned.
  CStaticStackArray<CSwatchEditRoot *> sc_apserEditRoots;

  CSwatchesControl(void);
  // The roots go, and they unbind the pickers still open.
  ~CSwatchesControl(void) override;

  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
  void GetStyleIdent(IDENT &idOut) override;
  void BuildStyle(IDENT idControlType) override;

  // The second target and the colours; null colours reset to the defaults.
  void SetSwatches(const CDataPath &dpSecondTarget, const CColorSwatches *pcs);
  void ResetToDefaults(void);

private:
  // The swatch at the index left the list; later ones moved down by one.
  void RemoveSwatch(INDEX iSwatch);
  // No open picker edits a swatch of the list any more.
  void ForgetEditedSwatches(void);
  // A root that no picker is bound to, made when every one is.
  CSwatchEditRoot *FreeEditRoot(void);
};

// A new CSwatchesControl.
CGuiNode *guiNewSwatchesControl(void);
