/*
 * Ties a text adapter to a node: the static ICaptionAugment calls resolve their handle, pass the
 * setting to ca_taAdapter and repaint only when it reports a change. Changes of the text or its
 * modifiers go through OnTextChanged, which also rebuilds the accelerators and messages the node.
 * Accelerators are held by an augment on a node further up, under one group name, so
 * RefreshAccelerators can drop and rebuild them as a set. Two event handlers complete the link:
 * one withdraws the accelerators when the node terminates, the other raises the node's logical
 * size to the text's.
 */
#include "gui/augments/decorators/caption_augment.h"

#include "core/meta/types/declare.h"
#include "core/meta/types/type_registry.h"
#include "core/modules/service.h"
#include "gui/augments/commands/accelerator_augment.h"
#include "gui/augments/augment_family.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "platform/window/key_codes.h"

namespace {
const char *const DESC = "Desc.CaptionAugment";

IDENT Kind(void) { return IDENT::FromText("Augment.Caption"); }
IDENT Terminate(void) { return IDENT::FromText("Event.Terminate"); }
IDENT CalculateLogicalSize(void) { return IDENT::FromText("Message.CalculateLogicalSize"); }
// Captions share this group name; RefreshAccelerators passes the node along with it when removing
// and when adding, so the pair addresses one caption's entries.
IDENT AcceleratorGroup(void) { return IDENT::FromText("AcceleratorGroup.CaptionAugment"); }

void StartCaptionAugment(void) { guiRegisterAugmentType<CCaptionAugment, ICaptionAugment>(Kind()); }

CCaptionAugment *AugmentOf(ICaptionAugment *pca) { return guiAugmentOf<CCaptionAugment>(pca); }

// What a bad handle reads as caption: one shared text that nobody changes.
const CString &DummyText(void) {
  // Built on the first call and kept from then on, so the returned reference stays valid; GetText
  // hands out a copy.
  static const CString strDummy("Dummy");
  return strDummy;
}

// The accelerator augment of the nearest node above (the node's own does
// not count: it holds what the node's children register).
IAcceleratorAugment *AcceleratorAbove(CGuiNode *pgn) {
  // The walk starts at the parent, so pgn itself is not asked. Passing the root without a match
  // gives null, and RefreshAccelerators then registers nothing.
  for (CGuiNode *pgnUp = guiGetNodeParent(pgn); pgnUp != nullptr; pgnUp = guiGetNodeParent(pgnUp)) {
    IAcceleratorAugment *paa = guiGetAcceleratorAugment(pgnUp);
    if (paa != nullptr) return paa;
  }
  return nullptr;
}

// The flag has to be cleared before the refresh: RefreshAccelerators removes the old entries and
// then stops at the cleared flag. With the flag still set it would register the keys again for a
// node that is terminating.
ULONG OnNodeTerminate(void *pvAugment, CGuiObject *) {
  CCaptionAugment *pca = static_cast<CCaptionAugment *>(pvAugment);
  pca->ca_bUseAccelerators = FALSE;
  pca->RefreshAccelerators();
  return TRUE;
}

// Raises the proposed logical size (argument 1) to the text's size in the
// client box (argument 0).
ULONG OnCalculateLogicalSize(void *pvAugment, CGuiObject *) {
  CCaptionAugment *pca = static_cast<CCaptionAugment *>(pvAugment);
  const CMetaPointer mpBox = guiGetArgumentPointer(0);
  const CMetaPointer mpSize = guiGetArgumentPointer(1);
  const BOOL bRead = guiArgumentsOk();
  // The casts below check nothing themselves, so these null and type tests are what ensures that
  // the pointers lead to a Box2l and a Vector2l. On failure the proposed size stays as it was.
  if (CODEGUARD_FAILS(bRead && mpBox.mp_pvObject != nullptr && mpBox.mp_pdtType == mdFindDataTypeByName("Box2l") &&
                      mpSize.mp_pvObject != nullptr && mpSize.mp_pdtType == mdFindDataTypeByName("Vector2l"))) {
    return FALSE;
  }
  // The box must be set before measuring, as GetTextSize takes no box and works from the adapter's
  // state.
  pca->ca_taAdapter.SetClientBox(*static_cast<const Box2l *>(mpBox.mp_pvObject));
  const Vector2l vText = pca->ca_taAdapter.GetTextSize();
  // A reference to the caller's own vector, so writing to it delivers the result. Each axis is
  // raised by itself and neither is lowered: a proposed 100 x 20 with a text of 80 x 30 becomes
  // 100 x 30.
  Vector2l &vSize = *static_cast<Vector2l *>(mpSize.mp_pvObject);
  if (vSize.x < vText.x) vSize.x = vText.x;
  if (vSize.y < vText.y) vSize.y = vText.y;
  return TRUE;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcCaptionAugment, "CaptionAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartCaptionAugment, nullptr)

CCaptionAugment::CCaptionAugment(void) {
  goa_idIdentifier = Kind();
  ca_taAdapter.SetFont(IDENT::FromText("Font.Default_Normal"));
  ca_taAdapter.SetColor(IDENT::FromText("Color.Text_Normal"));
  ca_taAdapter.SetAcceleratorColor(IDENT::FromText("Color.AccentChar_Normal"));
}

// The pointer subscribed here comes back to OnNodeTerminate as void * and is cast to
// CCaptionAugment *, so it has to be passed as exactly that type.
BOOL CCaptionAugment::OnAttachedToNode(CGuiNode *pgn) {
  guiSubscribeEvent(pgn, Terminate(), this, &OnNodeTerminate, DESC);
  return TRUE;
}

// Undoes each subscription with the same event, object and function it was made with. The size
// event is subscribed only by SetAdjustLogical, so ca_bAdjustLogical decides whether it is dropped
// here.
void CCaptionAugment::OnDetachedFromNode(CGuiNode *pgn) {
  guiUnsubscribeEvent(pgn, Terminate(), this, &OnNodeTerminate);
  if (ca_bAdjustLogical) guiUnsubscribeEvent(pgn, CalculateLogicalSize(), this, &OnCalculateLogicalSize);
}

void CCaptionAugment::Repaint(void) { guiInvalidateNodeImpl(gna_pgnNode); }

// Caption, prefix, suffix and modifier removal all end here. The message goes last, so a receiver
// that reacts at once finds the accelerators already rebuilt.
void CCaptionAugment::OnTextChanged(void) {
  RefreshAccelerators();
  Repaint();
  if (gna_pgnNode != nullptr) guiSendMessage(gna_pgnNode, IDENT::FromText("Message.CaptionChanged"));
}

void CCaptionAugment::RefreshAccelerators(void) {
  if (gna_pgnNode == nullptr) return;
  IAcceleratorAugment *paa = AcceleratorAbove(gna_pgnNode);
  if (paa == nullptr) return;
  // Removal stands before the flag test so that switching accelerators off also clears the
  // registered ones, and before the loop so that keys of the previous text do not linger.
  IAcceleratorAugment::RemoveAccelerators(paa, gna_pgnNode, AcceleratorGroup());
  if (!ca_bUseAccelerators) return;
  // The scan covers prefixes and suffixes too, so an '&' in a modifier also marks a key. For
  // "&Save && E&xit" it looks up the keys of 'S' and 'x'.
  const CString strText = ca_taAdapter.GetModifiedText();
  const char *pch = strText.Text();
  for (INDEX i = 0; pch[i] != 0; i++) {
    if (pch[i] != '&') continue;
    // pch[i] is not the terminator here, so i + 1 is at most the terminator and the read stays
    // inside the text.
    const char chNext = pch[i + 1];
    // "&&" is a literal ampersand: both bytes are one character, which marks
    // nothing. The end of the text and a newline mark nothing either.
    if (chNext == '&') {
      // Steps over the second '&'. Without this, "A&&B" would register B, because the second '&'
      // would be taken for a mark of its own.
      i++;
      continue;
    }
    if (chNext == 0 || chNext == '\n') continue;
    // A character without a key is passed over and the scan goes on, so later marks still
    // register.
    const SLONG slKey = inpCharToKey(chNext);
    if (slKey != INP_NO_KEY) IAcceleratorAugment::AddAccelerator(paa, gna_pgnNode, slKey, 0, AcceleratorGroup());
  }
}

void ICaptionAugment::SetCaption(ICaptionAugment *pca, const char *strText) {
  CCaptionAugment *pcaImpl = AugmentOf(pca);
  // CODEGUARD_FAILS is true when its condition does not hold, so the return is the path of a bad
  // handle. The other calls follow the same pattern.
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  // A null text counts as the empty one. Setting the text already held ends here, with no repaint
  // and no message.
  if (pcaImpl->ca_taAdapter.SetText(strText != nullptr ? strText : "")) pcaImpl->OnTextChanged();
}

void ICaptionAugment::SetFont(ICaptionAugment *pca, IDENT idFont) {
  CCaptionAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  if (pcaImpl->ca_taAdapter.SetFont(idFont)) pcaImpl->Repaint();
}

void ICaptionAugment::SetColor(ICaptionAugment *pca, IDENT idColor) {
  CCaptionAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  if (pcaImpl->ca_taAdapter.SetColor(idColor)) pcaImpl->Repaint();
}

void ICaptionAugment::SetAlign(ICaptionAugment *pca, const CGNodeAlign &gna) {
  CCaptionAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  if (pcaImpl->ca_taAdapter.SetAlign(gna)) pcaImpl->Repaint();
}

void ICaptionAugment::SetMargin(ICaptionAugment *pca, const Box2l &boxMargin) {
  CCaptionAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  if (pcaImpl->ca_taAdapter.SetMargin(boxMargin)) pcaImpl->Repaint();
}

void ICaptionAugment::SetMarginWhilePainting(ICaptionAugment *pca, const Box2l &boxMargin) {
  CCaptionAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  pcaImpl->ca_taAdapter.SetMargin(boxMargin);
}

void ICaptionAugment::SetMultiLine(ICaptionAugment *pca, BOOL bMultiLine) {
  CCaptionAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  if (pcaImpl->ca_taAdapter.SetMultiLine(bMultiLine)) pcaImpl->Repaint();
}

void ICaptionAugment::SetWordWrap(ICaptionAugment *pca, BOOL bWordWrap) {
  CCaptionAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  if (pcaImpl->ca_taAdapter.SetWordWrap(bWordWrap)) pcaImpl->Repaint();
}

void ICaptionAugment::SetEllipsis(ICaptionAugment *pca, BOOL bEllipsis) {
  CCaptionAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  if (pcaImpl->ca_taAdapter.SetEllipsis(bEllipsis)) pcaImpl->Repaint();
}

// Reaches only the adapter and the repaint. Whether keys are registered depends on
// ca_bUseAccelerators, which SetUseAccelerators sets.
void ICaptionAugment::SetAcceleratorMode(ICaptionAugment *pca, BOOL bAccelerators, BOOL bDecoration) {
  CCaptionAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  if (pcaImpl->ca_taAdapter.SetAcceleratorMode(bAccelerators, bDecoration)) pcaImpl->Repaint();
}

void ICaptionAugment::SetAdjustLogical(ICaptionAugment *pca, BOOL bAdjust) {
  CCaptionAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  // Reduces any non-zero value to TRUE so that the comparison below holds. Otherwise a call with 2
  // while the flag is 1 would pass as a change and subscribe a second time.
  bAdjust = bAdjust != FALSE;
  if (bAdjust == pcaImpl->ca_bAdjustLogical) return;
  CGuiNode *pgn = pcaImpl->gna_pgnNode;
  if (pgn != nullptr) {
    if (bAdjust) {
      guiSubscribeEvent(pgn, CalculateLogicalSize(), pcaImpl, &OnCalculateLogicalSize, DESC);
    } else {
      guiUnsubscribeEvent(pgn, CalculateLogicalSize(), pcaImpl, &OnCalculateLogicalSize);
    }
  }
  // Stored even without a node, and kept in step with the subscription because OnDetachedFromNode
  // reads it.
  pcaImpl->ca_bAdjustLogical = bAdjust;
}

void ICaptionAugment::AddPrefix(ICaptionAugment *pca, const char *strText, IDENT idModifier, INDEX iPriority) {
  CCaptionAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  // A modifier is part of the display text, so a change needs the accelerators rebuilt and the
  // node told, not just a repaint.
  if (pcaImpl->ca_taAdapter.AddPrefixModifier(strText, idModifier, iPriority)) pcaImpl->OnTextChanged();
}

void ICaptionAugment::AddSuffix(ICaptionAugment *pca, const char *strText, IDENT idModifier, INDEX iPriority) {
  CCaptionAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  if (pcaImpl->ca_taAdapter.AddSuffixModifier(strText, idModifier, iPriority)) pcaImpl->OnTextChanged();
}

void ICaptionAugment::RemoveModifier(ICaptionAugment *pca, IDENT idModifier) {
  CCaptionAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  if (pcaImpl->ca_taAdapter.RemoveModifier(idModifier)) pcaImpl->OnTextChanged();
}

CString ICaptionAugment::GetText(ICaptionAugment *pca) {
  CCaptionAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return DummyText();
  return pcaImpl->ca_taAdapter.GetModifiedText();
}

Vector2l ICaptionAugment::GetTextSize(ICaptionAugment *pca) {
  CCaptionAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return {0, 0};
  return pcaImpl->ca_taAdapter.GetTextSize();
}

Vector2l ICaptionAugment::GetUnboundedTextSize(ICaptionAugment *pca) {
  CCaptionAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return {0, 0};
  return pcaImpl->ca_taAdapter.GetUnboundedTextSize();
}

IDENT ICaptionAugment::GetFont(ICaptionAugment *pca) {
  CCaptionAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return IDENT();
  return pcaImpl->ca_taAdapter.GetFont();
}

CGNodeAlign ICaptionAugment::GetAlign(ICaptionAugment *pca) {
  CCaptionAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return CGNodeAlign();
  return pcaImpl->ca_taAdapter.GetAlign();
}

void ICaptionAugment::SetUseAccelerators(ICaptionAugment *pca, BOOL bUse) {
  CCaptionAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  // Not compared with the old value: each call rebuilds the registrations, even when the flag
  // stays the same.
  pcaImpl->ca_bUseAccelerators = bUse;
  pcaImpl->RefreshAccelerators();
}

void ICaptionAugment::PaintCaption(ICaptionAugment *pca, CDrawPort *pdp, BOOL bDisabled) {
  CCaptionAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  pcaImpl->ca_taAdapter.Paint(pdp, bDisabled);
}

void ICaptionAugment::PaintCaptionWithColors(ICaptionAugment *pca, CDrawPort *pdp, IDENT idColor, IDENT idAccentColor,
                                             BOOL bDisabled) {
  CCaptionAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  pcaImpl->ca_taAdapter.PaintWithColors(pdp, idColor, idAccentColor, bDisabled);
}

ICaptionAugment *guiGetCaptionAugment(CGuiNode *pgn) { return guiGetNodeAugmentOfKind<ICaptionAugment>(pgn, Kind()); }

ICaptionAugment *guiAddCaptionAugment(CGuiNode *pgn, const char *strText) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  // Keeps a node to one caption, since guiGetCaptionAugment looks it up by kind alone.
  if (CODEGUARD_FAILS(guiGetCaptionAugment(pgn) == nullptr)) return nullptr;
  // The text goes through SetCaption, so a null strText gives an empty caption. The lambda
  // captures the pointer, not the characters.
  return guiCreateAttachedAugment<ICaptionAugment>(
      pgn, Kind(), [strText](ICaptionAugment *pca) { ICaptionAugment::SetCaption(pca, strText); });
}

// Only the two flags are declared as members; the text adapter is left out of the class's meta
// description.
MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(ICaptionAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CCaptionAugment, CGNAugment, 1)
    MD_MEMBER(BOOL, ca_bAdjustLogical, 1, 0)
    MD_MEMBER(BOOL, ca_bUseAccelerators, 2, 0)
  MD_END_CLASS()
}
