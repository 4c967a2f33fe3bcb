#pragma once
// The GUI's process-wide registries: named values, shortcut records, control
// types, the controls that edit data types, and settings types. Each keeps
// its records in registration order; look-ups return the first match. The
// value registry has a mutex of its own (a leaf: nothing else is taken or
// called while it is held); the others are used on the GUI thread only.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"

class CGuiNode;

class RegisteredValue {
public:
  FLOAT rval_fValue = 0.0f;
  IDENT rval_idValue;
};

// Registered for files that name it; it has nothing to store.
class RegisteredColor {};

template <> struct ContainerElementType<RegisteredValue> {
  static CDataType *Get(void) { return md_pdtTypeOf<RegisteredValue>; }
};

// Appends a record, also when the identifier has one already.
void guiRegisterValue(IDENT idValue, FLOAT fValue);
// The value of the first record with the identifier; unregistered: an error
// line and 0.
FLOAT guiGetRegisteredValue(IDENT idValue);
// Stores the value in the first record with the identifier; unregistered:
// nothing.
void guiSetRegisteredValue(IDENT idValue, FLOAT fValue);

// Shortcut records: a key code (key with modifier bits) and a shortcut.
struct GuiShortcutRecord {
  ULONG gsr_ulKey = 0;
  IDENT gsr_idShortcut;
};
// Appends unless the same pair is registered.
void guiAddShortcutRecord(IDENT idShortcut, ULONG ulKey);
// The first record of the shortcut; unregistered: an error line and {0, empty}.
GuiShortcutRecord guiGetShortcut(IDENT idShortcut);
// Every shortcut bound to the key, in registration order, in one shared array
// that the next call empties.
const CStaticStackArray<IDENT> &guiGetShortcutsForKey(ULONG ulKey);

// Control types.
typedef CGuiNode *(*GuiControlFactory)(void);
typedef void (*GuiControlSetUp)(IDENT idControlType);
typedef void (*GuiControlPostCreate)(IDENT idControlType, CGuiNode *pgnControl);
struct GuiControlType {
  IDENT gct_idType;
  IDENT gct_idParentType;  // empty for none
  GuiControlFactory gct_pfFactory = nullptr;
  GuiControlSetUp gct_pfSetUp = nullptr;
  GuiControlPostCreate gct_pfPostCreate = nullptr;
};
// Appends the record, then calls the set-up callback with the type at once.
void guiRegisterControlType(IDENT idType, IDENT idParentType, GuiControlFactory pfFactory, GuiControlSetUp pfSetUp,
                            GuiControlPostCreate pfPostCreate);
const GuiControlType *guiFindControlType(IDENT idType);

// The control that edits a data type, by the type's name.
void guiRegisterMetaTypeControl(IDENT idDataTypeName, IDENT idControlType);
// Empty when none.
IDENT guiGetMetaTypeControl(IDENT idDataTypeName);

// Settings types: appended, and the first callback is called with the name.
typedef void *(*GuiSettingsFactory)(void);
typedef void (*GuiSettingsCallback)(IDENT idName);
struct GuiSettingsType {
  IDENT gst_idName;
  IDENT gst_idSecond;
  GuiSettingsFactory gst_pfFactory = nullptr;
  GuiSettingsCallback gst_apfCallbacks[3] = {};
};
void guiRegisterSettingsType(IDENT idName, IDENT idSecond, GuiSettingsFactory pfFactory, GuiSettingsCallback pf1,
                             GuiSettingsCallback pf2, GuiSettingsCallback pf3);
// The registered settings types in registration order; null outside it.
INDEX guiGetSettingsTypeCount(void);
const GuiSettingsType *guiGetSettingsType(INDEX iType);

// TRUE from the start; nothing clears it.
BOOL guiIsRegistrationPhase(void);

// Frees the storage of every registry (the GUI module's service stop).
void guiFreeRegistries(void);
