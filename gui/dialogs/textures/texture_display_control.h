#pragma once
// The texture display control ("Control.TextureDisplay"): one texture shown
// through the texture layer shader with a chosen channel, optional tiling
// and bilinear filtering, in a view that Space with the mouse pans and
// zooms. The texture view and create texture dialogs drive it through the
// functions at the end.

#include "core/color/color.h"
#include "core/ident/ident.h"
#include "core/math/vector.h"
#include "core/objects/ptr.h"
#include "gui/controls/basic/base_control.h"
#include "gui/core/settings/preferences.h"
#include "platform/textures/texture.h"

enum TextureChannels : SLONG {
  TC_NONE = 0,
  TC_RGBA = 1,
  TC_RGB = 2,
  TC_R = 3,
  TC_G = 4,
  TC_B = 5,
  TC_A = 6,
};

// The section "Gui/Controls/TextureDisplayControl".
class CTextureDisplayControlPreferences : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
  BOOL tdcp_bBcgChecks = TRUE;  // a checkerboard behind textures with alpha
  COLOR tdcp_colChecksColor1 = 0xFFFFFFFF;
  COLOR tdcp_colChecksColor2 = 0xFFC8C8C8;
  PIX tdcp_pixCheckSize = 8;
};

// The visible part of the texture: (u0, v0) shows at the top-left corner,
// (u1, v1) at the bottom-right.
struct TextureDisplayRect {
  FLOAT tdr_fU0, tdr_fV0, tdr_fU1, tdr_fV1;
};

class CTextureDisplayControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  Ptr<CTexture> tdc_ptexTexture;
  TextureChannels tdc_tcChannel = TC_RGBA;
  Vector2f tdc_vViewCentre = {0.5f, 0.5f};  // texture coordinate at the control's centre
  FLOAT tdc_fZoom = 1.0f;                   // 1: the whole texture fits
  BOOL tdc_bPanning = FALSE;
  BOOL tdc_bZooming = FALSE;
  Vector2l tdc_vLastPosition = {0, 0};  // client pixels of the previous mouse event
  BOOL tdc_bSkipNextEvent = FALSE;      // the control moved the cursor itself
  BOOL tdc_bTiling = FALSE;
  BOOL tdc_bBilinear = TRUE;

  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
  void GetStyleIdent(IDENT &idOut) override;
  void BuildStyle(IDENT idControlType) override;

  void SetTexture(CTexture *ptex);
  void SetChannel(TextureChannels tc);
  void SetTiling(BOOL bTiling);
  void SetBilinear(BOOL bBilinear);
  // Each fires "Texture view changed" on the control.
  void SetViewCentre(FLOAT fU, FLOAT fV);
  void SetZoom(FLOAT fZoom);
  void AlignToDrawPort(void);
  // The texture coordinate under a client point.
  Vector2f PointToTexture(const Vector2l &vClientPoint);
  // The visible rectangle for a port of that width and height.
  TextureDisplayRect GetVisibleRect(FLOAT fPortWidth, FLOAT fPortHeight);
  // The channel menu at the cursor; a report when the channel enumeration
  // is not registered.
  void OpenContextMenu(void);
};

// The current preferences; null while the section is not loaded.
CTextureDisplayControlPreferences *guiGetTextureDisplayPreferences(void);

// A new CTextureDisplayControl.
CGuiNode *guiNewTextureDisplayControl(void);
// What the class registers once per control type: the preference section
// and the commands of "CommandHandler.TextureDisplayControl".
void guiSetupTextureDisplayControl(IDENT idControlType);

// The control interface; a node that is not a texture display control is a
// report and the neutral answer.
void guiSetDisplayedTexture(CGuiNode *pgn, CTexture *ptex);
void guiSetTextureDisplayChannel(CGuiNode *pgn, TextureChannels tc);
TextureChannels guiGetTextureDisplayChannel(CGuiNode *pgn);
void guiSetTextureDisplayTiling(CGuiNode *pgn, BOOL bTiling);
void guiAlignTextureDisplay(CGuiNode *pgn);
void guiSetTextureDisplayZoom(CGuiNode *pgn, FLOAT fZoom);
void guiSetTextureDisplayCentre(CGuiNode *pgn, FLOAT fU, FLOAT fV);
// The view centre and the zoom.
void guiGetTextureDisplayView(CGuiNode *pgn, FLOAT &fU, FLOAT &fV, FLOAT &fZoom);
