#pragma once
// GUI pairs are created by type identifier ("Control.Button",
// "Augment.Caption", "AuxNode.RootNode"), never by naming a class. Each
// identifier is registered once, at start-up, with the functions that make
// its handle and its implementation and the callbacks that bracket every
// creation. Controls are also made by control type through the control-type
// registry.
//
// Every creator of a node follows one protocol: guiCreateObject, check the
// handle's class, guiBeginObjectCreation, the node's OnCreate, parent,
// identifier and placement, guiInitializeNode, guiEndObjectCreation (also
// when an exception leaves; CGuiObjectCreation does it).
//
// GUI thread only; the registry is not locked.

#include "core/ident/ident.h"
#include "core/math/box.h"
#include "core/meta/types/type_variable.h"
#include "gui/core/nodes/gui_object.h"

class CGNodeRect;
class CGuiNode;
class CGuiObject;
class IGuiObject;

typedef CGuiObject *(*GuiCreateImplementation)(void);
typedef IGuiObject *(*GuiCreateHandle)(void);
typedef void (*GuiClassSetUp)(void);
typedef void (*GuiCreationBracket)(IDENT idType, IGuiObject *pgoi);

// Empty type or a null function (but the end of creation) is a code guard.
// Registering a type again replaces its functions and keeps its base.
void guiRegisterObjectType(IDENT idType, IDENT idBaseType, GuiCreateImplementation pfCreateImplementation,
                           GuiCreateHandle pfCreateHandle, GuiCreationBracket pfBeginCreation,
                           GuiCreationBracket pfEndCreation, GuiClassSetUp pfClassSetUp);
// For types whose creation or class needs nothing of its own.
void guiNoCreationBracket(IDENT idType, IGuiObject *pgoi);
void guiNoClassSetUp(void);
// Called from a kind's start right after registering it: runs the class
// set-up at every call but the first. Registering runs the set-up only for
// a type the registry does not know yet, and the registry outlives a
// restart of the GUI, whose new colour scheme and borders know nothing of
// the class.
template <GuiClassSetUp pfClassSetUp> void guiRepeatClassSetUpOnRestart(void) {
  static BOOL s_bRegisteredBefore = FALSE;
  if (s_bRegisteredBefore) pfClassSetUp();
  s_bRegisteredBefore = TRUE;
}

// A linked pair, or null (code guard) for an unknown type or a failed factory.
IGuiObject *guiCreateObject(IDENT idType);
// The same, kept only when its handle is of class I: another class
// registered under the type is not the caller's to use, so it is terminated
// and the answer is null.
template <class I> I *guiCreateObjectOfClass(IDENT idType) {
  IGuiObject *pgoi = guiCreateObject(idType);
  if (pgoi != nullptr && !guiIsObjectOfType(pgoi, mdGetType<I>())) {
    guiTerminateObject(guiGetObjectImpl(pgoi));
    return nullptr;
  }
  return static_cast<I *>(pgoi);
}
void guiBeginObjectCreation(IGuiObject *pgoi);
// The type's end callback, then the creation hooks of the type.
void guiEndObjectCreation(IGuiObject *pgoi);
// The base type a type was first registered with; empty when unknown.
IDENT guiGetObjectBaseType(IDENT idType);

// Ends a creation when the creator's scope ends, also on an exception.
class CGuiObjectCreation {
public:
  explicit CGuiObjectCreation(IGuiObject *pgoi);
  ~CGuiObjectCreation(void);
  CGuiObjectCreation(const CGuiObjectCreation &) = delete;
  CGuiObjectCreation &operator=(const CGuiObjectCreation &) = delete;

private:
  IGuiObject *goc_pgoi;
};

// Controls by control type: the factory, then the post-create callbacks of
// the ancestor types (topmost first) and of the type itself. An unregistered
// type is fatal.
CGuiNode *guiNewControlOfType(IDENT idControlType);
// The control made, placed under the parent, styled and initialised; null
// (code guard) when no control was made.
CGuiNode *guiCreateControlImpl(CGuiNode *pgnParent, IDENT idControlType, const CGNodeRect &rcPlacement,
                               IDENT idIdentifier);
CGuiNode *guiCreateControlAt(CGuiNode *pgnParent, IDENT idControlType, const Box2l &boxCodes, IDENT idIdentifier);

enum GNodeAlignH : SLONG {
  GNAH_LEFT = 0,
  GNAH_CENTER = 1,
  GNAH_RIGHT = 2,
};

enum GNodeAlignV : SLONG {
  GNAV_TOP = 0,
  GNAV_CENTER = 1,
  GNAV_BOTTOM = 2,
};

class CGNodeAlign {
public:
  GNodeAlignH gna_gnah = GNAH_LEFT;
  GNodeAlignV gna_gnav = GNAV_CENTER;

  bool operator==(const CGNodeAlign &) const = default;
};
