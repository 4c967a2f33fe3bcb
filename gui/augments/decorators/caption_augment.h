#pragma once
// The caption augment ("Augment.Caption"): a node's caption. A text adapter
// lays the caption out and draws it; the augment owns one, forwards its
// settings, repaints the node and tells it "Message.CaptionChanged" on a real
// change, can grow the node's logical size to fit the text, and registers
// the caption's "&" characters with the nearest accelerator augment above
// the node.

#include "core/ident/ident.h"
#include "core/math/box.h"
#include "core/strings/string.h"
#include "gui/core/nodes/gui_augment.h"
#include "gui/core/drawing/text_adapter.h"
#include "gui/core/type_registry.h"

class CDrawPort;
class CGuiNode;

class ICaptionAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and the
  // neutral answer. Setters repaint (and, for the text, notify) only on a
  // real change.
  static void SetCaption(ICaptionAugment *pca, const char *strText);
  static void SetCaptionText(ICaptionAugment *pca, const char *strText) { SetCaption(pca, strText); }
  static void SetFont(ICaptionAugment *pca, IDENT idFont);
  static void SetColor(ICaptionAugment *pca, IDENT idColor);
  static void SetAlign(ICaptionAugment *pca, const CGNodeAlign &gna);
  static void SetMargin(ICaptionAugment *pca, const Box2l &boxMargin);
  // For a node that places its caption as it paints it (beside an image the
  // paint chooses): the margin is taken without repainting the node, as the
  // paint in progress already draws the caption with it. Whatever changed
  // the choice has asked for that paint itself.
  static void SetMarginWhilePainting(ICaptionAugment *pca, const Box2l &boxMargin);
  static void SetMultiLine(ICaptionAugment *pca, BOOL bMultiLine);
  // Clears the character wrap and the ellipsis.
  static void SetWordWrap(ICaptionAugment *pca, BOOL bWordWrap);
  // Clears both wraps.
  static void SetEllipsis(ICaptionAugment *pca, BOOL bEllipsis);
  static void SetAcceleratorMode(ICaptionAugment *pca, BOOL bAccelerators, BOOL bDecoration);
  // The node's logical size covers the text while set.
  static void SetAdjustLogical(ICaptionAugment *pca, BOOL bAdjust);
  // A modifier identifier held already is refused (reported).
  static void AddPrefix(ICaptionAugment *pca, const char *strText, IDENT idModifier, INDEX iPriority);
  static void AddSuffix(ICaptionAugment *pca, const char *strText, IDENT idModifier, INDEX iPriority);
  static void RemoveModifier(ICaptionAugment *pca, IDENT idModifier);
  // The display text: the source text with the modifiers; "Dummy" for a bad
  // handle.
  static CString GetText(ICaptionAugment *pca);
  static CString GetCaption(ICaptionAugment *pca) { return GetText(pca); }
  static Vector2l GetTextSize(ICaptionAugment *pca);
  static Vector2l GetUnboundedTextSize(ICaptionAugment *pca);
  static IDENT GetFont(ICaptionAugment *pca);
  static CGNodeAlign GetAlign(ICaptionAugment *pca);
  static void SetUseAccelerators(ICaptionAugment *pca, BOOL bUse);
  static void PaintCaption(ICaptionAugment *pca, CDrawPort *pdp, BOOL bDisabled);
  static void PaintCaptionWithColors(ICaptionAugment *pca, CDrawPort *pdp, IDENT idColor, IDENT idAccentColor,
                                     BOOL bDisabled);

  // Through the handle, for callers holding one (window titles, display
  // names).
  CString GetText(void) { return GetText(this); }
};

class CCaptionAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  BOOL ca_bAdjustLogical = FALSE;
  BOOL ca_bUseAccelerators = FALSE;
  CTextAdapter ca_taAdapter;

  CCaptionAugment(void);
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  void OnDetachedFromNode(CGuiNode *pgn) override;

  // Re-registers the caption's accelerators with the augment above.
  void RefreshAccelerators(void);
  void Repaint(void);
  // Repaints, refreshes the accelerators and tells the node.
  void OnTextChanged(void);
};

ICaptionAugment *guiGetCaptionAugment(CGuiNode *pgn);
// A null node or one that has a caption is a report and null.
ICaptionAugment *guiAddCaptionAugment(CGuiNode *pgn, const char *strText);
