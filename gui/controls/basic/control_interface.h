#pragma once
// The flat control interface that dialogs, tips and bars use instead of the
// controls' classes: functions taking a control or a node and forwarding to
// it, to the GUI core or to an augment. Only the functions said to report
// check their argument; nothing here throws.

#include "core/errors/code_guard.h"
#include "core/ident/ident.h"
#include "core/math/box.h"
#include "core/strings/string.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/type_registry.h"

class CBaseControl;
class CCmdArgList;
class CDataPath;
class CDataPathRoot;
class CGuiNode;
class ILabelControl;

// Creates a control of the style under the parent with a placement in the
// coordinate codes of guiSetNodeFixedPlacement; null when none was made.
CBaseControl *guiCreateControl(CGuiNode *pgnParent, IDENT idStyle, const Box2l &boxPlacement, IDENT idNode);
ILabelControl *guiCreateLabelControl(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idNode);

// These report a null control (or one without the part needed).
void guiSetControlCaption(CBaseControl *pbc, const CString &strText);
void guiSetControlIcon(CBaseControl *pbc, IDENT idIcon, IDENT idIntent);
void guiSetControlCommand(CBaseControl *pbc, IDENT idCommand, const CCmdArgList *pcalArguments);
void guiSetLabelAlignment(CBaseControl *pbc, SLONG slHorizontal);
void guiSelectControl(CBaseControl *pbc);
void guiDeselectControl(CBaseControl *pbc);

IDENT guiGetControlStyle(CBaseControl *pbc);
BOOL guiExecuteControl(CBaseControl *pbc);
void guiSetControlDataPath(CBaseControl *pbc, const CDataPath &dp, const char *strMember);
// Binds the control to the root itself, with no steps.
void guiBindControlToObject(CBaseControl *pbc, CDataPathRoot *pdprRoot);
void guiClearControlDataPath(CBaseControl *pbc);
// The edit box's value as a number, shown as its "%1" text. Reading gives
// the number the box holds: typed text that is no number leaves the one
// before. A null control is a report (and 0).
void guiSetEditNumber(CBaseControl *pbc, FLOAT fValue);
FLOAT guiGetEditNumber(CBaseControl *pbc);
void guiSubscribeControlEvent(CGuiNode *pgn, IDENT idEvent, void *pvReceiver, GuiSimpleCallback pfCallback);

// Disabling locks the control in "LockGroup.DisableState"; a control is
// enabled here unless it holds that lock itself (its own IsEnabled also sees
// other groups and its parents' locks).
void guiDisableControl(CBaseControl *pbc);
void guiEnableControl(CBaseControl *pbc);
BOOL guiIsControlEnabled(CBaseControl *pbc);

// Nodes.
void guiSetNodePlacement(CGuiNode *pgn, const Box2l &box);
void guiSetControlIdentifier(CGuiNode *pgn, IDENT idNode);
IDENT guiGetControlIdentifier(CGuiNode *pgn);
// The desired size with the node's decorators; -1 when it has none.
PIX guiGetDesiredWidth(CGuiNode *pgn);
PIX guiGetDesiredHeight(CGuiNode *pgn);
void guiShowControl(CGuiNode *pgn);
void guiHideControl(CGuiNode *pgn);
void guiInvalidateNode(CGuiNode *pgn);
void guiInvalidateLayout(CGuiNode *pgn);
void guiDestroyControl(CGuiNode *pgn);
Box2l guiGetClientBox(CGuiNode *pgn);
Box2l guiGetAbsoluteBox(CGuiNode *pgn);
Vector2l guiRootToClient(CGuiNode *pgn, const Vector2l &v);
Vector2l guiClientToRoot(CGuiNode *pgn, const Vector2l &v);
// The first descendant with the identifier when it is a control (a label);
// null otherwise.
CBaseControl *guiFindControl(CGuiNode *pgnParent, IDENT idNode, ULONG ulSearchFlags);
CBaseControl *guiFindControlAnywhere(CGuiNode *pgnParent, IDENT idNode);
ILabelControl *guiFindLabelControl(CGuiNode *pgnParent, IDENT idNode, ULONG ulSearchFlags);

// The creation of a control pair by object type: created, checked to be of
// handle class I (another class is a report, terminated, and null), then
// opened, placed under the parent, named, placed and initialised; the
// creation closes on every way out.
template <class I>
I *guiCreateControlOfClass(IDENT idType, CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier) {
  I *pi = guiCreateObjectOfClass<I>(idType);
  if (CODEGUARD_FAILS(pi != nullptr)) return nullptr;
  guiBeginObjectCreation(pi);
  CGuiObjectCreation goc(pi);
  CGuiNode *pgn = guiGetNode(pi);
  guiCallNodeOnCreate(pgn);
  guiSetNodeParent(pgn, pgnParent);
  guiSetNodeIdentifier(pgn, idIdentifier);
  guiApplyNodePlacement(pgn, rcPlacement);
  guiInitializeNode(pgn);
  return pi;
}
