/*
 * Draws a texture in a GUI node and lets the user pan, zoom and pick the channels shown. The view
 * is a centre in texture coordinates and a zoom; GetVisibleRect turns them into the part of
 * texture space that covers the port. PaintContent and PointToTexture both use that rectangle, so
 * mouse positions are measured against the flat picture as drawn. Mouse input, commands and the
 * free functions at the end work on the same state in the control. The context menu gets a copy of
 * that state and names commands by ident, so guiSetupTextureDisplayControl has to register them
 * before the menu can be of use.
 */
#include "gui/dialogs/textures/texture_display_control.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_registry.h"
#include "engine/render/texture_layer_shader.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/controls/basic/control_decorations.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_services.h"
#include "gui/core/input/captures.h"
#include "gui/dialogs/menus/menu_filler.h"
#include "gui/dialogs/menus/menu_node.h"
#include "gui/dialogs/menus/menu_panel.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/geometry_buffers.h"
#include "platform/gfx/shader_streams.h"
#include "platform/textures/texture.h"
#include "platform/window/keyboard_state.h"

namespace {
struct TextureDisplayIdents {
  IDENT tdi_idType = IDENT::FromText("Control.TextureDisplay");
  IDENT tdi_idHandler = IDENT::FromText("CommandHandler.TextureDisplayControl");
  IDENT tdi_idFocusGroup = IDENT::FromText("ActivationGroup.FocusedControl");
  IDENT tdi_idViewChanged = IDENT::FromText("Texture view changed");
  // These four texts repeat the names passed to guiRegisterCommand below. Change both together, or
  // a menu item would name a command that is not registered.
  IDENT tdi_idSetChannel = IDENT::FromText("TextureDisplayControl.SetTextureChannel");
  IDENT tdi_idAlign = IDENT::FromText("TextureDisplayControl.AlignTextureToDrawPort");
  IDENT tdi_idTiling = IDENT::FromText("TextureDisplayControl.ToggleTextureTiling");
  IDENT tdi_idBilinear = IDENT::FromText("TextureDisplayControl.ToggleBilinearFiltering");
  IDENT tdi_idCheck = IDENT::FromText("Icon.Check_Enabled");
  IDENT tdi_idUVMap = IDENT::FromText("Texture display control UVMap");
};
const TextureDisplayIdents &Idents(void) {
  // Built on the first call, so the idents are not made during the program's static
  // initialisation.
  static const TextureDisplayIdents tdi;
  return tdi;
}

// A checked downcast: an object of another type gives null instead of a wrongly typed pointer, and
// the callers test for that.
CTextureDisplayControl *DisplayOf(CObject *pobj) {
  return guiIsObjectOfType(pobj, mdGetType<CTextureDisplayControl>()) ? static_cast<CTextureDisplayControl *>(pobj)
                                                                      : nullptr;
}

// Looks the enumeration up by name in the metadata declared at the end, sees through typedefs and
// checks the kind before the cast. Null means that the menu cannot list the channels.
CDataType_ValueField *ChannelEnumeration(void) {
  CDataType *pdt = CDataType::SkipTypedefs(mdFindDataTypeByName("TextureChannels"));
  if (pdt == nullptr || pdt->dt_slKind != DTT_VALUEFIELD) return nullptr;
  return static_cast<CDataType_ValueField *>(pdt);
}

ULONG SetChannelCommand(void *pv) {
  CTextureDisplayControl *ptdc = DisplayOf(static_cast<CObject *>(pv));
  if (CODEGUARD_FAILS(ptdc != nullptr)) return 0;
  const BOOL bHasArgument = guiGetArgumentCount() > 0;
  // The argument is fetched when there is one; the zero used otherwise is never applied, because
  // bOk fails as well.
  const INDEX iChannel = bHasArgument ? guiGetArgumentIndex(0) : 0;
  // The argument comes from menus and the console alike: a number outside
  // the enumeration is as bad as a missing one.
  const BOOL bOk = guiArgumentsOk() && bHasArgument;
  if (CODEGUARD_FAILS(bOk && iChannel >= TC_NONE && iChannel <= TC_A)) return 0;
  if (ptdc->tdc_tcChannel != TextureChannels(iChannel)) {
    ptdc->tdc_tcChannel = TextureChannels(iChannel);
    // Listeners hear of real changes, while the repaint below happens even if the same channel is
    // chosen again.
    guiFireEvent(ptdc, Idents().tdi_idViewChanged);
  }
  ptdc->Invalidate();
  return 1;
}

// Wraps an action on the control into the plain function form the command table takes. The action
// is a template argument, so each command gets its own function with the same type check and needs
// no extra data.
template <void (*Action)(CTextureDisplayControl &)> ULONG DisplayCommand(void *pv) {
  CTextureDisplayControl *ptdc = DisplayOf(static_cast<CObject *>(pv));
  if (CODEGUARD_FAILS(ptdc != nullptr)) return 0;
  Action(*ptdc);
  return 1;
}
void Align(CTextureDisplayControl &tdc) { tdc.AlignToDrawPort(); }
void ToggleTiling(CTextureDisplayControl &tdc) { tdc.SetTiling(!tdc.tdc_bTiling); }
void ToggleBilinear(CTextureDisplayControl &tdc) { tdc.SetBilinear(!tdc.tdc_bBilinear); }

void RegisterCommands(void) {
  const TextureDisplayIdents &tdi = Idents();
  // An existing handler means that the commands were registered by an earlier call, so a repeated
  // setup adds nothing twice.
  if (guiFindCommandHandler(tdi.tdi_idHandler) != nullptr) return;
  CCommandHandler *pch = guiGetCommandHandler(tdi.tdi_idHandler);
  guiRegisterCommand(pch, "TextureDisplayControl.SetTextureChannel", "Set texture channel", "", &SetChannelCommand,
                     nullptr);
  guiRegisterCommand(pch, "TextureDisplayControl.AlignTextureToDrawPort", "Align texture to draw port", "",
                     &DisplayCommand<&Align>, nullptr);
  guiRegisterCommand(pch, "TextureDisplayControl.ToggleTextureTiling", "Toggle texture tiling", "",
                     &DisplayCommand<&ToggleTiling>, nullptr);
  guiRegisterCommand(pch, "TextureDisplayControl.ToggleBilinearFiltering", "Toggle bilinear filtering", "",
                     &DisplayCommand<&ToggleBilinear>, nullptr);
}

// Begins the port with the pixel projection and ends it on every way out.
class CPixelPort {
public:
  explicit CPixelPort(CDrawPort *pdp) { gfxBeginDrawPort(pdp, TRUE); }
  ~CPixelPort(void) { gfxEndDrawPort(); }
  // A copy would end the port a second time.
  CPixelPort(const CPixelPort &) = delete;
  CPixelPort &operator=(const CPixelPort &) = delete;
};

// The shader's streams over the quad's own memory for one draw.
class CQuadStreams {
public:
  // The buffers are wrapped around the caller's arrays, so both arrays must outlive this object.
  // PaintContent declares them first, which makes them go last.
  CQuadStreams(Vector3f *pvPositions, Vector3f *pvTexCoords, IDENT idUVMap)
      : qs_ulPositions(gfxWrapBuffer(4 * sizeof(Vector3f), pvPositions)),
        qs_ulTexCoords(gfxWrapBuffer(4 * sizeof(Vector3f), pvTexCoords)) {
    shaClearInputStreams();
    shaSetInputStream(SHA_POSITION, qs_ulPositions, GFX_FLOAT3, 0, 4 * sizeof(Vector3f), sizeof(Vector3f), IDENT());
    // The ident given here must be the one passed to the shader as tlsa_idUVMap. With 12-byte
    // vectors each stream is 48 bytes long with a stride of 12.
    shaSetInputStream(SHA_TEXCOORD0, qs_ulTexCoords, GFX_FLOAT3, 0, 4 * sizeof(Vector3f), sizeof(Vector3f), idUVMap);
    shaSetPrimitive(GFX_QUADS, 1);
  }
  ~CQuadStreams(void) {
    // The streams are cleared before the buffers go, so no stream is left referring to a released
    // buffer.
    shaClearInputStreams();
    gfxReleaseBuffer(qs_ulTexCoords);
    gfxReleaseBuffer(qs_ulPositions);
  }
  // Each object releases its two buffers once; a copy would release them again.
  CQuadStreams(const CQuadStreams &) = delete;
  CQuadStreams &operator=(const CQuadStreams &) = delete;

private:
  ULONG qs_ulPositions;
  ULONG qs_ulTexCoords;
};
}  // namespace

// The channel menu: the channels, then the view switches, checked as the
// control stands when the menu opens.
class CTextureDisplayMenuFiller : public CMenuFiller {
public:
  MD_DECLARE_TYPE()
  TextureChannels tdmf_tcChannel = TC_RGBA;
  BOOL tdmf_bTiling = FALSE;
  BOOL tdmf_bBilinear = TRUE;

  // The cast is unchecked: the other filler must be of this class, as it is when called from
  // Clone.
  SLONG CopyFrom(const CMenuFiller &mfOther) override {
    const CTextureDisplayMenuFiller &tdmf = static_cast<const CTextureDisplayMenuFiller &>(mfOther);
    tdmf_tcChannel = tdmf.tdmf_tcChannel;
    tdmf_bTiling = tdmf.tdmf_bTiling;
    tdmf_bBilinear = tdmf.tdmf_bBilinear;
    return 1;
  }
  // Gives a heap copy that does not depend on the life of its model, such as the local filler in
  // OpenContextMenu.
  CMenuFiller *Clone(void) const override {
    CTextureDisplayMenuFiller *ptdmf = new (mdGetType<CTextureDisplayMenuFiller>()) CTextureDisplayMenuFiller;
    ptdmf->CopyFrom(*this);
    return ptdmf;
  }
  SLONG Fill(IMenuNode *pmn) override {
    const TextureDisplayIdents &tdi = Idents();
    CDataType_ValueField *pdtvf = ChannelEnumeration();
    if (CODEGUARD_FAILS(pdtvf != nullptr)) return 0;
    for (INDEX i = 0; i < pdtvf->dtvf_avfeEntries.Count(); i++) {
      const CDataType_ValueFieldEntry &vfe = pdtvf->dtvf_avfeEntries[i];
      // The entry's position serves as the channel number, both as the command's argument and in
      // the comparison for the check mark. The enumeration's entries must therefore stand in the
      // order of their values, counted from zero: "R" is entry 3 and is sent as 3.
      const CCmdArgHolder cah = CCmdArgHolder::FromIndex(i);
      IMenuNode::AddItem(pmn, vfe.vfe_strDescription.Text(), tdi.tdi_idSetChannel, cah.cah_pcalList,
                         i == tdmf_tcChannel ? tdi.tdi_idCheck : IDENT());
    }
    IMenuNode::AddSeparator(pmn);
    // An action without a state, so it never carries a check mark.
    IMenuNode::AddItem(pmn, "&Auto align", tdi.tdi_idAlign, nullptr, IDENT());
    IMenuNode::AddItem(pmn, "&Tiling", tdi.tdi_idTiling, nullptr, tdmf_bTiling ? tdi.tdi_idCheck : IDENT());
    IMenuNode::AddItem(pmn, "&Bilinear", tdi.tdi_idBilinear, nullptr, tdmf_bBilinear ? tdi.tdi_idCheck : IDENT());
    return 1;
  }
};

CTextureDisplayControlPreferences *guiGetTextureDisplayPreferences(void) {
  return CPreferencePointer<CTextureDisplayControlPreferences>::Get();
}

void CTextureDisplayControl::GetStyleIdent(IDENT &idOut) { idOut = Idents().tdi_idType; }

void CTextureDisplayControl::BuildStyle(IDENT) {
  const TextureDisplayIdents &tdi = Idents();
  guiSetControlBorder(this, IDENT::FromText("Border.Thin"), IDENT());
  IActivationAugment::AddGroup(guiAddActivationAugment(this), tdi.tdi_idFocusGroup, TRUE);
  // Names the command handler for this node in the global router, which links the commands
  // registered under that ident with the control.
  ICommandRouterAugment::AddRouter(guiAddCommandRouterAugment(this), guiGetGlobalCommandRouter(), 1000, FALSE,
                                   tdi.tdi_idHandler, TRUE);
}

// Does not repaint. RefreshPreview in the create texture dialog invalidates the node itself after
// changing the texture.
void CTextureDisplayControl::SetTexture(CTexture *ptex) { tdc_ptexTexture = ptex; }

// Unlike the menu's command, this fires no view event.
void CTextureDisplayControl::SetChannel(TextureChannels tc) {
  tdc_tcChannel = tc;
  Invalidate();
}

void CTextureDisplayControl::SetTiling(BOOL bTiling) {
  tdc_bTiling = bTiling;
  Invalidate();
}

void CTextureDisplayControl::SetBilinear(BOOL bBilinear) {
  tdc_bBilinear = bBilinear;
  Invalidate();
}

// The centre is in texture coordinates, with 0.5, 0.5 as the middle. It is not limited to 0..1, so
// the view may leave the texture.
void CTextureDisplayControl::SetViewCentre(FLOAT fU, FLOAT fV) {
  tdc_vViewCentre = {fU, fV};
  guiFireEvent(this, Idents().tdi_idViewChanged);
  Invalidate();
}

// At zoom 1 the whole texture fits, at 2 half of that range is seen in each direction.
// GetVisibleRect divides by the zoom, so it must be above zero.
void CTextureDisplayControl::SetZoom(FLOAT fZoom) {
  tdc_fZoom = fZoom;
  guiFireEvent(this, Idents().tdi_idViewChanged);
  Invalidate();
}

// Goes through both setters, so listeners get the view event twice.
void CTextureDisplayControl::AlignToDrawPort(void) {
  SetViewCentre(0.5f, 0.5f);
  SetZoom(1.0f);
}

// Fits the texture into the port without distortion and widens the range along the side with room
// to spare. A 256x256 texture in an 800x400 port has ratio 2; at zoom 1 and centre 0.5 it shows U
// from -0.5 to 1.5 and V from 0 to 1. In a 400x800 port the two ranges change places. The port's
// height must not be zero.
TextureDisplayRect CTextureDisplayControl::GetVisibleRect(FLOAT fPortWidth, FLOAT fPortHeight) {
  // Without a texture, or with one of no height, a square is assumed, so points can still be
  // converted.
  FLOAT fTexAspect = 1.0f;
  if (tdc_ptexTexture != nullptr && tdc_ptexTexture->GetHeight() > 0) {
    fTexAspect = FLOAT(tdc_ptexTexture->GetWidth()) / FLOAT(tdc_ptexTexture->GetHeight());
  }
  const FLOAT fRatio = (fPortWidth / fPortHeight) / fTexAspect;
  const FLOAT fZoom = tdc_fZoom;
  FLOAT fHalfU = 1.0f / (2.0f * fZoom);
  FLOAT fHalfV = 1.0f / (2.0f * fZoom * fRatio);
  if (fRatio > 1.0f) {
    fHalfU = fRatio / (2.0f * fZoom);
    fHalfV = 1.0f / (2.0f * fZoom);
  }
  const Vector2f &v = tdc_vViewCentre;
  return {v.x - fHalfU, v.y - fHalfV, v.x + fHalfU, v.y + fHalfV};
}

Vector2f CTextureDisplayControl::PointToTexture(const Vector2l &vClientPoint) {
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, this);
  const FLOAT fWidth = FLOAT(boxClient.x1 - boxClient.x0);
  const FLOAT fHeight = FLOAT(boxClient.y1 - boxClient.y0);
  const TextureDisplayRect r = GetVisibleRect(fWidth, fHeight);
  // With U running from -0.5 to 1.5 over 800 pixels, x = 200 gives -0.5 + 2 * 200 / 800 = 0, the
  // texture's left edge.
  return {r.tdr_fU0 + (r.tdr_fU1 - r.tdr_fU0) * FLOAT(vClientPoint.x) / fWidth,
          r.tdr_fV0 + (r.tdr_fV1 - r.tdr_fV0) * FLOAT(vClientPoint.y) / fHeight};
}

// Returns TRUE even when nothing is drawn: no texture, no channel, an empty size, no alpha to show
// or no shader.
BOOL CTextureDisplayControl::PaintContent(CDrawPort *pdp) {
  CTexture *ptex = tdc_ptexTexture.Get();
  if (ptex == nullptr || tdc_tcChannel == TC_NONE) return TRUE;
  const PIX pixWidth = pdp->GetWidth(), pixHeight = pdp->GetHeight();
  // GetVisibleRect divides by these sizes, so empty ones are turned away first.
  if (pixWidth <= 0 || pixHeight <= 0 || ptex->GetWidth() <= 0 || ptex->GetHeight() <= 0) return TRUE;
  // From here on each return ends the port through the destructor.
  const CPixelPort pp(pdp);
  const BOOL bAlpha = texFormatHasAlpha(ptex->GetFormat());
  if (tdc_tcChannel == TC_A && !bAlpha) return TRUE;
  const CTextureDisplayControlPreferences *ptdcp = guiGetTextureDisplayPreferences();
  // The pattern is drawn before the quad so that it can show through translucent pixels. It is
  // left out for the other channels, for formats without alpha and when there are no preferences.
  if (tdc_tcChannel == TC_RGBA && bAlpha && ptdcp != nullptr && ptdcp->tdcp_bBcgChecks) {
    gfuDrawCheckerboard(ptdcp->tdcp_pixCheckSize, ptdcp->tdcp_colChecksColor1, ptdcp->tdcp_colChecksColor2);
  }
  CShader *psh = sha_pshTextureLayerShader.Get();
  if (psh == nullptr) return TRUE;

  const FLOAT fW = FLOAT(pixWidth), fH = FLOAT(pixHeight);
  // Corners top-left, bottom-left, bottom-right, top-right.
  Vector3f avPositions[4] = {{0, 0, 0}, {0, fH, 0}, {fW, fH, 0}, {fW, 0, 0}};
  Vector3f avTexCoords[4];
  if (ptex->IsCubeMap()) {
    // A cube map shows its directions across the whole port, whatever the
    // view.
    avTexCoords[0] = {-1.0f, 1.0f, -0.5f};
    avTexCoords[1] = {-1.0f, -1.0f, -0.5f};
    avTexCoords[2] = {1.0f, -1.0f, -0.5f};
    avTexCoords[3] = {1.0f, 1.0f, -0.5f};
  } else {
    // The smaller V goes to the top corners, so V grows downwards as the y of a mouse position
    // does in PointToTexture.
    const TextureDisplayRect r = GetVisibleRect(fW, fH);
    avTexCoords[0] = {r.tdr_fU0, r.tdr_fV0, 0.0f};
    avTexCoords[1] = {r.tdr_fU0, r.tdr_fV1, 0.0f};
    avTexCoords[2] = {r.tdr_fU1, r.tdr_fV1, 0.0f};
    avTexCoords[3] = {r.tdr_fU1, r.tdr_fV0, 0.0f};
  }
  CTextureLayerShaderArgs tlsa;
  // The channel's number is handed over untranslated, so the enumeration and the shader's modes
  // have to agree.
  tlsa.tlsa_slMode.value = tdc_tcChannel;
  tlsa.tlsa_ptoTexture.value = ptex;
  tlsa.tlsa_idUVMap.value = Idents().tdi_idUVMap;
  tlsa.tlsa_colColor.value = 0xFFFFFFFF;
  // Matters where the visible range leaves 0..1, as it does at zoom 1 whenever port and texture
  // differ in shape.
  tlsa.tlsa_bWrap.value = tdc_bTiling;
  tlsa.tlsa_bFilter.value = tdc_bBilinear;
  const CQuadStreams qs(avPositions, avTexCoords, Idents().tdi_idUVMap);
  psh->Execute(&tlsa);
  return TRUE;
}

void CTextureDisplayControl::OpenContextMenu(void) {
  // Fill needs the enumeration too; asking here avoids opening a menu that could not be filled.
  if (CODEGUARD_FAILS(ChannelEnumeration() != nullptr)) return;
  CTextureDisplayMenuFiller tdmf;
  tdmf.tdmf_tcChannel = tdc_tcChannel;
  tdmf.tdmf_bTiling = tdc_bTiling;
  tdmf.tdmf_bBilinear = tdc_bBilinear;
  const Vector2l vCursor = guiGetCursorPosition();
  // The box has no extent: the menu is placed from the cursor's position.
  guiSpawnMenuPanel(guiGetRootNode(), &tdmf, this, Box2l{vCursor.x, vCursor.y, vCursor.x, vCursor.y}, GNS_RIGHT, FALSE);
}

// With space held, dragging with the left button pans and with the right one zooms. With control
// as well, a left press doubles the zoom at that point and a right press halves it. Without space,
// a left double click resets the view and a right press opens the menu.
BOOL CTextureDisplayControl::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  // Swallows one event of whatever type, the one expected after the cursor was moved by the code
  // below.
  if (tdc_bSkipNextEvent) {
    tdc_bSkipNextEvent = FALSE;
    return TRUE;
  }
  const ULONG ulModifiers = guiGetModifierKeys();
  const BOOL bSpace = (ulModifiers & WND_MOD_SPACE) != 0;
  const BOOL bCtrlSpace = bSpace && (ulModifiers & WND_MOD_CONTROL) != 0;
  switch (met) {
    case MET_MOUSE_MOVE:
      if (bSpace && tdc_bPanning) {
        const Vector2f vPrevious = PointToTexture(tdc_vLastPosition);
        const Vector2f vCurrent = PointToTexture(vClientPoint);
        // The centre moves against the cursor, so the picture follows the hand. If 800 pixels show
        // a U range of 2, dragging 40 pixels right lowers the centre's U by 0.1.
        SetViewCentre(tdc_vViewCentre.x - (vCurrent.x - vPrevious.x), tdc_vViewCentre.y - (vCurrent.y - vPrevious.y));
      } else if (bSpace && tdc_bZooming) {
        // Up and down zoom; left and right pan.
        const FLOAT fDY = FLOAT(vClientPoint.y - tdc_vLastPosition.y);
        // Moving 50 pixels down multiplies the zoom by 1.5 and 50 up divides it by 1.5, so equal
        // steps cancel out. The divisor is at least 1, which keeps a positive zoom positive.
        SetZoom(fDY > 0 ? tdc_fZoom * (1.0f + 0.01f * fDY) : tdc_fZoom / (1.0f - 0.01f * fDY));
        // Converted after the zoom has changed, so the sideways shift is measured at the new
        // scale.
        const Vector2f vPrevious = PointToTexture(tdc_vLastPosition);
        const Vector2f vCurrent = PointToTexture(vClientPoint);
        SetViewCentre(tdc_vViewCentre.x + vPrevious.x - vCurrent.x, tdc_vViewCentre.y);
      }
      // Updated on moves without a gesture too; each step is thus measured from the event before
      // it, not from where the drag began.
      tdc_vLastPosition = vClientPoint;
      return FALSE;
    case MET_LMOUSE_UP:
    case MET_RMOUSE_UP:
      // Another node may hold the capture, so it is given back only if it is this one's. Releasing
      // either button ends both gestures.
      if (guiGetMouseCaptureNode() == this) guiReleaseMouseCapture();
      tdc_bPanning = FALSE;
      tdc_bZooming = FALSE;
      return TRUE;
    case MET_LMOUSE_DOWN:
    case MET_LMOUSE_DOWN2X:
      // Tested before space alone, because this combination also sets bSpace.
      if (bCtrlSpace) {
        // The point is converted while the old view still holds. It becomes the centre and the
        // cursor is moved to the node's middle, so the cursor stays over the same spot and another
        // click zooms further into it.
        const Vector2f vPoint = PointToTexture(vClientPoint);
        SetViewCentre(vPoint.x, vPoint.y);
        // The node's box lies in its parent's space; the cursor takes the
        // root's.
        Box2l box;
        guiGetNodeAbsoluteBox(box, this);
        Vector2l vCentre;
        guiNodeToRoot(vCentre, this, {(box.x1 - box.x0) / 2, (box.y1 - box.y0) / 2});
        // The move reports itself as a mouse event, which is not the user's.
        guiSetCursorPosition(vCentre);
        tdc_bSkipNextEvent = TRUE;
        SetZoom(tdc_fZoom * 2.0f);
        return TRUE;
      }
      if (bSpace) {
        // With the capture the drag goes on outside the node. If it is refused, no gesture starts.
        if (!guiSetMouseCapture(this, FALSE)) return FALSE;
        tdc_vLastPosition = vClientPoint;
        tdc_bPanning = TRUE;
        return TRUE;
      }
      if (met == MET_LMOUSE_DOWN2X) {
        AlignToDrawPort();
        return TRUE;
      }
      return FALSE;
    case MET_RMOUSE_DOWN:
    case MET_RMOUSE_DOWN2X:
      if (bCtrlSpace) {
        SetZoom(tdc_fZoom / 2.0f);
        return TRUE;
      }
      if (bSpace) {
        if (!guiSetMouseCapture(this, FALSE)) return FALSE;
        tdc_vLastPosition = vClientPoint;
        tdc_bZooming = TRUE;
        return TRUE;
      }
      // The second press of a double click opens no further menu.
      if (met == MET_RMOUSE_DOWN2X) return FALSE;
      OpenContextMenu();
      return TRUE;
    // Written out instead of using a default, so a compiler that checks enumeration switches can
    // point to an event type added later.
    case MET_MOUSE_PROBE:
    case MET_MMOUSE_UP:
    case MET_MMOUSE_DOWN:
    case MET_MMOUSE_DOWN2X:
    case MET_MOUSEWHEELUP:
    case MET_MOUSEWHEELDOWN: break;
  }
  return FALSE;
}

CGuiNode *guiNewTextureDisplayControl(void) {
  return guiNewControlPair<CTextureDisplayControl, IBaseControl>(Idents().tdi_idType);
}

// Has to run before the menu's commands or the preferences are used. Running it again does not
// repeat the commands, because RegisterCommands checks for its handler.
void guiSetupTextureDisplayControl(IDENT) {
  CPreferencePointer<CTextureDisplayControlPreferences>::Register(IDENT::FromText("Gui/Controls/TextureDisplayControl"),
                                                                  "DovuvaDUZ");
  RegisterCommands();
}

namespace {
CTextureDisplayControl *Display(CGuiNode *pgn) {
  CTextureDisplayControl *ptdc = DisplayOf(pgn);
  // The result is dropped on purpose: the guard does the reporting and the callers test the
  // pointer. With a node of another type the setters below do nothing.
  CODEGUARD_FAILS(ptdc != nullptr);
  return ptdc;
}
}  // namespace

void guiSetDisplayedTexture(CGuiNode *pgn, CTexture *ptex) {
  if (CTextureDisplayControl *ptdc = Display(pgn)) ptdc->SetTexture(ptex);
}

void guiSetTextureDisplayChannel(CGuiNode *pgn, TextureChannels tc) {
  if (CTextureDisplayControl *ptdc = Display(pgn)) ptdc->SetChannel(tc);
}

TextureChannels guiGetTextureDisplayChannel(CGuiNode *pgn) {
  CTextureDisplayControl *ptdc = Display(pgn);
  // TC_NONE is also a channel that can be chosen, so this result alone does not tell that the node
  // was of another type.
  return ptdc != nullptr ? ptdc->tdc_tcChannel : TC_NONE;
}

void guiSetTextureDisplayTiling(CGuiNode *pgn, BOOL bTiling) {
  if (CTextureDisplayControl *ptdc = Display(pgn)) ptdc->SetTiling(bTiling);
}

void guiAlignTextureDisplay(CGuiNode *pgn) {
  if (CTextureDisplayControl *ptdc = Display(pgn)) ptdc->AlignToDrawPort();
}

void guiSetTextureDisplayZoom(CGuiNode *pgn, FLOAT fZoom) {
  if (CTextureDisplayControl *ptdc = Display(pgn)) ptdc->SetZoom(fZoom);
}

void guiSetTextureDisplayCentre(CGuiNode *pgn, FLOAT fU, FLOAT fV) {
  if (CTextureDisplayControl *ptdc = Display(pgn)) ptdc->SetViewCentre(fU, fV);
}

void guiGetTextureDisplayView(CGuiNode *pgn, FLOAT &fU, FLOAT &fV, FLOAT &fZoom) {
  CTextureDisplayControl *ptdc = Display(pgn);
  // The three outputs keep what the caller put in them, so they need starting values if the node
  // may be of another type.
  if (ptdc == nullptr) return;
  fU = ptdc->tdc_vViewCentre.x;
  fV = ptdc->tdc_vViewCentre.y;
  fZoom = ptdc->tdc_fZoom;
}

MD_DECLARATIONS(DovuvaDuz) {
  // ChannelEnumeration finds this by its name, and the descriptions become the captions in the
  // context menu.
  MD_ENUM(TextureChannels, 0)
    MD_VALUE(TC_NONE, "None")
    MD_VALUE(TC_RGBA, "RGBA")
    MD_VALUE(TC_RGB, "RGB")
    MD_VALUE(TC_R, "R")
    MD_VALUE(TC_G, "G")
    MD_VALUE(TC_B, "B")
    MD_VALUE(TC_A, "A")
  MD_END_ENUM()
  MD_CLASS(CTextureDisplayControlPreferences, CBasePreferences, 1)
    MD_MEMBER(BOOL, tdcp_bBcgChecks, 1, 0, "Background checks")
    MD_MEMBER(COLOR, tdcp_colChecksColor1, 2, 0, "Checks color 1")
    MD_MEMBER(COLOR, tdcp_colChecksColor2, 3, 0, "Checks color 2")
    MD_MEMBER(PIX, tdcp_pixCheckSize, 4, 0, "Check size")
  MD_END_CLASS()
  MD_CLASS(CTextureDisplayControl, CBaseControl, 2)
  MD_END_CLASS()
  MD_CLASS(CTextureDisplayMenuFiller, CMenuFiller, 1)
  MD_END_CLASS()
}
