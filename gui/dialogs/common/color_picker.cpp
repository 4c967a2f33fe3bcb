/*
 * Runs a dialog that keeps one colour record and a set of target colours in step. A write to a
 * component arrives at OnComponentWritten, which recomputes the packed colour and the remaining
 * components, has the bound controls read again and stores the colour into the targets. In the
 * other direction OnIdle compares the first target with the record and splits a changed colour
 * into components. BuildContents records the colours that OnReject puts back, so the target path
 * has to be set before the host is created.
 */
#include "gui/dialogs/common/color_picker.h"

#include <algorithm>

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_registry.h"
#include "core/objects/ptr.h"
#include "gui/augments/activation/modal_augment.h"
#include "gui/controls/colors/color_control.h"
#include "gui/controls/colors/color_field_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/text/edit_control.h"
#include "gui/controls/colors/swatches_control.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/controls/meta/common_value_type.h"
#include "gui/dialogs/common/tool_dialogs.h"

namespace {
constexpr SLONG PICKER_WIDTH = 400;
constexpr SLONG PICKER_HEIGHT = 350;
// What an unusable target records as its initial colour.
constexpr COLOR NO_COLOR = 0xFF00FF00;

// The observer applies this to whatever a bound control wrote into a component: 300 becomes 255
// and -5 becomes 0.
SLONG Clamped(SLONG sl) { return std::clamp(sl, SLONG(0), SLONG(255)); }

// Only packed colours are read and written: other targets are left alone.
BOOL IsColorType(CDataType *pdt) {
  // A null type answers FALSE, so callers can pass the type of a pointer that did not resolve.
  // Passing this test is what makes the casts to COLOR elsewhere valid.
  return pdt != nullptr && (pdt == mdGetType<ULONG>() || pdt == mdFindDataTypeByName("COLOR"));
}

// The targets as they resolve now: the shared list is overwritten by the
// next resolution, which writes into the targets may cause.
CStaticStackArray<CMetaPointer> ResolveTargets(const CDataPath &dp) {
  CStaticStackArray<CMetaPointer> amp;
  const CStaticStackArray<CMetaPointer> &ampShared = dp.ResolveAll();
  for (INDEX i = 0; i < ampShared.Count(); i++) amp.Push(ampShared[i]);
  return amp;
}

// The caller has already checked that mp holds a colour. iObject must be the position of mp in the
// resolved list, because the observer calls name the changed object by that index.
void WriteTarget(const CDataPath &dp, INDEX iObject, const CMetaPointer &mp, COLOR col) {
  guiDataPathNotify(dp, iObject);
  *static_cast<COLOR *>(mp.mp_pvObject) = col;
  guiDataPathWrite(dp, iObject);
}

// The texts must match the MD_MEMBER names at the end; BuildContents uses the same names for its
// text boxes, so renaming a member means changing all three places.
const char *ComponentMember(ColorComponent cc) {
  switch (cc) {
    case GUI_CC_R: return "cc_slR";
    case GUI_CC_G: return "cc_slG";
    case GUI_CC_B: return "cc_slB";
    case GUI_CC_H: return "cc_slH";
    case GUI_CC_S: return "cc_slS";
    case GUI_CC_V: return "cc_slV";
    case GUI_CC_A: return "cc_slA";
    case GUI_CC_NONE: return nullptr;
  }
  return nullptr;
}
}  // namespace

SLONG CColorComponents::GetComponent(ColorComponent cc) const {
  switch (cc) {
    case GUI_CC_R: return cc_slR;
    case GUI_CC_G: return cc_slG;
    case GUI_CC_B: return cc_slB;
    case GUI_CC_H: return cc_slH;
    case GUI_CC_S: return cc_slS;
    case GUI_CC_V: return cc_slV;
    case GUI_CC_A: return cc_slA;
    case GUI_CC_NONE: return 0;
  }
  return 0;
}

// When the path leads to the record of an open picker, the closing write call reaches
// OnComponentWritten, which brings the other components and the targets into line.
void guiSetColorComponent(const CDataPath &dp, ColorComponent cc, SLONG slValue) {
  const char *strMember = ComponentMember(cc);
  if (strMember == nullptr) return;
  CDataPath dpMember;
  if (!dp.FindChild(dpMember, strMember)) return;
  const CMetaPointer mp = dpMember.ResolveFrom(0, 0);
  // Only an SLONG may be written through the cast below; a path that ends in another type is left
  // alone.
  if (mp.mp_pvObject == nullptr || mp.mp_pdtType != mdGetType<SLONG>()) return;
  guiDataPathNotify(dpMember, 0);
  *static_cast<SLONG *>(mp.mp_pvObject) = std::clamp(slValue, SLONG(0), SLONG(255));
  guiDataPathWrite(dpMember, 0);
}

void CColorComponents::ColorFromHSV(void) {
  // The mask drops whatever the conversion left in the top byte and puts A there: RGB 0x112233
  // with A at 128 gives 0x80112233.
  cc_col = (colHSVToRGB(cc_slH, cc_slS, cc_slV) & 0x00FFFFFFu) | (ULONG(cc_slA & 0xFF) << 24);
}

// Leaves hue, saturation and value as they were; the caller follows with SplitHSV to bring them up
// to date.
void CColorComponents::ColorFromRGBA(void) { cc_col = colPack(cc_slR, cc_slG, cc_slB, cc_slA); }

void CColorComponents::SplitRGBA(void) {
  cc_slR = colRed(cc_col);
  cc_slG = colGreen(cc_col);
  cc_slB = colBlue(cc_col);
  cc_slA = colAlpha(cc_col);
}

// Sets alpha as well, so that the record agrees with cc_col after this call alone except for red,
// green and blue.
void CColorComponents::SplitHSV(void) {
  UBYTE ubH = 0, ubS = 0, ubV = 0;
  colRGBToHSV(cc_col, ubH, ubS, ubV);
  cc_slH = ubH;
  cc_slS = ubS;
  cc_slV = ubV;
  cc_slA = colAlpha(cc_col);
}

// ---- the picker

CColorPickerDlg::CColorPickerDlg(void) : cpd_dprComponents(mdGetType<CColorComponents>()) {}

CColorPickerDlg::~CColorPickerDlg(void) {
  // The host's end normally took the observer away already.
  if (cpd_bObserving) guiRemoveDataPathObserver(&CColorPickerDlg::OnComponentWritten, this);
}

// The initial colours are taken before any control is bound to the target path, so they are the
// ones found on opening. The observer is in place before the component controls exist, so their
// first write is already heard.
BOOL CColorPickerDlg::BuildContents(void) {
  guiAddDataPathObserver(&CColorPickerDlg::OnComponentWritten, this);
  cpd_bObserving = TRUE;
  cpd_dprComponents.AddObject(&cpd_ccComponents);
  CDataPath dpComponents;
  dpComponents.InitWithRoot(&cpd_dprComponents);

  CreateControl("Control.Button", "", {299936, 299976, 299996, 299996}, "Cancel", "Execute event",
                static_cast<DialogEventCallback>(&CColorPickerDlg::OnCancelPressed));
  CBaseControl *pbcOk = CreateControl("Control.Button", "", {299936, 299952, 299996, 299972}, "OK", "Execute event",
                                      static_cast<DialogEventCallback>(&CColorPickerDlg::OnOkPressed));
  if (pbcOk != nullptr) guiSetFocusedControl(pbcOk);

  CBaseControl *pbcOld = CreateNode(Id("Control.Color"), {299950, 58, 299996, 88}, Id("OldColorControl"));
  CBaseControl *pbcCurrent = CreateNode(Id("Control.Color"), {299950, 4, 299996, 34}, IDENT());
  CreateControl("Control.Label", "", {299950, 38, 299996, 58}, "Original:", nullptr, nullptr);

  const CMetaPointer mpFirst = cpd_dpTarget.ResolveFrom(0, 0);
  // The original colour shown is that of the first target alone, while cpd_acolInitial keeps one
  // for each target.
  if (pbcOld != nullptr && mpFirst.mp_pvObject != nullptr && IsColorType(mpFirst.mp_pdtType)) {
    guiSetColorControlColor(pbcOld, *static_cast<const COLOR *>(mpFirst.mp_pvObject));
  }
  const CStaticStackArray<CMetaPointer> ampTargets = ResolveTargets(cpd_dpTarget);
  for (INDEX i = 0; i < ampTargets.Count(); i++) {
    const CMetaPointer &mp = ampTargets[i];
    const BOOL bColor = mp.mp_pvObject != nullptr && IsColorType(mp.mp_pdtType);
    // A target that is no colour still takes an entry, so that index i means the same target here
    // and in OnReject, which skips such targets when it writes back.
    cpd_acolInitial.Push(bColor ? *static_cast<const COLOR *>(mp.mp_pvObject) : NO_COLOR);
  }

  if (pbcCurrent != nullptr) {
    cpd_hbcCurrent = pbcCurrent;
    guiSetControlDataPath(pbcCurrent, cpd_dpTarget, "");
    guiSetColorControlFlags(pbcCurrent, CCF_NOPICKER);
  }
  if (pbcOld != nullptr) guiSetColorControlFlags(pbcOld, CCF_NOPICKER);

  const struct {
    const char *strCaption;
    const char *strMember;
    Box2l box;
  } aBoxes[] = {
      {"H", "cc_slH", {299936, 96, 299996, 116}},  {"S", "cc_slS", {299936, 118, 299996, 138}},
      {"V", "cc_slV", {299936, 140, 299996, 160}}, {"R", "cc_slR", {299936, 168, 299996, 188}},
      {"G", "cc_slG", {299936, 190, 299996, 210}}, {"B", "cc_slB", {299936, 212, 299996, 232}},
      {"A", "cc_slA", {299936, 240, 299996, 260}},
  };
  for (const auto &b : aBoxes) {
    CBaseControl *pbc = CreateNode(Id("Control.TextBox_Labeled_SL_VC"), b.box, IDENT());
    // A style that is not registered gives no control; that box is left out and the others are
    // still built.
    if (pbc == nullptr) continue;
    guiSetEditLabelWidth(pbc, 16);
    guiSetControlCaption(pbc, b.strCaption);
    CDataPath dpMember;
    if (dpComponents.FindChild(dpMember, b.strMember)) guiSetControlDataPath(pbc, dpMember, "");
  }

  CBaseControl *pbcSquare = CreateNode(Id("Control.ColorSpectrum"), {4, 4, 260, 260}, IDENT());
  if (pbcSquare != nullptr) {
    // The square covers saturation and value and the strip alpha and hue. Red, green and blue have
    // no spectrum here and follow through OnComponentWritten.
    guiSetColorSpectrumAxes(pbcSquare, GUI_CC_S, GUI_CC_V);
    guiSetControlDataPath(pbcSquare, dpComponents, "");
  }
  CBaseControl *pbcStrip = CreateNode(Id("Control.ColorSpectrum"), {264, 4, 299932, 260}, IDENT());
  if (pbcStrip != nullptr) {
    guiSetColorSpectrumAxes(pbcStrip, GUI_CC_A, GUI_CC_H);
    guiSetControlDataPath(pbcStrip, dpComponents, "");
  }

  CBaseControl *pbcSwatches = CreateNode(Id("Control.Swatches"), {4, 264, 299932, 299996}, IDENT());
  if (pbcSwatches != nullptr) {
    // Bound to the targets and not to the record: a colour written to the first target through
    // this path reaches the components at the next OnIdle.
    guiSetControlDataPath(pbcSwatches, cpd_dpTarget, "");
    static_cast<CSwatchesControl *>(pbcSwatches)->SetSwatches(CDataPath(), nullptr);
  }
  return TRUE;
}

// The targets already hold the edited colour, so accepting has nothing left to store; Reject runs
// OnReject, which restores the initial colours.
ULONG CColorPickerDlg::OnOkPressed(CGuiObject *) { return Accept(); }
ULONG CColorPickerDlg::OnCancelPressed(CGuiObject *) { return Reject(); }

BOOL CColorPickerDlg::OnTerminate(void) {
  // The observer is registered with a bare pointer to this dialog and must not outlast it.
  // Clearing the flag afterwards keeps the destructor from removing it a second time.
  if (cpd_bObserving) guiRemoveDataPathObserver(&CColorPickerDlg::OnComponentWritten, this);
  cpd_bObserving = FALSE;
  return CDialog::OnTerminate();
}

void CColorPickerDlg::OnComponentWritten(void *pvDialog, CDataType *, void *pvMember, CDataType *, void *pvOwner) {
  CColorPickerDlg *pcpd = static_cast<CColorPickerDlg *>(pvDialog);
  CColorComponents &cc = pcpd->cpd_ccComponents;
  // Writes to members of other owners are reported here too. Leaving at once also keeps the
  // picker's own writes into its targets from starting another round.
  if (pvOwner != &cc) return;
  if (pvMember == &cc.cc_slH || pvMember == &cc.cc_slS || pvMember == &cc.cc_slV) {
    SLONG &sl = *static_cast<SLONG *>(pvMember);
    sl = Clamped(sl);
    cc.ColorFromHSV();
    // Only red, green and blue are derived again; hue, saturation and value stay as entered. Going
    // back through RGB would lose the hue of a grey, where saturation is 0 and the packed colour
    // no longer carries it.
    cc.SplitRGBA();
  } else if (pvMember == &cc.cc_slR || pvMember == &cc.cc_slG || pvMember == &cc.cc_slB || pvMember == &cc.cc_slA) {
    SLONG &sl = *static_cast<SLONG *>(pvMember);
    sl = Clamped(sl);
    cc.ColorFromRGBA();
    // The mirror case: the entered red, green, blue and alpha stay, and only hue, saturation and
    // value are derived from them.
    cc.SplitHSV();
  } else if (pvMember != &cc.cc_col) {
    return;
  }
  pcpd->ShowComponents();
  pcpd->WriteIntoTargets();
}

void CColorPickerDlg::ShowComponents(void) {
  // A focused box is left alone at idle so that typing is not overwritten;
  // once the colour changed under it, its text is stale and would be written
  // back as it loses the focus. A box re-reads only a component that changed,
  // so text being typed into it survives changes to the other components.
  for (INDEX i = 0; i < cpd_dprComponents.dpr_cbcBound.Count(); i++) cpd_dprComponents.dpr_cbcBound[i]->ReadValue();
}

// Has to run before the target path is used again, since the root may have ended between two
// events. The comparison looks at the two root pointers without following them.
void CColorPickerDlg::ForgetGoneTargets(void) {
  if (!cpd_dpTarget.HasRoot()) return;
  // Without its bound control the picker cannot tell whether the root
  // lives, and takes it as gone.
  CBaseControl *pbcCurrent = cpd_hbcCurrent.Get();
  if (pbcCurrent != nullptr && pbcCurrent->GetDataPath()->dp_pdprRoot == cpd_dpTarget.dp_pdprRoot) return;
  cpd_dpTarget.Clear();
  // Dropped together with the path so that the number of initial colours stays in step with the
  // targets, which OnReject checks.
  cpd_acolInitial.Clear();
}

void CColorPickerDlg::WriteIntoTargets(void) {
  ForgetGoneTargets();
  const CStaticStackArray<CMetaPointer> ampTargets = ResolveTargets(cpd_dpTarget);
  // Unless the common value type is a colour, no target is written at all, not even one that holds
  // a colour.
  if (!IsColorType(guiGetCommonValueType(ampTargets))) return;
  for (INDEX i = 0; i < ampTargets.Count(); i++) {
    const CMetaPointer &mp = ampTargets[i];
    if (mp.mp_pvObject == nullptr || !IsColorType(mp.mp_pdtType)) continue;
    // A target that already has the colour is skipped, which spares the observers a write that
    // changes nothing.
    if (*static_cast<const COLOR *>(mp.mp_pvObject) == cpd_ccComponents.cc_col) continue;
    WriteTarget(cpd_dpTarget, i, mp, cpd_ccComponents.cc_col);
  }
}

// Watches the first target only; a change made to a later one from outside does not reach the
// components.
BOOL CColorPickerDlg::OnIdle(void) {
  ForgetGoneTargets();
  if (!cpd_dpTarget.HasRoot() || cpd_dpTarget.GetObjectCount() < 1) return FALSE;
  const CMetaPointer mp = cpd_dpTarget.ResolveFrom(0, 0);
  if (mp.mp_pvObject == nullptr || !IsColorType(mp.mp_pdtType)) return FALSE;
  const COLOR col = *static_cast<const COLOR *>(mp.mp_pvObject);
  // After the picker's own write the target equals cc_col and nothing happens. If the picker wrote
  // 0xFF102030 and other code then stores 0xFF000000, the values differ and the record takes the
  // new colour.
  if (col == cpd_ccComponents.cc_col) return FALSE;
  cpd_ccComponents.cc_col = col;
  // The colour came in packed, so both groups of components have to be derived; the members are
  // set directly and no observer is called.
  cpd_ccComponents.SplitHSV();
  cpd_ccComponents.SplitRGBA();
  ShowComponents();
  RequestHostUpdate();
  return FALSE;
}

// Answers TRUE on each path, so a reject goes on to close the host even when no colour could be
// restored. It serves the Cancel button as well as a close from outside.
BOOL CColorPickerDlg::OnReject(void) {
  ForgetGoneTargets();
  const CStaticStackArray<CMetaPointer> ampTargets = ResolveTargets(cpd_dpTarget);
  // Another selection than the one the colours were taken from.
  if (CODEGUARD_FAILS(ampTargets.Count() == cpd_acolInitial.Count())) return TRUE;
  for (INDEX i = 0; i < ampTargets.Count(); i++) {
    const CMetaPointer &mp = ampTargets[i];
    if (mp.mp_pvObject == nullptr || !IsColorType(mp.mp_pdtType)) continue;
    if (*static_cast<const COLOR *>(mp.mp_pvObject) == cpd_acolInitial[i]) continue;
    WriteTarget(cpd_dpTarget, i, mp, cpd_acolInitial[i]);
  }
  return TRUE;
}

void guiPickColor(const CDataPath &dp) {
  if (!dp.HasRoot()) return;
  Vector2l v = guiGetCursorPosition();
  CGuiNode *pgnRoot = guiGetRootNode();
  if (CODEGUARD_FAILS(pgnRoot != nullptr)) return;
  Box2l boxRoot;
  guiGetNodeAbsoluteBox(boxRoot, pgnRoot);
  const SLONG slWidth = boxRoot.x1 - boxRoot.x0;
  const SLONG slHeight = boxRoot.y1 - boxRoot.y0;
  // Moves the picker left just far enough: with a root 1024 wide and the cursor at 900, 900 + 400
  // exceeds 1024, so x becomes 624. The height works the same way.
  if (v.x + PICKER_WIDTH > slWidth) v.x = slWidth - PICKER_WIDTH;
  if (v.y + PICKER_HEIGHT > slHeight) v.y = slHeight - PICKER_HEIGHT;

  Ptr<CColorPickerDlg> pcpd(new (mdGetType<CColorPickerDlg>()) CColorPickerDlg);
  // Must come before CreateHost, which calls BuildContents, and that reads the target path.
  pcpd->cpd_dpTarget = dp;
  // Without a host nothing else refers to the dialog, and the local Ptr lets it go on return. With
  // one, the host keeps the dialog alive after this function ends.
  if (pcpd->CreateHost(Box2l(v.x, v.y, v.x + PICKER_WIDTH, v.y + PICKER_HEIGHT), "Pick color", IDENT(),
                       GUI_TOOL_HOST_STYLE, Id("Panel.Base"), nullptr) == nullptr) {
    return;
  }
  pcpd->ActivateHost();
  if (guiGetModalDepth() > 0) pcpd->DoModal();
}

// clang-format off
MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(ColorComponent, 0)
    MD_VALUE(GUI_CC_R, "Red")
    MD_VALUE(GUI_CC_G, "Green")
    MD_VALUE(GUI_CC_B, "Blue")
    MD_VALUE(GUI_CC_H, "Hue")
    MD_VALUE(GUI_CC_S, "Saturation")
    MD_VALUE(GUI_CC_V, "Value")
    MD_VALUE(GUI_CC_A, "Alpha")
    MD_VALUE(GUI_CC_NONE, "None")
  MD_END_ENUM()
  MD_CLASS(CColorPickerDlg, CDialog, 1)
  MD_END_CLASS()
  MD_CLASS(CColorComponents, CObject, 1)
    MD_MEMBER(SLONG, cc_slH, 1, 0, "H")
    MD_MEMBER(SLONG, cc_slS, 2, 0, "S")
    MD_MEMBER(SLONG, cc_slV, 3, 0, "V")
    MD_MEMBER(SLONG, cc_slR, 4, 0, "R")
    MD_MEMBER(SLONG, cc_slG, 5, 0, "G")
    MD_MEMBER(SLONG, cc_slB, 6, 0, "B")
    MD_MEMBER(SLONG, cc_slA, 7, 0, "A")
    MD_MEMBER(COLOR, cc_col, 8, 0, "Color")
  MD_END_CLASS()
}
