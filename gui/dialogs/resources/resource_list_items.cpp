/*
 * Implements the cells with which lists show resources, for text, numbers, dates, icons and
 * previews, and the row that offers a resource's info tip. The list needs a size, a picture and an
 * order from a cell, and each kind answers from its own value. The comparisons share one scheme:
 * CompareTypes may settle the result, otherwise the values give -1, 0 or 1, which is negated for a
 * descending sort. Number and date cells are text cells too and fall back to the text comparison
 * when the other cell is not of their kind.
 */
#include "gui/dialogs/resources/resource_list_items.h"

#include <algorithm>
#include <cstring>

#include "core/errors/exception.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/resources/resource.h"
#include "core/text/compare.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/info_tips.h"
#include "gui/core/nodes/node_services.h"
#include "gui/core/drawing/text_measure.h"
#include "gui/dialogs/resources/resource_browse_list_control.h"
#include "gui/dialogs/resources/resource_browser_preferences.h"
#include "gui/dialogs/resources/thumbnail_cache.h"
#include "engine/render/texture_obtain.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/textures/texture.h"

using QuorvelEngine::CException;

namespace {
IDENT TextFont(void) { return IDENT::FromText("Font.Default_Normal"); }

// Reduces a wide difference to -1, 0 or 1 before it becomes an INDEX, so no high bits can be lost.
INDEX Sign(SQUAD sq) { return sq < 0 ? -1 : (sq > 0 ? 1 : 0); }

// Rows with a preview apart from those without, in the order the browser
// preferences ask; 0 when they do not split them or both rows are alike.
INDEX SplitByPreview(CListControlSubItem *plcsiThis, CListControlSubItem *plcsiOther) {
  CResourceBrowserPreferences *prbp = guiGetResourceBrowserPreferences();
  if (prbp == nullptr) return 0;
  const IconSortingStyle iss = prbp->rbp_issIconsSortingStyle;
  if (iss == ISS_NONE) return 0;
  CListControlItem *plciThis = plcsiThis->lcsi_plciOwner;
  CListControlItem *plciOther = plcsiOther->lcsi_plciOwner;
  const BOOL bThis = plciThis != nullptr && plciThis->AnySubItem();
  const BOOL bOther = plciOther != nullptr && plciOther->AnySubItem();
  if (bThis == bOther) return 0;
  // A negative result puts this row first. With ISS_ICONS_BIGGER a row with a preview gives -1
  // against one without, and the reverse comparison gives 1. Callers negate this too when
  // descending, so the groups then change places.
  const INDEX iFront = iss == ISS_ICONS_BIGGER ? -1 : 1;
  return bThis ? iFront : -iFront;
}

// The list's own layout mode; the details view without an owner.
INDEX OwnerListMode(CListControlSubItem *plcsi) {
  CListControlItem *plci = plcsi->lcsi_plciOwner;
  if (plci == nullptr || plci->lci_plcOwner == nullptr) return 0;
  return plci->lci_plcOwner->lc_iViewMode;
}
}  // namespace

// ---- texts

PIX CStringSubItem::GetHeight(void) { return guiGetTextHeight(ssi_strText.Text(), TextFont()) + 2; }

PIX CStringSubItem::GetWidth(void) { return guiGetTextWidth(ssi_strText.Text(), TextFont()) + 5; }

BOOL CStringSubItem::Paint(CDrawPort *pdp) {
  CListControlItem *plci = lcsi_plciOwner;
  const char *strColor = "ListControl.StringItemColor";
  if (plci != nullptr && plci->lci_bSelected) {
    // A selected row has two colours, depending on whether its list holds the input focus.
    const BOOL bHasInput = plci->lci_plcOwner != nullptr && guiGetFocusedControl() == plci->lci_plcOwner;
    strColor = bHasInput ? "ListControl.StringItemSelectedColor" : "ListControl.NoInputStringItemSelectedColor";
  }
  const PIX w = pdp->GetWidth();
  const PIX h = pdp->GetHeight();
  const PIX t = guiGetTextWidth(ssi_strText.Text(), TextFont());
  // Centred by default; only the details view, mode 0, or a cell without an owner uses the
  // alignment. With a width of 100 and a text of 30, x is 35 centred, 5 for alignment 0 and 65 for
  // alignment 2.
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
  if (CompareTypes(plcsiOther, iResult, bAscending)) return iResult;
  INDEX b = SplitByPreview(this, plcsiOther);
  // The cast relies on CompareTypes having returned FALSE, which leaves only cells that share the
  // text type. The text decides only when the preview split gave 0.
  if (b == 0) b = strCompareNoCase(ssi_strText.Text(), static_cast<CStringSubItem *>(plcsiOther)->ssi_strText.Text());
  return bAscending ? b : -b;
}

CNumberSubItem::CNumberSubItem(void) { ssi_iAlignment = 2; }

// Sets the number and its text together, because sorting uses the one and painting the other.
void CNumberSubItem::SetValue(SLONG slValue) {
  nsi_iValue = slValue;
  ssi_strText = strPrintF("%1", slValue);
}

// Unlike text cells, two numbers are compared without the split by preview, so rows with and
// without previews mix when sorted by number.
INDEX CNumberSubItem::Compare(CListControlSubItem *plcsiOther, BOOL bAscending) {
  INDEX iResult = 0;
  if (CompareTypes(plcsiOther, iResult, bAscending)) return iResult;
  // Text cells share the type: only numbers compare by value.
  const CNumberSubItem *pnsiOther = dynamic_cast<CNumberSubItem *>(plcsiOther);
  if (pnsiOther == nullptr) return CStringSubItem::Compare(plcsiOther, bAscending);
  // Compared, not subtracted: a difference of two large sizes would wrap.
  const INDEX b = Sign(SQUAD(nsi_iValue) - SQUAD(pnsiOther->nsi_iValue));
  return bAscending ? b : -b;
}

CDateSubItem::CDateSubItem(void) { ssi_iAlignment = 1; }

INDEX CDateSubItem::Compare(CListControlSubItem *plcsiOther, BOOL bAscending) {
  INDEX iResult = 0;
  if (CompareTypes(plcsiOther, iResult, bAscending)) return iResult;
  const CDateSubItem *pdsiOther = dynamic_cast<CDateSubItem *>(plcsiOther);
  if (pdsiOther == nullptr) return CStringSubItem::Compare(plcsiOther, bAscending);
  const SQUAD sqThis = dsi_tmTime.value, sqOther = pdsiOther->dsi_tmTime.value;
  // Compared directly because the difference of two SQUAD values could itself overflow, and there
  // is no wider type in use here to hold it.
  const INDEX b = sqThis < sqOther ? -1 : (sqThis > sqOther ? 1 : 0);
  return bAscending ? b : -b;
}

// ---- icons

PIX CIconSubItem::GetHeight(void) { return isi_idIcon == IDENT() ? 0 : guiGetIconHeight(isi_idIcon); }

PIX CIconSubItem::GetWidth(void) { return isi_idIcon == IDENT() ? 0 : guiGetIconWidth(isi_idIcon); }

BOOL CIconSubItem::Paint(CDrawPort *pdp) {
  // Having no icon is a valid state: the cell measures 0 by 0 and painting succeeds without
  // drawing.
  if (isi_idIcon == IDENT()) return TRUE;
  const PIX x = pdp->GetWidth() / 2 - GetWidth() / 2 + 1;
  const PIX y = pdp->GetHeight() / 2 - GetHeight() / 2 + 1;
  guiDrawIcon(pdp, x, y, isi_idIcon);
  return TRUE;
}

// ---- previews

Vector2l guiGetPreviewCellSize(BOOL bThumbnailView, INDEX iMode, BOOL bRealThumbnail, const Vector2l &vPicture) {
  // The first matching case wins. In the thumbnail view anything but a real thumbnail gets a low
  // cell, 60 by 16 or 16 by 16 in mode 0. A real 128 by 64 picture gets 16 by 16 in mode 0 and its
  // own size in the other modes.
  if (bThumbnailView && !bRealThumbnail) return Vector2l(iMode != 0 ? 60 : 16, 16);
  if (iMode == 0) return Vector2l(16, 16);
  if (iMode == 2 && !bRealThumbnail) return Vector2l(60, 60);
  return vPicture;
}

CFilePreviewSubItem::~CFilePreviewSubItem(void) {}

CTexture *CFilePreviewSubItem::GetTexture(void) {
  CTexture *ptex = fpsi_ptoTexture.Get();
  // A texture flagged for resolving is exchanged for what Resolve returns, and that is stored
  // back, so later measuring and painting start from the new one. The result can be null, which
  // callers test.
  if (ptex != nullptr && (ptex->so_ulFlags & RSF_RESOLVE)) {
    fpsi_ptoTexture = static_cast<CTexture *>(static_cast<CResource *>(ptex->Resolve()));
    ptex = fpsi_ptoTexture.Get();
  }
  return ptex;
}

namespace {
Vector2l PreviewSize(CFilePreviewSubItem *pfpsi) {
  // The exact type name is compared, so folder and parent previews do not count as real
  // thumbnails. The text has to stay equal to the name declared at the end, or texture previews
  // would silently get the wrong cell size.
  const BOOL bReal = std::strcmp(pfpsi->mdGetDataType()->GetName().GetText(), "CTexturePreviewSubItem") == 0;
  CListControlItem *plci = pfpsi->lcsi_plciOwner;
  const BOOL bThumbnails = plci != nullptr && guiIsBrowserThumbnailView(plci->lci_plcOwner);
  CTexture *ptex = pfpsi->GetTexture();
  const Vector2l vPicture = ptex != nullptr ? Vector2l(ptex->GetWidth(), ptex->GetHeight()) : Vector2l(0, 0);
  return guiGetPreviewCellSize(bThumbnails, OwnerListMode(pfpsi), bReal, vPicture);
}
}  // namespace

PIX CFilePreviewSubItem::GetHeight(void) { return PreviewSize(this).y; }

PIX CFilePreviewSubItem::GetWidth(void) { return PreviewSize(this).x; }

BOOL CFilePreviewSubItem::Paint(CDrawPort *pdp) {
  CTexture *ptex = GetTexture();
  if (ptex == nullptr) return TRUE;
  const PIX w = pdp->GetWidth(), h = pdp->GetHeight();
  const PIX tw = ptex->GetWidth(), th = ptex->GetHeight();
  // Also keeps the divisions below from dividing by zero.
  if (w <= 0 || h <= 0 || tw <= 0 || th <= 0) return TRUE;
  // Shrunk to fit, never enlarged.
  const DOUBLE dScale = std::min(std::min(DOUBLE(w) / DOUBLE(tw), DOUBLE(h) / DOUBLE(th)), 1.0);
  // Halves are used so that the picture lies evenly around the cell's middle. A 256 by 128 texture
  // in a 64 by 64 cell has the scale 0.25, giving halves of 32 and 16, so it covers x from 0 to 64
  // and y from 16 to 48.
  const PIX pixHalfW = PIX(DOUBLE(tw) * dScale) / 2;
  const PIX pixHalfH = PIX(DOUBLE(th) * dScale) / 2;
  const FLOAT fX0 = FLOAT(w / 2 - pixHalfW), fX1 = FLOAT(w / 2 + pixHalfW);
  const FLOAT fY0 = FLOAT(h / 2 - pixHalfH), fY1 = FLOAT(h / 2 + pixHalfH);
  gfxBeginDrawPort(pdp, TRUE);
  // Transparency shows against the checks.
  if (ptex->HasAlpha()) gfuDrawCheckerboard(4, 0xFFBFBFBF, 0xFFFFFFFF);
  // Blending lets the checks show through; it is switched off again before the draw port ends, so
  // no return may be put in between.
  gfx_ftAPI.EnableBlend();
  gfuPutTexture(ptex, {fX0, fY0, 0.0f, fX1, fY1, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f}, 0xFFFFFFFF, 0xFFFFFFFF,
                0xFFFFFFFF, 0xFFFFFFFF);
  gfx_ftAPI.DisableBlend();
  gfxEndDrawPort();
  return TRUE;
}

// A failed load becomes a warning and FALSE, and the cell keeps the texture it had, because the
// assignment is never reached.
BOOL CFilePreviewSubItem::SetTextureFromFile(const char *strFileName) {
  try {
    fpsi_ptoTexture = texObtainTexture(strFileName, "");
  } catch (const CException &ex) {
    conWarning("%1\n", ex.GetMessage());
    return FALSE;
  }
  return TRUE;
}

void CFilePreviewSubItem::SetTexture(CThumbnail *ptbn) {
  // Without a thumbnail the present texture stays.
  if (ptbn == nullptr) return;
  fpsi_ptoTexture = ptbn->tbn_ptxTexture;
}

// ---- rows of resources

BOOL CResourceListItem::HasInfoTip(void) { return rli_hResource.Get() != nullptr; }

BOOL CResourceListItem::CreateInfoTip(void) {
  CResource *pres = rli_hResource.Get();
  if (pres == nullptr) return FALSE;
  guiShowTypeInfoTip(lci_plcOwner, CMetaPointer(pres->mdGetDataType(), pres), InfoTipArguments(), nullptr);
  return TRUE;
}

void CResourceListItem::GetDescription(CString &strFileName, CString &strExtraFiles) {
  CResource *pres = rli_hResource.Get();
  // Without a resource both strings are left as the caller passed them.
  if (pres == nullptr) return;
  pres->GetSourceFileName(strFileName, strExtraFiles);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CStringSubItem, CListControlSubItem, 1)
  MD_END_CLASS()
  MD_CLASS(CFilePreviewSubItem, CListControlSubItem, 1)
  MD_END_CLASS()
  MD_CLASS(CTexturePreviewSubItem, CFilePreviewSubItem, 1)
  MD_END_CLASS()
  MD_CLASS(CDirectoryPreviewSubItem, CFilePreviewSubItem, 1)
  MD_END_CLASS()
  MD_CLASS(CParentPreviewSubItem, CFilePreviewSubItem, 1)
  MD_END_CLASS()
  MD_CLASS(CResourceListItem, CListControlItem, 1)
  MD_END_CLASS()
}
