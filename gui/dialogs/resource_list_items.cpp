/*
 * Measures, paints and compares the text cells of resource lists. Measuring and painting share one
 * font, so the sizes reported to the list match what is drawn.
 */
#include "gui/dialogs/resource_list_items.h"

#include "core/meta/types/declare.h"
#include "core/text/compare.h"
#include "gui/core/gui_draw.h"
#include "gui/core/gui_focus.h"
#include "gui/core/text_measure.h"
#include "platform/gfx/draw_port.h"

namespace {
IDENT TextFont(void) { return IDENT::FromText("Font.Default_Normal"); }
}  // namespace

PIX CStringSubItem::GetHeight(void) { return guiGetTextHeight(ssi_strText.Text(), TextFont()) + 2; }

PIX CStringSubItem::GetWidth(void) { return guiGetTextWidth(ssi_strText.Text(), TextFont()) + 5; }

// Centres the text, then moves it for left or right alignment when the view mode is 0 or the cell
// has no item. In a cell 100 wide, a text 40 wide starts at 30 centred, at 5 on the left and at 55
// on the right.
BOOL CStringSubItem::Paint(CDrawPort *pdp) {
  CListControlItem *plci = lcsi_plciOwner;
  const char *strColor = "ListControl.StringItemColor";
  if (plci != nullptr && plci->lci_bSelected) {
    // The stronger selection colour needs the owning list to have the input focus.
    const BOOL bHasInput = plci->lci_plcOwner != nullptr && guiGetFocusedControl() == plci->lci_plcOwner;
    strColor = bHasInput ? "ListControl.StringItemSelectedColor" : "ListControl.NoInputStringItemSelectedColor";
  }
  const PIX w = pdp->GetWidth();
  const PIX h = pdp->GetHeight();
  const PIX t = guiGetTextWidth(ssi_strText.Text(), TextFont());
  PIX x = w / 2 - t / 2;
  if (plci == nullptr || plci->GetViewMode() == 0) {
    if (ssi_iAlignment == 0) x = 5;
    if (ssi_iAlignment == 2) x = w - t - 5;
  }
  const PIX y = h / 2 - guiGetTextHeight(ssi_strText.Text(), TextFont()) / 2;
  guiDrawText(pdp, x, y, TextFont(), ssi_strText.Text(), IDENT::FromText(strColor), TRUE);
  return TRUE;
}

INDEX CStringSubItem::Compare(CListControlSubItem *plcsiOther, BOOL bAscending) {
  INDEX iResult = 0;
  // CompareTypes settles cells of different types; only past it is the cast to CStringSubItem
  // valid.
  if (CompareTypes(plcsiOther, iResult, bAscending)) return iResult;
  const INDEX b = strCompareNoCase(ssi_strText.Text(), static_cast<CStringSubItem *>(plcsiOther)->ssi_strText.Text());
  return bAscending ? b : -b;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CStringSubItem, CListControlSubItem, 1)
  MD_END_CLASS()
}
