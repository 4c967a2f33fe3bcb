#pragma once
// Dragging data between nodes of the GUI's own windows: a tree item onto a
// property field, a resource onto a list. One drag runs at a time. The
// source publishes the data as a metadata pointer; while the mouse moves,
// the nodes under the cursor are offered it through a data-drag-over mouse
// event and the first that claims it becomes the drop target; the cursor
// shows whether the drop would move, copy or link. Releasing the left
// button drops, Escape cancels. GUI thread only.

#include "core/meta/types/meta_pointer.h"
#include "gui/core/input/captures.h"

// Drop effects (bits).
enum : SLONG {
  GUI_DROP_MOVE = 1,
  GUI_DROP_COPY = 2,
  GUI_DROP_LINK = 4,
};

class CDragSource : public CObject {
public:
  MD_DECLARE_TYPE()
  ~CDragSource(void) override = 0;
  // Publishes the data with guiSetDragData; TRUE starts the drag.
  virtual BOOL BeginDataDrag(void) = 0;
  // Dropped or cancelled; the effect is still readable here.
  virtual void EndDataDrag(void) = 0;
};

class CDropTarget : public CObject {
public:
  MD_DECLARE_TYPE()
  ~CDropTarget(void) override = 0;
  // TRUE when the data was accepted.
  virtual BOOL DropData(void) = 0;
  // This object stops being the drop target.
  virtual void OnTargetReleased(void) = 0;
};

// Offers the data to the nodes under the cursor and shows the effect.
class CDataDragMouseRegulator : public CMouseRegulator {
public:
  MD_DECLARE_TYPE()
  SLONG PreMouse(MouseEventType met) override;
  SLONG PostMouse(MouseEventType met) override;
  void GetCursor(IDENT &idCursor) override;
};

// Swallows every key while dragging: Escape cancels, the modifiers choose
// the effect.
class CDataDragKeyboardCapture : public CKeyboardCapture {
public:
  MD_DECLARE_TYPE()
  void OnKey(KeyboardEventType ket, SLONG slKey, SLONG slRepeat) override;
  void OnCaptureReleased(void) override;
};

// Refused (reported) when the effects have no bit in common, while a drag
// runs or the mouse or keyboard is captured; FALSE also when the source
// declines or publishes no data.
BOOL guiBeginDataDrag(CDragSource *pds, SLONG slAllowedEffects, SLONG slDefaultEffect);
void guiSetDragData(CDataType *pdt, void *pvObject);
CMetaPointer guiGetDragData(void);
// Claims the drop during a drag-over pass; the first claim of a pass wins.
BOOL guiSetDropTarget(CDropTarget *pdt);
// The allowed effects with the forced (else the default) effect; 0 after a
// drag ended.
SLONG guiGetDropEffect(void);
BOOL guiIsDragging(void);
// End the running drag; outside one a code-guard report.
void guiCancelDataDrag(void);
void guiDropDraggedData(void);
