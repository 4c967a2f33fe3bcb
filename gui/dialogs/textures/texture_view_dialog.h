#pragma once
// The texture view: a modeless window that shows one texture in up to six
// texture displays at once, each with its own channel combination, in a
// grid chosen from nine view modes. The displays can tile the texture and
// pan and zoom together. "View" on a texture reuses the open window; a
// texture file dropped on it replaces the shown texture.

#include "core/objects/ptr.h"
#include "gui/dialogs/common/dialog.h"
#include "gui/dialogs/textures/texture_display_control.h"
#include "gui/dialogs/devenv/watched_value.h"

constexpr INDEX GUI_TEXTURE_VIEWS = 6;
constexpr INDEX GUI_TEXTURE_VIEW_MODES = 9;

struct TextureViewMode {
  INDEX tvm_ctColumns;
  INDEX tvm_ctRows;
  TextureChannels tvm_atcChannels[GUI_TEXTURE_VIEWS];  // in reading order; TC_NONE unused
};

// The modes, in the order the mode drop-down lists them.
const TextureViewMode &guiGetTextureViewMode(INDEX iMode);

class CTextureViewDlg : public CDialog {
public:
  Ptr<CTexture> tvd_ptoTexture;
  CWatchedValue tvd_wvTiling;
  CWatchedValue tvd_wvSync;
  INDEX tvd_iMode = 0;
  SLONG tvd_slLabelHeight = 17;
  UQUAD tvd_uqLoadedBytes = 0;

  ~CTextureViewDlg(void) override;
  BOOL BuildContents(void) override;
  BOOL OnLogicalSizeChanged(void) override;
  BOOL OnDropData(void) override;
  BOOL OnIdle(void) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vPoint) override;

  void SetTexture(CTexture *ptex);
  void ApplyMode(void);
  void LayoutViews(void);
  // The label and the display of the view; null when not made.
  CBaseControl *GetLabel(INDEX iView);
  CBaseControl *GetDisplay(INDEX iView);

  ULONG OnModeChanged(CGuiObject *pgo);
  ULONG OnViewChanged(CGuiObject *pgo);
  static void OnTilingChanged(void *pvDialog, BOOL bValue);
  static void OnSyncChanged(void *pvDialog, BOOL bValue);
};

// Shows the texture in the open texture view, else in a new one.
void guiViewTexture(CTexture *ptex);
// A new texture view with the texture; nothing for null.
void guiOpenTextureView(CTexture *ptex);
