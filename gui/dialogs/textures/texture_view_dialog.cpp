/*
 * Shows one texture in six label and display pairs, of which the current view mode lays out
 * between one and six. The pairs are made once and found again by identifier, so changing mode
 * only moves them and gives them new channels. A pan or zoom in one display arrives as an event
 * and is copied to the others while sync is on. SetTexture is the single way in for a new texture,
 * whether from a drop or from the functions at the end, and it needs the host and its controls to
 * exist before it can show anything.
 */
#include "gui/dialogs/textures/texture_view_dialog.h"

#include <algorithm>

#include "core/errors/exception.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/type_registry.h"
#include "engine/render/texture_obtain.h"
#include "gui/augments/decorators/holder_decorator.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/lists/drop_down_control.h"
#include "gui/core/input/drag_drop.h"
#include "gui/core/nodes/layout_helpers.h"
#include "gui/core/nodes/node_services.h"
#include "gui/augments/commands/meta_container.h"
#include "gui/dialogs/common/tool_dialogs.h"
#include "platform/textures/texture_report.h"

namespace {
// The host is created under this identifier and guiViewTexture searches for it, which is how an
// open window gets reused.
constexpr const char *HOST_IDENTIFIER = "Texture view dialog";
constexpr const char *PATH_LABEL = "Path label in texture view dialog";
constexpr const char *INFO_LABEL = "Info label in texture view dialog";
constexpr ULONG VIEW_STYLES = GUI_TOOL_HOST_STYLE | DHS_LOGICAL_TRACKER;

// clang-format off
const TextureViewMode atvmModes[GUI_TEXTURE_VIEW_MODES] = {
  {3, 2, {TC_RGBA, TC_RGB, TC_A, TC_R, TC_G, TC_B}},
  {2, 1, {TC_RGBA, TC_RGB, TC_NONE, TC_NONE, TC_NONE, TC_NONE}},
  {2, 1, {TC_RGBA, TC_A, TC_NONE, TC_NONE, TC_NONE, TC_NONE}},
  {1, 1, {TC_RGBA, TC_NONE, TC_NONE, TC_NONE, TC_NONE, TC_NONE}},
  {1, 1, {TC_RGB, TC_NONE, TC_NONE, TC_NONE, TC_NONE, TC_NONE}},
  {1, 1, {TC_R, TC_NONE, TC_NONE, TC_NONE, TC_NONE, TC_NONE}},
  {1, 1, {TC_G, TC_NONE, TC_NONE, TC_NONE, TC_NONE, TC_NONE}},
  {1, 1, {TC_B, TC_NONE, TC_NONE, TC_NONE, TC_NONE, TC_NONE}},
  {1, 1, {TC_A, TC_NONE, TC_NONE, TC_NONE, TC_NONE, TC_NONE}},
};
// clang-format on

CDataType_ValueField *ChannelEnumeration(void) {
  CDataType *pdt = CDataType::SkipTypedefs(mdFindDataTypeByName("TextureChannels"));
  if (pdt == nullptr || pdt->dt_slKind != DTT_VALUEFIELD) return nullptr;
  return static_cast<CDataType_ValueField *>(pdt);
}

// Gives the description stored with the enumeration entry of that value, or an empty text when the
// enumeration is not registered or has no such entry.
CString ChannelText(TextureChannels tc) {
  const CDataType_ValueField *pdtvf = ChannelEnumeration();
  if (pdtvf == nullptr) return "";
  for (INDEX i = 0; i < pdtvf->dtvf_avfeEntries.Count(); i++) {
    if (pdtvf->dtvf_avfeEntries[i].vfe_slValue == tc) return pdtvf->dtvf_avfeEntries[i].vfe_strDescription;
  }
  return "";
}

UQUAD LoadedBytes(CTexture *ptex) { return ptex != nullptr ? UQUAD(ptex->rs_sqLoadedBytes) : 0; }

// A drop is taken only as one texture file name.
const CString *DroppedName(const CMetaPointer &mp) {
  if (mp.mp_pvObject == nullptr || mp.mp_pdtType != mdGetType<CMetaContainer>()) return nullptr;
  CMetaContainer &mc = *static_cast<CMetaContainer *>(mp.mp_pvObject);
  if (mc.Count() != 1 || mc[0].mp_pdtType != mdGetType<CString>() || mc[0].mp_pvObject == nullptr) return nullptr;
  // The result points into the dragged container and is not a copy, so it must be used while the
  // drag data still exists.
  return static_cast<const CString *>(mc[0].mp_pvObject);
}
}  // namespace

const TextureViewMode &guiGetTextureViewMode(INDEX iMode) {
  // Out-of-range indices are clamped: -1 gives mode 0 and 12 gives mode 8.
  return atvmModes[std::clamp(iMode, INDEX(0), INDEX(GUI_TEXTURE_VIEW_MODES - 1))];
}

CTextureViewDlg::~CTextureViewDlg(void) {}

CBaseControl *CTextureViewDlg::GetLabel(INDEX iView) {
  // The lookup runs anew on each call, so the text must match the identifier BuildContents used,
  // such as "Texture label: 0".
  return GetHostNode() != nullptr ? FindControl(Id(strPrintF("Texture label: %1", iView).Text()), 0) : nullptr;
}

CBaseControl *CTextureViewDlg::GetDisplay(INDEX iView) {
  return GetHostNode() != nullptr ? FindControl(Id(strPrintF("Texture: %1", iView).Text()), 0) : nullptr;
}

// Builds a bar of three rows at the top, then the six views on the host itself. With a label
// height of 17 the bar is 51 high: path at 0 to 17, info at 17 to 34, drop-down and check boxes at
// 34 to 51.
BOOL CTextureViewDlg::BuildContents(void) {
  const SLONG h = tvd_slLabelHeight;
  IHolderDecorator *phd = guiCreateHolderDecorator(GetHostNode(), GNS_TOP, 3 * h, IDENT());
  // Without a holder the bar's controls go straight onto the host.
  CGuiNode *pgnBar = phd != nullptr ? guiGetNode(phd) : GetHostNode();
  const auto Make = [&](const char *strStyle, const char *strIdentifier, const Box2l &box) {
    return guiCreateControl(pgnBar, Id(strStyle), box, Id(strIdentifier));
  };
  CBaseControl *pbcPath = Make("Control.Label", PATH_LABEL, {0, 0, 300000, h});
  CBaseControl *pbcInfo = Make("Control.Label", INFO_LABEL, {0, h, 300000, 2 * h});
  if (pbcPath == nullptr || pbcInfo == nullptr) return TRUE;
  // Channel names and modes depend on the enumeration. Without it the window keeps just the two
  // labels, and later calls skip the displays because GetDisplay finds none.
  if (ChannelEnumeration() == nullptr) return TRUE;

  CBaseControl *pbcMode = Make("Control.DropDown", "Mode drop down in texture view dialog", {0, 2 * h, 150, 3 * h});
  if (pbcMode != nullptr) {
    for (INDEX i = 0; i < GUI_TEXTURE_VIEW_MODES; i++) {
      const TextureViewMode &tvm = atvmModes[i];
      CString strCaption;
      // Only the cells the grid uses are named: mode 0 has 3 * 2 = 6 channels, mode 1 has 2 * 1 =
      // 2.
      for (INDEX iView = 0; iView < tvm.tvm_ctColumns * tvm.tvm_ctRows; iView++) {
        strCaption += ChannelText(tvm.tvm_atcChannels[iView]) + "  ";
      }
      // The member's value is the mode index, which OnModeChanged reads back into tvd_iMode.
      guiAddDropDownMember(pbcMode, strCaption.Text(), i, Id(strPrintF("Member: %1", i).Text()));
    }
    // Matches the initial tvd_iMode of 0 and comes before the event is connected.
    guiSetDropDownSelection(pbcMode, Id("Member: 0"), FALSE);
    CreateSimpleEvent(pbcMode, Id("Value change"), static_cast<DialogEventCallback>(&CTextureViewDlg::OnModeChanged));
  }
  // The start values are set before the callbacks are added, as the displays those callbacks work
  // on do not exist yet. ApplyMode passes the tiling value on at the end.
  tvd_wvTiling.Set(TRUE);
  tvd_wvSync.Set(TRUE);
  CBaseControl *pbcTiling = Make("Control.CheckBox", "", {160, 2 * h, 210, 3 * h});
  if (pbcTiling != nullptr) {
    guiSetControlCaption(pbcTiling, "&Tiling");
    guiSetControlDataPath(pbcTiling, tvd_wvTiling.GetPath(), "");
    tvd_wvTiling.AddCallback(this, &CTextureViewDlg::OnTilingChanged);
  }
  CBaseControl *pbcSync = Make("Control.CheckBox", "", {220, 2 * h, 270, 3 * h});
  if (pbcSync != nullptr) {
    guiSetControlCaption(pbcSync, "&Sync");
    guiSetControlDataPath(pbcSync, tvd_wvSync.GetPath(), "");
    tvd_wvSync.AddCallback(this, &CTextureViewDlg::OnSyncChanged);
  }

  // All six pairs are made with empty boxes whatever the mode; LayoutViews gives the used ones
  // their place.
  for (INDEX i = 0; i < GUI_TEXTURE_VIEWS; i++) {
    CBaseControl *pbcLabel =
        CreateNode(Id("Control.Label"), {0, 0, 0, 0}, Id(strPrintF("Texture label: %1", i).Text()));
    if (pbcLabel != nullptr) guiSetLabelAlignment(pbcLabel, 1);
    CBaseControl *pbcDisplay =
        CreateNode(Id("Control.TextureDisplay"), {0, 0, 0, 0}, Id(strPrintF("Texture: %1", i).Text()));
    if (pbcDisplay != nullptr) {
      CreateSimpleEvent(pbcDisplay, Id("Texture view changed"),
                        static_cast<DialogEventCallback>(&CTextureViewDlg::OnViewChanged));
    }
  }
  // Must follow the loop, because it finds the labels and displays by identifier.
  ApplyMode();
  return TRUE;
}

void CTextureViewDlg::SetTexture(CTexture *ptex) {
  // Stored before the host check, so without a host the texture is remembered but not shown.
  tvd_ptoTexture = ptex;
  if (GetHostNode() == nullptr) return;
  // The search is recursive because these labels may sit under the holder's node instead of
  // directly on the host.
  CBaseControl *pbcPath = FindControl(Id(PATH_LABEL), GFC_RECURSIVE);
  CBaseControl *pbcInfo = FindControl(Id(INFO_LABEL), GFC_RECURSIVE);
  if (pbcPath != nullptr) guiSetControlCaption(pbcPath, ptex != nullptr ? ptex->GetFileName() : CString());
  if (pbcInfo != nullptr) guiSetControlCaption(pbcInfo, ptex != nullptr ? texGetDescription(ptex) : CString());
  for (INDEX i = 0; i < GUI_TEXTURE_VIEWS; i++) {
    CBaseControl *pbcDisplay = GetDisplay(i);
    if (pbcDisplay != nullptr) guiSetDisplayedTexture(pbcDisplay, ptex);
  }
  // Sets the baseline OnIdle compares with, so that only loading after this point asks for another
  // update.
  tvd_uqLoadedBytes = LoadedBytes(ptex);
  RequestHostUpdate();
}

// Puts the current mode into effect and resets every view to the centre at zoom 1, so pan and zoom
// do not survive a mode change. Views the mode does not use get TC_NONE.
void CTextureViewDlg::ApplyMode(void) {
  LayoutViews();
  const TextureViewMode &tvm = guiGetTextureViewMode(tvd_iMode);
  for (INDEX i = 0; i < GUI_TEXTURE_VIEWS; i++) {
    CBaseControl *pbcLabel = GetLabel(i);
    CBaseControl *pbcDisplay = GetDisplay(i);
    if (pbcLabel == nullptr || pbcDisplay == nullptr) continue;
    const TextureChannels tc = tvm.tvm_atcChannels[i];
    guiSetControlCaption(pbcLabel, ChannelText(tc));
    guiSetTextureDisplayChannel(pbcDisplay, tc);
    guiSetTextureDisplayCentre(pbcDisplay, 0.5f, 0.5f);
    guiSetTextureDisplayZoom(pbcDisplay, 1.0f);
    guiSetTextureDisplayTiling(pbcDisplay, tvd_wvTiling.wv_bValue);
  }
}

// Divides the client area into equal cells, each with a label strip on top and a centred square
// display below. For a 600 by 400 client in mode 0 the cells are 200 by 200. With a label height
// of 17, s = (min(183, 200) - 8) / 2 = 87, and the first display is centred at (100, 108),
// covering (13, 21) to (187, 195).
void CTextureViewDlg::LayoutViews(void) {
  const Vector2l vClient = GetHostClientSize();
  const TextureViewMode &tvm = guiGetTextureViewMode(tvd_iMode);
  const SLONG slCellW = vClient.x / SLONG(tvm.tvm_ctColumns);
  const SLONG slCellH = vClient.y / SLONG(tvm.tvm_ctRows);
  const SLONG L = tvd_slLabelHeight;
  // Every pair is collapsed first; otherwise views used by the previous mode but not by this one
  // would stay visible.
  for (INDEX i = 0; i < GUI_TEXTURE_VIEWS; i++) {
    CBaseControl *pbcLabel = GetLabel(i);
    CBaseControl *pbcDisplay = GetDisplay(i);
    if (pbcLabel != nullptr) guiSetNodePlacement(pbcLabel, {0, 0, 0, 0});
    if (pbcDisplay != nullptr) guiSetNodePlacement(pbcDisplay, {0, 0, 0, 0});
  }
  for (INDEX j = 0; j < tvm.tvm_ctRows; j++) {
    for (INDEX i = 0; i < tvm.tvm_ctColumns; i++) {
      // Reading order, the same as in tvm_atcChannels: in mode 0 the second row starts at k = 3,
      // which is TC_R.
      const INDEX k = tvm.tvm_ctColumns * j + i;
      const Box2l boxLabel(SLONG(i) * slCellW, SLONG(j) * slCellH, SLONG(i) * slCellW + slCellW,
                           SLONG(j) * slCellH + L);
      // The 8 leaves a margin of about 4 pixels on each side along the shorter direction.
      const SLONG s = (std::min(slCellH - L, slCellW) - 8) / 2;
      const SLONG x = (boxLabel.x0 + boxLabel.x1) / 2;
      const SLONG y = boxLabel.y1 + (slCellH - L) / 2;
      CBaseControl *pbcLabel = GetLabel(k);
      CBaseControl *pbcDisplay = GetDisplay(k);
      if (pbcLabel != nullptr) guiSetNodePlacement(pbcLabel, boxLabel);
      if (pbcDisplay != nullptr) guiSetNodePlacement(pbcDisplay, {x - s, y - s, x + s, y + s});
    }
  }
}

ULONG CTextureViewDlg::OnModeChanged(CGuiObject *pgo) {
  CBaseControl *pbc = guiAsControl(static_cast<CGuiNode *>(pgo));
  if (pbc == nullptr) return 0;
  tvd_iMode = guiGetDropDownMemberValue(pbc, guiGetDropDownSelection(pbc));
  ApplyMode();
  return 0;
}

// Copies the changed display's centre and zoom to the others. Each setter fires this event again
// for the display it changes, so the handler is re-entered; setting only values that differ ends
// the chain once all displays agree.
ULONG CTextureViewDlg::OnViewChanged(CGuiObject *pgo) {
  CGuiNode *pgnChanged = static_cast<CGuiNode *>(pgo);
  FLOAT fU = 0.5f, fV = 0.5f, fZoom = 1.0f;
  guiGetTextureDisplayView(pgnChanged, fU, fV, fZoom);
  for (INDEX r = 0; r < GUI_TEXTURE_VIEWS; r++) {
    CBaseControl *pbcLabel = GetLabel(r);
    CBaseControl *pbcDisplay = GetDisplay(r);
    if (pbcLabel == nullptr || pbcDisplay == nullptr) continue;
    if (pbcDisplay == pgnChanged) {
      // Comes before the sync check, so the label follows a channel picked in the display's own
      // menu even with sync off.
      guiSetControlCaption(pbcLabel, ChannelText(guiGetTextureDisplayChannel(pbcDisplay)));
      continue;
    }
    if (!tvd_wvSync.wv_bValue) continue;
    FLOAT fOtherU = 0.5f, fOtherV = 0.5f, fOtherZoom = 1.0f;
    guiGetTextureDisplayView(pbcDisplay, fOtherU, fOtherV, fOtherZoom);
    if (fOtherU != fU || fOtherV != fV) guiSetTextureDisplayCentre(pbcDisplay, fU, fV);
    if (fOtherZoom != fZoom) guiSetTextureDisplayZoom(pbcDisplay, fZoom);
  }
  RequestHostUpdate();
  return 0;
}

void CTextureViewDlg::OnTilingChanged(void *pvDialog, BOOL bValue) {
  // The pointer is the dialog that BuildContents passed to AddCallback.
  CTextureViewDlg *ptvd = static_cast<CTextureViewDlg *>(pvDialog);
  for (INDEX i = 0; i < GUI_TEXTURE_VIEWS; i++) {
    CBaseControl *pbcDisplay = ptvd->GetDisplay(i);
    if (pbcDisplay != nullptr) guiSetTextureDisplayTiling(pbcDisplay, bValue);
  }
}

void CTextureViewDlg::OnSyncChanged(void *pvDialog, BOOL bValue) {
  if (!bValue) return;
  CTextureViewDlg *ptvd = static_cast<CTextureViewDlg *>(pvDialog);
  CBaseControl *pbcFirst = ptvd->GetDisplay(0);
  if (pbcFirst == nullptr) return;
  FLOAT fU = 0.5f, fV = 0.5f, fZoom = 1.0f;
  guiGetTextureDisplayView(pbcFirst, fU, fV, fZoom);
  // Sets the first display's centre to the value it already has, just to fire "Texture view
  // changed"; OnViewChanged then copies that view to the others. This relies on tvd_wvSync already
  // holding TRUE when the callback runs.
  guiSetTextureDisplayCentre(pbcFirst, fU, fV);
}

BOOL CTextureViewDlg::OnLogicalSizeChanged(void) {
  LayoutViews();
  return TRUE;
}

// Compares the loaded byte count with the last one seen, so the window is updated when more or
// less of the texture is in memory and left alone otherwise.
BOOL CTextureViewDlg::OnIdle(void) {
  if (tvd_ptoTexture.Get() == nullptr) return FALSE;
  const UQUAD uq = LoadedBytes(tvd_ptoTexture.Get());
  if (uq == tvd_uqLoadedBytes) return FALSE;
  tvd_uqLoadedBytes = uq;
  RequestHostUpdate();
  return FALSE;
}

BOOL CTextureViewDlg::OnMouse(MouseEventType met, const Vector2l &) {
  if (met != MET_DATA_DRAG_OVER || DroppedName(guiGetDragData()) == nullptr) return FALSE;
  // Makes the host the drop target only for data that OnDropData will accept, since both use
  // DroppedName.
  guiSetNodeDropTarget(GetHostNode());
  return TRUE;
}

BOOL CTextureViewDlg::OnDropData(void) {
  const CString *pstrName = DroppedName(guiGetDragData());
  if (pstrName == nullptr) return TRUE;
  try {
    // When obtaining the texture throws, SetTexture is not reached and the current texture stays
    // on show. The local Ptr holds the new one until the dialog has stored it.
    Ptr<CTexture> ptex = texObtainTexture(pstrName->Text(), "");
    SetTexture(ptex.Get());
  } catch (const QuorvelEngine::CException &ex) {
    conWarning("%1\n", ex.GetMessage());
  }
  return TRUE;
}

void guiOpenTextureView(CTexture *ptex) {
  if (ptex == nullptr) return;
  const Box2l box = guiCenterRect(400, 350, nullptr);
  // Not a metadata class: the heap books it under the dialog base.
  Ptr<CTextureViewDlg> ptvd(new (mdGetType<CDialog>()) CTextureViewDlg);
  if (ptvd->CreateHost(box, "Texture view", Id(HOST_IDENTIFIER), VIEW_STYLES, Id("Panel.Base"), nullptr) == nullptr) {
    return;
  }
  ptvd->ActivateHost();
  // Has to come after CreateHost, as SetTexture without a host would leave the labels and displays
  // empty.
  ptvd->SetTexture(ptex);
}

void guiViewTexture(CTexture *ptex) {
  // The cast gives null both when no such dialog is open and when it is of another type. A null
  // texture therefore clears an open view but opens no new one.
  CTextureViewDlg *ptvd = dynamic_cast<CTextureViewDlg *>(guiFindDialog(Id(HOST_IDENTIFIER), 0));
  if (ptvd != nullptr) {
    ptvd->SetTexture(ptex);
    return;
  }
  guiOpenTextureView(ptex);
}
