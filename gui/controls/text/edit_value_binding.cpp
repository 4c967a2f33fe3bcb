// The edit box's bound value: read into the holder and the text, typed
// text parsed and written back, the value drag of the "_VC" types and the
// browse button of members flagged for browsing.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/errors/code_guard.h"
#include "core/meta/types/data_type.h"
#include "gui/augments/decorators/holder_decorator.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/text/edit_control.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/settings/resource_filter.h"
#include "gui/dialogs/resources/resource_file_browser.h"
#include "gui/dialogs/resources/resource_path.h"

namespace {
// Moves a value between three places: the objects the data path resolves to, the holder ec_vhValue
// and the edited text. Reading fills the holder from the path and shows its text. Applying goes
// the other way: the text is parsed into the holder, the holder is written to the matching
// objects, and the path is read again. Value drags and the text and float setters pass through
// SetValue, which ends in ApplyText as browsing does, so they share the route of typed text.
struct BindingIdents {
  IDENT bi_idExecute = IDENT::FromText("Execute event");
  IDENT bi_idBrowseHolder = IDENT::FromText("Ident.BrowseButtonHolder");
  IDENT bi_idBrowseButton = IDENT::FromText("Ident.BrowseButton");
};
const BindingIdents &Idents(void) {
  static const BindingIdents bi;
  return bi;
}

// The receiver comes back as the untyped pointer given at subscription, so the cast holds only
// while ReconcileBrowseButton subscribes with a CEditControl.
ULONG BrowseClicked(void *pvReceiver, CGuiObject *) { return static_cast<CEditControl *>(pvReceiver)->Browse(); }

BOOL IsBlank(CHAR ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

// Text of blanks alone becomes empty, as the first loop stops at the terminator. " 12 \n" loses
// its leading blank, then its length falls from 4 to 2, giving "12".
CString TrimBlanks(const CString &str) {
  const char *strBegin = str.Text();
  while (IsBlank(*strBegin)) strBegin++;
  size_t ctLength = strlen(strBegin);
  while (ctLength > 0 && IsBlank(strBegin[ctLength - 1])) ctLength--;
  return CString(std::string(strBegin, ctLength).c_str());
}

// The step of a FLOAT drag grows with the value's size.
FLOAT FloatStep(FLOAT fValue) {
  // The sign plays no part: -250 steps by 1 as 250 does. The bound 1 belongs to the finest step,
  // while 10 already steps by 0.1.
  const FLOAT fAbs = std::fabs(fValue);
  if (fAbs <= 1.0f) return 0.001f;
  if (fAbs < 10.0f) return 0.01f;
  if (fAbs < 100.0f) return 0.1f;
  if (fAbs < 1000.0f) return 1.0f;
  if (fAbs < 10000.0f) return 10.0f;
  return 100.0f;
}
}  // namespace

void CEditControl::OnDataChanged(void) { ReadValue(); }

// The result tells whether the holder changed, not whether reading succeeded; ApplyText relies on
// this to know if the text was refreshed.
BOOL CEditControl::ReadValue(void) {
  if (!bc_pdpDataPath->HasRoot()) return FALSE;
  const BOOL bChanged = ec_vhValue.Update(bc_pdpDataPath->ResolveAll());
  if (bChanged) {
    SetText(ec_vhValue.GetText().Text());
    Invalidate();
  }
  // Done even when the value is unchanged, since the flags can differ on their own.
  ReconcileBrowseButton(guiGetCommonFlags(bc_pdpDataPath->GetAllFlags()));
  return bChanged;
}

void CEditControl::ReconcileBrowseButton(ULONG ulFlags) {
  const BOOL bBrowse = (ulFlags & SMF_BROWSE) != 0;
  // ec_bBrowseButton records that the click is subscribed, so repeated reads do not subscribe
  // twice.
  if (bBrowse == ec_bBrowseButton) return;
  const BindingIdents &bi = Idents();
  CBaseControl *pbcButton = guiFindControl(this, bi.bi_idBrowseButton, GFC_RECURSIVE | GFC_INCLUDE_HIDDEN);
  if (bBrowse) {
    // A button left from an earlier flag serves again rather than a second one.
    if (pbcButton == nullptr) {
      IHolderDecorator *phd = guiCreateHolderDecorator(this, GNS_RIGHT, 20, bi.bi_idBrowseHolder);
      if (phd != nullptr) {
        pbcButton = guiCreateControl(guiGetNode(phd), IDENT::FromText("Control.Button"), Box2l{0, 0, 300000, 300000},
                                     bi.bi_idBrowseButton);
      }
    }
    // Leaving before the flag is set lets the next read try again.
    if (CODEGUARD_FAILS(pbcButton != nullptr)) return;
    pbcButton->SetCaption("...");
    guiSubscribeEvent(pbcButton, bi.bi_idExecute, this, &BrowseClicked, "Desc.EditControl");
  } else if (pbcButton != nullptr) {
    // Only the subscription goes; the button stays, to be found by the search above if the flag
    // returns.
    guiUnsubscribeEvent(pbcButton, bi.bi_idExecute, this, &BrowseClicked);
  }
  ec_bBrowseButton = bBrowse;
}

void CEditControl::WriteValue(void) {
  if (!bc_pdpDataPath->HasRoot()) return;
  // The shared list is reused by every resolution the walks below make.
  CStaticStackArray<CMetaPointer> amp;
  bc_pdpDataPath->ResolveAllInto(amp);
  for (INDEX i = 0; i < amp.Count(); i++) {
    const CMetaPointer &mp = amp[i];
    // Apply gets a bare address, so the types must match exactly. Skipped entries still count,
    // because i must stay the position in the path's own list.
    if (!mp.IsValid() || ec_vhValue.vh_slState != VHS_VALUE || mp.mp_pdtType != ec_vhValue.vh_pdtValueType) continue;
    // Targets that already hold the value get neither notification nor write.
    if (ec_vhValue.Equals(mp)) continue;
    // The object is changed between these two calls; keep that order.
    guiDataPathNotify(*bc_pdpDataPath, i);
    ec_vhValue.Apply(mp.mp_pdtType, mp.mp_pvObject);
    guiDataPathWrite(*bc_pdpDataPath, i);
  }
}

BOOL CEditControl::ApplyText(void) {
  if (ec_vhValue.HasNoType()) return TRUE;
  // Fired before the text is fetched, so text changed by a handler is what gets applied.
  guiFireEvent(this, Idents().bi_idExecute);
  CString strText = GetText();
  if (ec_ulControlFlags & ECF_TRIM_SPACES) strText = TrimBlanks(strText);
  if (ec_vhValue.SetText(strText.Text())) {
    // Writing must come first: reading first would bring the targets' old value back into the
    // holder.
    WriteValue();
    ReadValue();
    return TRUE;
  }
  // A holder that refused the text (error, no data) may read back unchanged:
  // its text must return all the same.
  if (!ReadValue()) {
    SetText(ec_vhValue.GetText().Text());
    Invalidate();
  }
  return TRUE;
}

void CEditControl::SetValue(const CMetaPointer &mpValue) {
  CStaticStackArray<CMetaPointer> amp;
  amp.Push() = mpValue;
  const BOOL bChanged = ec_vhValue.Update(amp);
  // An equal value ends here without an event, except when the box is empty and its text has still
  // to be filled in.
  if (!bChanged && !ec_wstrText.IsEmpty()) return;
  SetText(ec_vhValue.GetText().Text());
  ApplyText();
  Invalidate();
}

// Nothing is converted. On a missing value or another type the target is left untouched, so the
// caller's initial value stands as the answer.
void CEditControl::GetValue(const CMetaPointer &mpValue) {
  if (ec_vhValue.vh_slState != VHS_VALUE) return;
  if (CODEGUARD_FAILS(mpValue.IsValid() && mpValue.mp_pdtType == ec_vhValue.vh_pdtValueType)) return;
  ec_vhValue.Apply(mpValue.mp_pdtType, mpValue.mp_pvObject);
}

BOOL CEditControl::DragValue(SLONG slDX) {
  if (CODEGUARD_FAILS(!ec_vhValue.HasNoType())) return FALSE;
  CValueConverter *pvc = ec_vhValue.vh_pvcConverter;
  CDataType *pdt = ec_vhValue.vh_pdtValueType;
  if (guiIsObjectOfType(pvc, mdGetType<CFloatValueConverter>())) {
    const FLOAT fValue = static_cast<CFloatValueConverter *>(pvc)->fvc_fValue;
    // The step is taken once, from the value before the move: 0.5 dragged by 10 pixels gives 0.51.
    FLOAT fNew = fValue + FloatStep(fValue) * FLOAT(slDX);
    fNew = std::min(std::max(fNew, ec_fMinValue), ec_fMaxValue);
    SetValue(CMetaPointer(pdt, &fNew));
    return TRUE;
  }
  // Values of other converters are left alone, and the drag still counts as handled.
  if (!guiIsObjectOfType(pvc, mdGetType<CIntegerValueConverter>())) return TRUE;
  const CIntegerValueConverter *pivc = static_cast<CIntegerValueConverter *>(pvc);
  const INDEX ctBits = pivc->ivc_ctBytes * 8;
  // Limits the shifts below and keeps the final copy within the four bytes of aubValue.
  if (CODEGUARD_FAILS(ctBits == 8 || ctBits == 16 || ctBits == 32)) return FALSE;
  // Read as the type reads it and held within its range, so that a value at
  // its limit stays there instead of wrapping round.
  SQUAD llMin = 0, llMax = 0, llValue = 0;
  // Drops whatever sign extension the stored value carries. The shift is done in 64 bits because a
  // width of 32 would not fit a 32-bit one.
  const ULONG ulBits = ULONG(pivc->ivc_slValue) & ULONG((SQUAD(1) << ctBits) - 1);
  if (pivc->ivc_bUnsigned) {
    llMax = (SQUAD(1) << ctBits) - 1;
    llValue = SQUAD(ulBits);
  } else {
    llMin = -(SQUAD(1) << (ctBits - 1));
    llMax = (SQUAD(1) << (ctBits - 1)) - 1;
    // For a signed byte, bits 200 exceed 127 and read as 200 - 256 = -56.
    llValue = ulBits > ULONG(llMax) ? SQUAD(ulBits) - (SQUAD(1) << ctBits) : SQUAD(ulBits);
  }
  // Rounding inwards keeps whole numbers inside fractional limits: 0.5 to 9.5 allows 1 to 9. The
  // default limits of 3.0e38 lie far outside 64 bits, so they are cut to 9.0e18 before the cast.
  llMin = std::max(llMin, SQUAD(std::ceil(std::max(DOUBLE(ec_fMinValue), -9.0e18))));
  llMax = std::min(llMax, SQUAD(std::floor(std::min(DOUBLE(ec_fMaxValue), 9.0e18))));
  // One pixel is one unit; an unsigned byte at 250 dragged by 10 stops at 255.
  const SQUAD llNew = std::min(std::max(llValue + slDX, llMin), llMax);
  ULONG ulStore = ULONG(llNew);
  UBYTE aubValue[4] = {};
  // Takes the low bytes first, which relies on little-endian order: -56 as one byte is 0xC8.
  std::memcpy(aubValue, &ulStore, size_t(pivc->ivc_ctBytes));
  SetValue(CMetaPointer(pdt, aubValue));
  return TRUE;
}

BOOL CEditControl::Browse(void) {
  if (CODEGUARD_FAILS(!ec_vhValue.HasNoType())) return FALSE;
  const ResourceFilter rf("All files", "*.*", "");
  CStaticStackArray<CResourcePath> arpChosen;
  // A cancelled dialog or an empty choice leaves the text and value as they were.
  if (!guiBrowseForResourceFile("Browse file", IDENT::FromText("Edit control directory"), FBM_OPEN,
                                ec_vhValue.GetText(), rf, arpChosen, FALSE, TRUE, FALSE, 470.0f, 400.0f)) {
    return FALSE;
  }
  if (arpChosen.Count() == 0) return FALSE;
  SetText(arpChosen[0].GetText().Text());
  ApplyText();
  return TRUE;
}

static CEditControl *AsEdit(CBaseControl *pbc) { return pbc != nullptr ? guiAsEditControl(pbc) : nullptr; }

void guiSetEditText(CBaseControl *pbc, const CString &strText) {
  CEditControl *pec = AsEdit(pbc);
  if (CODEGUARD_FAILS(pec != nullptr)) return;
  // The meta pointer is given a local copy's address, as strText itself is const.
  CString str = strText;
  pec->SetValue(CMetaPointer(mdGetType<CString>(), &str));
}

CString guiGetEditText(CBaseControl *pbc) {
  CEditControl *pec = AsEdit(pbc);
  if (CODEGUARD_FAILS(pec != nullptr)) return CString();
  CString str;
  pec->GetValue(CMetaPointer(mdGetType<CString>(), &str));
  return str;
}

void guiSetEditFloat(CBaseControl *pbc, FLOAT fValue) {
  CEditControl *pec = AsEdit(pbc);
  if (CODEGUARD_FAILS(pec != nullptr)) return;
  pec->SetValue(CMetaPointer(mdGetType<FLOAT>(), &fValue));
}

FLOAT guiGetEditFloat(CBaseControl *pbc) {
  CEditControl *pec = AsEdit(pbc);
  if (CODEGUARD_FAILS(pec != nullptr)) return 0.0f;
  FLOAT fValue = 0.0f;
  pec->GetValue(CMetaPointer(mdGetType<FLOAT>(), &fValue));
  return fValue;
}

CString guiGetEditControlText(CBaseControl *pbc) {
  CEditControl *pec = AsEdit(pbc);
  if (CODEGUARD_FAILS(pec != nullptr)) return CString();
  return pec->GetText();
}

INDEX guiGetEditCursor(CBaseControl *pbc) {
  CEditControl *pec = AsEdit(pbc);
  // 0 is also a valid cursor, so the result alone does not reveal a wrong control.
  if (CODEGUARD_FAILS(pec != nullptr)) return 0;
  return pec->ec_iCursor;
}

void guiSetEditCursor(CBaseControl *pbc, INDEX iCursor) {
  CEditControl *pec = AsEdit(pbc);
  if (CODEGUARD_FAILS(pec != nullptr)) return;
  pec->MoveCursor(iCursor);
}

void guiSetEditReadOnly(CBaseControl *pbc, BOOL bReadOnly) {
  CEditControl *pec = AsEdit(pbc);
  if (CODEGUARD_FAILS(pec != nullptr)) return;
  pec->SetReadOnly(bReadOnly);
}

void guiSetEditLabelWidth(CBaseControl *pbc, PIX pixWidth) {
  CEditControl *pec = AsEdit(pbc);
  if (CODEGUARD_FAILS(pec != nullptr)) return;
  pec->SetLabelWidth(pixWidth);
}
