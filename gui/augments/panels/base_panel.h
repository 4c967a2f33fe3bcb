#pragma once
// Panels: nodes that stand for windows of the GUI. A base panel ("Panel.Base")
// is a floating window of its own: it gets an operating-system window with a
// canvas, a caption, an activation group, a close action and the usual
// input augments, and hears its activation and deactivation.

#include "core/strings/string.h"
#include "gui/core/nodes/gui_node.h"

class IBasePanel : public IGuiNode {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report.
  // Requests the panel's activation in its activation augment's default
  // group.
  static void Activate(IBasePanel *pbpi);
  static void SetCaption(IBasePanel *pbpi, const char *strCaption);
};

class CBasePanel : public CGuiNode {
public:
  MD_DECLARE_TYPE()
  BOOL HandleMessage(IDENT idMessage) override;
  // Through the panel's caption augment; without one a report.
  virtual void SetCaption(const char *strCaption);
  virtual void AddCaptionModifier(const char *strText, IDENT idModifier, INDEX iPriority, BOOL bPrefix);
  virtual void RemoveCaptionModifier(IDENT idModifier);
  // The caption with its modifiers; empty without a caption augment.
  virtual CString GetCaption(void);
  virtual BOOL OnActivate(void);
  // The panel activated next, or null.
  virtual BOOL OnDeactivate(CBasePanel *pbpNext);
};
