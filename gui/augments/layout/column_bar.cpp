/*
 * Keeps a row of column headers laid out by ratios and shares those ratios through the preserved
 * data. Each column in cb_acbiItems owns a label and an extender, which UpdateLayout places from
 * the running sum of the ratios. A drag enters at OnBoundaryDragged, changes one ratio, lays out
 * again and calls StoreRatios, whose notification makes bars with the same full identifier read
 * the record in HandleMessage. Columns must be added before LoadRatios is called, because stored
 * ratios are applied only to columns that already exist.
 */
#include "gui/augments/layout/column_bar.h"

#include <cstring>

#include "core/ident/ident_text.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/layout/clone_offset_augment.h"
#include "gui/augments/panels/extender_node.h"
#include "gui/augments/state/identifier_augment.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/basic/label_control.h"
#include "gui/core/gui_args.h"
#include "gui/core/drawing/gui_borders.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_layout.h"

namespace {
const char *const DESC = "Desc.ColumnBar";

IDENT Kind(void) { return Id("Decorator.ColumnBar"); }

// Also run at every start of the GUI after the first; a border registered
// already is kept.
void SetUpColumnBarClass(void) {
  if (guiFindBorder(Id("Border.ColumnBar")) == nullptr) {
    guiAddBorderEdgeLine(guiRegisterBorder(Id("Border.ColumnBar")), GBE_BOTTOM, 0xFF000000);
  }
  if (guiFindBorder(Id("Border.ColumnBarItem")) == nullptr) {
    guiAddBorderLine(guiRegisterBorder(Id("Border.ColumnBarItem")), 0xFFFFFFFF, 0xFFFFFFFF, 0xFF808080, 0xFF808080);
  }
  if (guiFindBorder(Id("Border.ColumnBarItem_Ex")) == nullptr) {
    guiAddBorderEdgeLine(guiRegisterBorder(Id("Border.ColumnBarItem_Ex")), GBE_RIGHT, 0xFF000000);
  }
}

void BeginColumnBarCreation(IDENT, IGuiObject *pgoi) {
  guiCreateBorderDecorator(guiGetNode(pgoi), Id("Border.ColumnBar"), FALSE, IDENT());
}

void StartColumnBar(void) {
  guiRegisterNodeKind<CColumnBar, IColumnBar>(Kind(), &BeginColumnBarCreation, &SetUpColumnBarClass);
  guiRepeatClassSetUpOnRestart<&SetUpColumnBarClass>();
}

// "Message.ValueExtended" of a column's extender: (step, total) of the drag.
ULONG OnBoundaryDragged(void *pvReceiver, CGuiObject *pgoExtender) {
  CColumnBar *pcb = static_cast<CColumnBar *>(pvReceiver);
  const INDEX iStep = guiGetArgumentIndex(0);
  // The second argument, the total, is read ahead of the check and its value dropped: the ratio
  // grows step by step, not from a value kept since the drag began.
  guiGetArgumentIndex(1);
  if (CODEGUARD_FAILS(guiArgumentsOk())) return 0;
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, pcb);
  const SLONG slWidth = boxClient.x1 - boxClient.x0;
  // A bar with no client width has nothing to measure the step against, and the division below
  // would be by zero.
  if (slWidth <= 0) return 1;
  for (INDEX i = 0; i < pcb->cb_acbiItems.Count(); i++) {
    CColumnBarItem &cbi = pcb->cb_acbiItems[i];
    if (cbi.cbi_peniExtender != pgoExtender) continue;
    // The step becomes a share of the client width: a step of 20 in a width of 400 takes a ratio
    // of 0.25 to 0.30. The other ratios stay as they are, so the columns to the right move along
    // and the total grows by 0.05.
    cbi.cbi_fSizeRatio += FLOAT(iStep) / FLOAT(slWidth);
    break;
  }
  pcb->UpdateLayout();
  pcb->StoreRatios();
  return 1;
}

CColumnBar *Impl(IColumnBar *pcbi) { return guiGetTypedImpl<CColumnBar>(pcbi); }
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcColumnBar, "ColumnBar", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartColumnBar, nullptr)

void CColumnBar::ApplySidePlacement(void) {
  CGNodeRect rc;
  // When the side yields no strip placement, both the bar's placement and its followed axis stay
  // as they were.
  if (!guiGetStripPlacement(cb_gns, cb_slSize, rc)) return;
  guiApplyNodePlacement(this, rc);
  ICloneOffsetAugment *pcoa = guiGetCloneOffsetAugment(this);
  if (pcoa == nullptr) return;
  const BOOL bAlongX = cb_gns == GNS_TOP || cb_gns == GNS_BOTTOM;
  // Both axes are set every time, so moving the bar from the top to the left also switches the
  // horizontal following off.
  ICloneOffsetAugment::SetCloneX(pcoa, bAlongX);
  ICloneOffsetAugment::SetCloneY(pcoa, !bAlongX);
}

void CColumnBar::AdjustParentClientBox(Box2l &boxClient) {
  CBaseDecorator::AdjustParentClientBox(boxClient);
  // The strip is cut from what the base class left of the box, with the same side and size that
  // ApplySidePlacement uses, so that the space taken from the host matches the bar.
  guiTakeStrip(boxClient, cb_gns, cb_slSize);
}

void CColumnBar::ComputeLogicalSize(Vector2l &vOut, const Box2l &boxClient) {
  Vector2l vExtent;
  guiGetChildrenExtent(vExtent, this, boxClient);
  // Ratios may add up to more than 1: a total of 1.5 in a client width of 400 asks for 600. The
  // wider of this and the children's extent counts, while the height comes from the children
  // alone.
  const SLONG slRatioWidth = SLONG(TotalRatio() * FLOAT(boxClient.x1 - boxClient.x0));
  vOut.x = vExtent.x > slRatioWidth ? vExtent.x : slRatioWidth;
  vOut.y = vExtent.y;
}

BOOL CColumnBar::PaintContent(CDrawPort *pdpClient) {
  guiFillBox(pdpClient, Id("Color.Back_Normal"), nullptr);
  return TRUE;
}

BOOL CColumnBar::HandleMessage(IDENT idMessage) {
  // Nothing read here tells which record changed, so ReadRatios compares this bar's own record and
  // the layout runs only when a ratio differs.
  if (idMessage == Id("Message.PersistendDataChanged")) {
    // Never handled: every node hears it.
    if (ReadRatios()) UpdateLayout();
    return FALSE;
  }
  return CBaseDecorator::HandleMessage(idMessage);
}

void CColumnBar::UpdateLayout(void) {
  FLOAT fSum = 0.0f;
  for (INDEX i = 0; i < cb_acbiItems.Count(); i++) {
    CColumnBarItem &cbi = cb_acbiItems[i];
    // Each column starts where the one before it ends: ratios 0.25 and 0.5 give headers from 0 to
    // 0.25 and from 0.25 to 0.75.
    const FLOAT fEnd = fSum + cbi.cbi_fSizeRatio;
    if (cbi.cbi_pgniItem != nullptr) {
      guiApplyNodePlacement(cbi.cbi_pgniItem, CGNodeRect(CGNCRatio(fSum, 0, GNCM_CLIENT), CGNCFixed(0),
                                                         CGNCRatio(fEnd, 0, GNCM_CLIENT), CGNCGlued(0)));
    }
    // The extender straddles the column's right end, from 1 before it to 1 after it, over the full
    // height of the bar.
    if (cbi.cbi_peniExtender != nullptr) {
      guiApplyNodePlacement(cbi.cbi_peniExtender, CGNodeRect(CGNCRatio(fEnd, -1, GNCM_CLIENT), CGNCFixed(0),
                                                             CGNCRatio(fEnd, 1, GNCM_CLIENT), CGNCGlued(0)));
    }
    // The sum advances even when a column's label or extender is missing, so the columns after it
    // keep their positions.
    fSum = fEnd;
  }
  // Fired on every call, whether or not anything moved, and also after each single AddItem, so a
  // listener may see a set of columns that is still growing.
  guiFireEvent(this, Id("Event.ColumnsModified"));
}

void CColumnBar::StoreRatios(void) {
  const IDENT idFull = guiGetNodeFullIdentifier(this);
  // A bar without a full identifier has no key to store under, so its widths last only as long as
  // the bar.
  if (idFull == IDENT()) return;
  CColumnBarPData *pcbpd = guiGetColumnBarPData(guiGetPreservedData(), idFull, TRUE);
  if (pcbpd == nullptr) return;
  // The record is rebuilt from nothing, so columns the bar no longer has drop out of it.
  pcbpd->cbpd_acpdColumns.Clear();
  for (INDEX i = 0; i < cb_acbiItems.Count(); i++) {
    CColumnPData &cpd = pcbpd->cbpd_acpdColumns.Push();
    cpd.cpd_idIdentifier = cb_acbiItems[i].cbi_idIdent;
    cpd.cpd_fSizeRatio = cb_acbiItems[i].cbi_fSizeRatio;
  }
  // This must follow the filling of the record, since bars that hear the notification read their
  // ratios from it.
  guiNotifyPreservedDataChanged();
}

BOOL CColumnBar::ReadRatios(void) {
  const IDENT idFull = guiGetNodeFullIdentifier(this);
  if (idFull == IDENT()) return FALSE;
  CCustomDataHolder *pcdh = guiGetPreservedData();
  if (pcdh == nullptr) return FALSE;
  // Looking up without creating keeps a mere read from leaving an empty record behind.
  const CColumnBarPData *pcbpd = guiGetColumnBarPData(pcdh, idFull, FALSE);
  if (pcbpd == nullptr) return FALSE;
  BOOL bChanged = FALSE;
  for (INDEX i = 0; i < pcbpd->cbpd_acpdColumns.Count(); i++) {
    const CColumnPData &cpd = pcbpd->cbpd_acpdColumns[i];
    // Columns are matched by identifier, not position, so a record stored with another order or
    // set of columns still applies. Stored columns unknown here are skipped, and columns without a
    // stored ratio keep theirs.
    const INDEX iItem = FindItem(cpd.cpd_idIdentifier);
    if (iItem < 0) continue;
    // A ratio no column can be laid out at leaves the column as it is.
    const FLOAT fRatio = cpd.cpd_fSizeRatio;
    if (!guiIsRestorableRatio(fRatio)) continue;
    // A bar that has just stored its ratios can hear its own notification; finding them equal here
    // spares it a second layout and event.
    if (cb_acbiItems[iItem].cbi_fSizeRatio == fRatio) continue;
    cb_acbiItems[iItem].cbi_fSizeRatio = fRatio;
    bChanged = TRUE;
  }
  return bChanged;
}

FLOAT CColumnBar::TotalRatio(void) const {
  FLOAT fTotal = 0.0f;
  for (INDEX i = 0; i < cb_acbiItems.Count(); i++) fTotal += cb_acbiItems[i].cbi_fSizeRatio;
  return fTotal;
}

INDEX CColumnBar::FindItem(IDENT idIdent) const {
  // The first match wins, so a later column with the same identifier is out of reach for
  // ReadRatios and GetItemSize.
  for (INDEX i = 0; i < cb_acbiItems.Count(); i++) {
    if (cb_acbiItems[i].cbi_idIdent == idIdent) return i;
  }
  return -1;
}

void IColumnBar::SetSide(IColumnBar *pcbi, GNodeSide gns) {
  CColumnBar *pcb = Impl(pcbi);
  if (CODEGUARD_FAILS(pcb != nullptr)) return;
  pcb->cb_gns = gns;
  pcb->ApplySidePlacement();
}

void IColumnBar::SetSize(IColumnBar *pcbi, SLONG slSize) {
  CColumnBar *pcb = Impl(pcbi);
  if (CODEGUARD_FAILS(pcb != nullptr)) return;
  pcb->cb_slSize = slSize;
  pcb->ApplySidePlacement();
}

void IColumnBar::AddItem(IColumnBar *pcbi, const char *strCaption, IDENT idIcon, FLOAT fRatio, IDENT idIdent) {
  CColumnBar *pcb = Impl(pcbi);
  if (CODEGUARD_FAILS(pcb != nullptr)) return;
  // Both children start over the full area only provisionally; the UpdateLayout at the end gives
  // them their real places.
  ILabelControl *plci = guiCreateLabelControl(pcb, grcFullArea, IDENT());
  IExtenderNode *peni = guiCreateExtenderNode(pcb, grcFullArea, GND_HORIZONTAL, IDENT());
  CColumnBarItem &cbi = pcb->cb_acbiItems.Push();
  cbi.cbi_idIdent = idIdent;
  cbi.cbi_fSizeRatio = fRatio;
  cbi.cbi_strCaption = strCaption != nullptr ? strCaption : "";
  cbi.cbi_idIcon = idIcon;
  // A child that could not be made is recorded as null; the column still counts and takes up its
  // ratio, and UpdateLayout skips the missing node.
  cbi.cbi_pgniItem = plci != nullptr ? guiGetNode(plci) : nullptr;
  cbi.cbi_peniExtender = peni != nullptr ? guiGetNode(peni) : nullptr;
  if (plci != nullptr) {
    IBaseControl::SetCaption(plci, strCaption);
    // The first claims first: the black right line lies outside the raised
    // frame.
    guiCreateBorderDecorator(guiGetNode(plci), Id("Border.ColumnBarItem_Ex"), FALSE, IDENT());
    guiCreateBorderDecorator(guiGetNode(plci), Id("Border.ColumnBarItem"), FALSE, IDENT());
  }
  if (peni != nullptr) {
    IExtenderNode::SetInvisible(peni, TRUE);
    // The bar is the receiver, and OnBoundaryDragged finds the column by comparing the sender with
    // cbi_peniExtender, so the node subscribed to here must be the one recorded there.
    guiSubscribeEvent(guiGetNode(peni), Id("Message.ValueExtended"), pcb, &OnBoundaryDragged, DESC);
  }
  pcb->UpdateLayout();
}

INDEX IColumnBar::GetItemCount(IColumnBar *pcbi) {
  CColumnBar *pcb = Impl(pcbi);
  if (CODEGUARD_FAILS(pcb != nullptr)) return 0;
  return pcb->cb_acbiItems.Count();
}

INDEX IColumnBar::FindItem(IColumnBar *pcbi, IDENT idIdent) {
  CColumnBar *pcb = Impl(pcbi);
  if (CODEGUARD_FAILS(pcb != nullptr)) return -1;
  return pcb->FindItem(idIdent);
}

FLOAT IColumnBar::GetItemSize(IColumnBar *pcbi, IDENT idIdent, SLONG slTotal) {
  CColumnBar *pcb = Impl(pcbi);
  if (CODEGUARD_FAILS(pcb != nullptr)) return 0.0f;
  const INDEX iItem = pcb->FindItem(idIdent);
  if (CODEGUARD_FAILS(iItem >= 0)) return 0.0f;
  // The result is not rounded: a ratio of 0.15 of a total of 250 gives 37.5, and rounding is left
  // to the caller.
  return pcb->cb_acbiItems[iItem].cbi_fSizeRatio * FLOAT(slTotal);
}

FLOAT IColumnBar::GetTotalRatio(IColumnBar *pcbi) {
  CColumnBar *pcb = Impl(pcbi);
  if (CODEGUARD_FAILS(pcb != nullptr)) return 0.0f;
  return pcb->TotalRatio();
}

void IColumnBar::CollectItemIdents(IColumnBar *pcbi, CStaticStackArray<IDENT> &aidOut) {
  CColumnBar *pcb = Impl(pcbi);
  if (CODEGUARD_FAILS(pcb != nullptr)) return;
  // The array is not cleared first; identifiers already in it stay in front.
  for (INDEX i = 0; i < pcb->cb_acbiItems.Count(); i++) aidOut.Push(pcb->cb_acbiItems[i].cbi_idIdent);
}

void IColumnBar::LoadRatios(IColumnBar *pcbi) {
  CColumnBar *pcb = Impl(pcbi);
  if (CODEGUARD_FAILS(pcb != nullptr)) return;
  const IDENT idFull = guiGetNodeFullIdentifier(pcb);
  if (idFull == IDENT()) return;
  CCustomDataHolder *pcdh = guiGetPreservedData();
  // Without a record the bar is left alone and no event fires. With one, the layout below runs
  // even if no ratio changed, unlike in HandleMessage.
  if (pcdh == nullptr || guiGetColumnBarPData(pcdh, idFull, FALSE) == nullptr) return;
  pcb->ReadRatios();
  pcb->UpdateLayout();
}

CColumnBarPData *guiGetColumnBarPData(CCustomDataHolder *pcdh, IDENT idIdentifier, BOOL bCreate) {
  // Bars without an identifier would otherwise all share one record.
  if (idIdentifier == IDENT()) return nullptr;
  return guiFindOrAddCustomData<CColumnBarPData>(pcdh, idIdentifier, bCreate);
}

IColumnBar *guiCreateColumnBarDecorator(CGuiNode *pgnParent, GNodeSide gns, SLONG slSize, IDENT idIdentifier) {
  return guiCreateNodeOfKind<IColumnBar>(pgnParent, Kind(), [&](IColumnBar *pcbi, CGuiNode *pgn) {
    // The augment has to be there before SetSide, because ApplySidePlacement chooses the axis on
    // it; until then it follows neither.
    guiAddCloneOffsetAugment(pgn, FALSE, FALSE);
    guiSetNodeIdentifier(pgn, idIdentifier);
    // SetSide already places the strip, still with the default size of 10; SetSize then places it
    // again with the size asked for.
    IColumnBar::SetSide(pcbi, gns);
    IColumnBar::SetSize(pcbi, slSize);
  });
}

MD_DECLARATIONS(DovuvaDuz) {
  // The label and extender pointers are left out of saving, as they are valid only in the running
  // process; the column's identifier, ratio, caption and icon are kept.
  MD_STRUCT(CColumnBarItem, 1)
    MD_MEMBER(IDENT, cbi_idIdent, 1, 0)
    MD_MEMBER(FLOAT, cbi_fSizeRatio, 2, 0)
    MD_MEMBER(CString, cbi_strCaption, 3, 0)
    MD_MEMBER(IDENT, cbi_idIcon, 4, 0)
    MD_MEMBER(CGuiNode *, cbi_pgniItem, 5, SMF_DONTSAVE)
    MD_MEMBER(CGuiNode *, cbi_peniExtender, 6, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_STRUCT(CColumnPData, 1)
    MD_MEMBER(IDENT, cpd_idIdentifier, 1, 0)
    MD_MEMBER(FLOAT, cpd_fSizeRatio, 2, 0)
  MD_END_CLASS()
  MD_CLASS(CColumnBarPData, CCustomData, 1)
    MD_MEMBER(CStaticStackArray<CColumnPData>, cbpd_acpdColumns, 1, 0)
  MD_END_CLASS()
  MD_CLASS(IColumnBar, IBaseDecorator, 1)
  MD_END_CLASS()
  MD_CLASS(CColumnBar, CBaseDecorator, 1)
    MD_MEMBER(SLONG, cb_slSize, 1, 0)
    MD_MEMBER(GNodeSide, cb_gns, 2, 0)
    MD_MEMBER(CStaticStackArray<CColumnBarItem>, cb_acbiItems, 3, 0)
  MD_END_CLASS()
}
