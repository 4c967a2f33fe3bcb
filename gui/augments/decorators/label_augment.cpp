/*
 * Puts a text label beside a node by means of two child nodes, a holder strip and a label control
 * inside it. The setters store a value, the caption event stores nothing, and both end in
 * UpdateLabel, which alone writes text, alignment and strip size. No pointer to the strip is kept:
 * it is found again by identifier, so a setter called while there is no strip still stores its
 * value. In automatic mode the text comes from the node's own caption, and a subscription made at
 * attachment or on the mode switch follows its changes.
 */
#include "gui/augments/decorators/label_augment.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/decorators/holder_decorator.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/basic/label_control.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_layout.h"

namespace {
const char *const DESC = "Desc.LabelAugment";
// Room left beside the text when the strip fits it.
constexpr SLONG LABEL_MARGIN = 6;

IDENT Kind(void) { return IDENT::FromText("Augment.Label"); }
IDENT HolderIdent(void) { return IDENT::FromText("Ident.LabelAugment_LabelHolder"); }
IDENT LabelIdent(void) { return IDENT::FromText("Ident.LabelAugment_LabelControl"); }
IDENT CaptionChanged(void) { return IDENT::FromText("Message.CaptionChanged"); }

void StartLabelAugment(void) { guiRegisterAugmentType<CLabelAugment, ILabelAugment>(Kind()); }

CLabelAugment *AugmentOf(ILabelAugment *pla) { return guiAugmentOf<CLabelAugment>(pla); }

// A null node gives null, so callers can pass gna_pgnNode without knowing whether the augment is
// attached. Hidden strips count too, or a hidden label would miss updates and removal.
IHolderDecorator *HolderOf(CGuiNode *pgn) {
  return pgn != nullptr ? guiGetHolderDecorator(pgn, HolderIdent(), GFC_INCLUDE_HIDDEN) : nullptr;
}

// The subscriber pointer comes back as void, so every subscription must pass a CLabelAugment
// pointer, not one to a base class.
ULONG OnCaptionChanged(void *pvAugment, CGuiObject *) {
  static_cast<CLabelAugment *>(pvAugment)->UpdateLabel();
  return TRUE;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcLabelAugment, "LabelAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartLabelAugment,
            nullptr)

CLabelAugment::CLabelAugment(void) { goa_idIdentifier = Kind(); }

BOOL CLabelAugment::OnPreTerminate(void) {
  IHolderDecorator *phd = HolderOf(gna_pgnNode);
  if (phd != nullptr) guiTerminateNode(guiGetNode(phd));
  return CGNAugment::OnPreTerminate();
}

BOOL CLabelAugment::OnAttachedToNode(CGuiNode *pgn) {
  // The strip starts with size 0 and gets its real one from the first UpdateLabel that finds it.
  // When it cannot be made, the attachment still succeeds, without a label.
  IHolderDecorator *phd = guiCreateHolderDecorator(pgn, GNS_LEFT, 0, HolderIdent());
  if (phd == nullptr) return TRUE;
  CGuiNode *pgnHolder = guiGetNode(phd);
  guiCreateLabelControl(pgnHolder, guiDecoratorFullArea(), LabelIdent());
  guiSetNodeOrder(pgnHolder, GNO_FRONT);
  // Covers an augment switched to automatic mode before it had a node, when SetAutoCaption could
  // not subscribe.
  if (la_bAutoCaption) guiSubscribeEvent(pgn, CaptionChanged(), this, &OnCaptionChanged, DESC);
  return TRUE;
}

// The strip stays until the augment ends; the automatic mode's subscription
// must not outlive the attachment.
void CLabelAugment::OnDetachedFromNode(CGuiNode *pgn) {
  if (la_bAutoCaption) guiUnsubscribeEvent(pgn, CaptionChanged(), this, &OnCaptionChanged);
}

void CLabelAugment::UpdateLabel(void) {
  CGuiNode *pgn = gna_pgnNode;
  IHolderDecorator *phd = HolderOf(pgn);
  if (phd == nullptr) return;
  CGuiNode *pgnLabel = guiFindChild(guiGetNode(phd), LabelIdent(), GFC_INCLUDE_HIDDEN);
  ICaptionAugment *pca = pgnLabel != nullptr ? guiGetCaptionAugment(pgnLabel) : nullptr;
  if (pca == nullptr) return;
  // A copy, so automatic mode leaves la_strCaption as it is and switching that mode off shows it
  // again.
  CString strText = la_strCaption;
  if (la_bAutoCaption) {
    ICaptionAugment *pcaNode = guiGetCaptionAugment(pgn);
    // A node without a caption gives an empty label, not an error.
    strText = pcaNode != nullptr ? ICaptionAugment::GetText(pcaNode) : CString();
  }
  // The text must be set before GetTextSize below, which measures what the label holds.
  ICaptionAugment::SetCaption(pca, strText.Text());
  ICaptionAugment::SetAlign(pca, la_gnaAlign);
  SLONG slSize = la_slSize;
  // With -1, a text of 80 by 14 makes a left strip 86 wide and a top strip 20 high. Any other
  // value goes to the strip as it is, without the margin.
  if (slSize == -1) {
    const Vector2l vText = ICaptionAugment::GetTextSize(pca);
    // The side is read back from the strip: a value that is no side gives
    // the bare height.
    const GNodeSide gns = IHolderDecorator::GetSide(phd);
    if (gns == GNS_LEFT || gns == GNS_RIGHT) {
      slSize = vText.x + LABEL_MARGIN;
    } else if (gns == GNS_TOP || gns == GNS_BOTTOM) {
      slSize = vText.y + LABEL_MARGIN;
    } else {
      slSize = vText.y;
    }
  }
  IHolderDecorator::SetSize(phd, slSize);
}

void ILabelAugment::SetCaption(ILabelAugment *pla, const char *strText) {
  CLabelAugment *plaImpl = AugmentOf(pla);
  if (CODEGUARD_FAILS(plaImpl != nullptr)) return;
  // Stored before automatic mode ends, because SetAutoCaption redraws from this field. A null text
  // becomes an empty one.
  plaImpl->la_strCaption = strText != nullptr ? strText : "";
  // Leaving automatic mode updates the label; otherwise it is updated here,
  // so that a caption never waits for the next change of size.
  if (plaImpl->la_bAutoCaption) {
    SetAutoCaption(pla, FALSE);
  } else {
    plaImpl->UpdateLabel();
  }
}

void ILabelAugment::SetSize(ILabelAugment *pla, SLONG slSize) {
  CLabelAugment *plaImpl = AugmentOf(pla);
  if (CODEGUARD_FAILS(plaImpl != nullptr)) return;
  plaImpl->la_slSize = slSize;
  plaImpl->UpdateLabel();
}

void ILabelAugment::SetAutoCaption(ILabelAugment *pla, BOOL bAuto) {
  CLabelAugment *plaImpl = AugmentOf(pla);
  if (CODEGUARD_FAILS(plaImpl != nullptr)) return;
  CGuiNode *pgn = plaImpl->gna_pgnNode;
  if (bAuto) {
    if (CODEGUARD_FAILS(!plaImpl->la_bAutoCaption)) return;
    plaImpl->la_bAutoCaption = TRUE;
    if (pgn != nullptr) guiSubscribeEvent(pgn, CaptionChanged(), plaImpl, &OnCaptionChanged, DESC);
  } else {
    if (CODEGUARD_FAILS(plaImpl->la_bAutoCaption)) return;
    plaImpl->la_bAutoCaption = FALSE;
    if (pgn != nullptr) guiUnsubscribeEvent(pgn, CaptionChanged(), plaImpl, &OnCaptionChanged);
  }
  // Both directions change the source of the text, so the label is rebuilt at once instead of at
  // the next caption event.
  plaImpl->UpdateLabel();
}

ILabelAugment *guiGetLabelAugment(CGuiNode *pgn) { return guiGetNodeAugmentOfKind<ILabelAugment>(pgn, Kind()); }

ILabelAugment *guiAddLabelAugment(CGuiNode *pgn, const char *strText, SLONG slSize) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(guiGetLabelAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<ILabelAugment>(pgn, Kind(), [&](ILabelAugment *pla) {
    ILabelAugment::SetCaption(pla, strText);
    ILabelAugment::SetSize(pla, slSize);
  });
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(ILabelAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CLabelAugment, CGNAugment, 1)
    MD_MEMBER(BOOL, la_bAutoCaption, 1, 0)
    MD_MEMBER(SLONG, la_slSize, 2, 0)
    MD_MEMBER(CString, la_strCaption, 3, 0)
    MD_MEMBER(GNodeSide, la_gnsSide, 4, 0)
    MD_MEMBER(CGNodeAlign, la_gnaAlign, 5, 0)
  MD_END_CLASS()
}
