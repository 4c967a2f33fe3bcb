#pragma once
// Event subscriptions. Every GUI object has a holder of four lists of entries
// (simple, paint, mouse, keyboard); code subscribes a callback with a receiver
// to one event identifier of an object, and the object fires its events to
// every live entry of that identifier. Each callback returns a 32-bit value;
// the firing returns the OR of them, non-zero meaning handled.
//
// Callbacks may subscribe and unsubscribe while a firing runs: entries are
// visited by index with the list re-read before each visit, and unsubscribed
// entries are only marked, and removed by the purge when no firing runs.
//
// GUI thread only; nothing here locks.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/math/vector.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/strings/string.h"
#include "gui/core/input/input_event_types.h"

class CDrawPort;
class CGuiObject;

typedef ULONG (*GuiSimpleCallback)(void *pvReceiver, CGuiObject *pgo);
typedef ULONG (*GuiPaintCallback)(void *pvReceiver, CGuiObject *pgo, CDrawPort *pdp);
typedef ULONG (*GuiMouseCallback)(void *pvReceiver, CGuiObject *pgo, MouseEventType met, Vector2l *pvPoint);
typedef ULONG (*GuiKeyboardCallback)(void *pvReceiver, CGuiObject *pgo, KeyboardEventType ket, SLONG slKey,
                                     SLONG slRepeat);

// One event callback entry.
class CBaseICE : public CObject {
public:
  MD_DECLARE_TYPE()
  IDENT bice_idEvent;          // never empty
  BOOL bice_bDeleted = FALSE;  // unsubscribed: never called, removed by the next purge
  void *bice_pvReceiver = nullptr;
  CString bice_strDesc;  // for diagnostic tools only

  ~CBaseICE(void) override = 0;
};

class CSimpleICE : public CBaseICE {
public:
  MD_DECLARE_TYPE()
  GuiSimpleCallback sice_pfCallback = nullptr;
};

class CPaintICE : public CBaseICE {
public:
  MD_DECLARE_TYPE()
  GuiPaintCallback pice_pfCallback = nullptr;
};

class CMouseICE : public CBaseICE {
public:
  MD_DECLARE_TYPE()
  GuiMouseCallback mice_pfCallback = nullptr;
};

class CKeyboardICE : public CBaseICE {
public:
  MD_DECLARE_TYPE()
  GuiKeyboardCallback kice_pfCallback = nullptr;
};

template <> struct ContainerElementType<CSimpleICE> {
  static CDataType *Get(void) { return md_pdtTypeOf<CSimpleICE>; }
};
template <> struct ContainerElementType<CPaintICE> {
  static CDataType *Get(void) { return md_pdtTypeOf<CPaintICE>; }
};
template <> struct ContainerElementType<CMouseICE> {
  static CDataType *Get(void) { return md_pdtTypeOf<CMouseICE>; }
};
template <> struct ContainerElementType<CKeyboardICE> {
  static CDataType *Get(void) { return md_pdtTypeOf<CKeyboardICE>; }
};

// The lists of a holder, for the diagnostic operations.
enum GuiEventList : SLONG {
  GEL_SIMPLE = 0,
  GEL_PAINT = 1,
  GEL_MOUSE = 2,
  GEL_KEYBOARD = 3,
};

// The subscriptions of one object, each list in subscription order.
class CICEHolder {
public:
  CStaticStackArray<CSimpleICE> iceh_csice;
  CStaticStackArray<CPaintICE> iceh_cpice;
  CStaticStackArray<CMouseICE> iceh_cmice;
  CStaticStackArray<CKeyboardICE> iceh_ckice;

  CICEHolder(void);
  CICEHolder(const CICEHolder &) = delete;
  CICEHolder &operator=(const CICEHolder &) = delete;

  // An empty identifier or a null callback is a code guard and adds nothing.
  void AddSimple(IDENT idEvent, void *pvReceiver, GuiSimpleCallback pf, const char *strDesc);
  void AddPaint(IDENT idEvent, void *pvReceiver, GuiPaintCallback pf, const char *strDesc);
  void AddMouse(IDENT idEvent, void *pvReceiver, GuiMouseCallback pf, const char *strDesc);
  // Marks the first live entry of the triple.
  void RemoveSimple(IDENT idEvent, void *pvReceiver, GuiSimpleCallback pf);
  void RemoveMouse(IDENT idEvent, void *pvReceiver, GuiMouseCallback pf);

  ULONG DispatchSimple(IDENT idEvent, CGuiObject *pgo);
  ULONG DispatchPaint(IDENT idEvent, CGuiObject *pgo, CDrawPort *pdp);
  ULONG DispatchMouse(IDENT idEvent, CGuiObject *pgo, MouseEventType met, Vector2l *pvPoint);
  ULONG DispatchKeyboard(IDENT idEvent, CGuiObject *pgo, KeyboardEventType ket, SLONG slKey, SLONG slRepeat);

  // Removes the marked entries of every list, keeping the order of the rest.
  void RemoveDeleted(void);
};

// Subscribing to an object's events.
void guiSubscribeEvent(CGuiObject *pgo, IDENT idEvent, void *pvReceiver, GuiSimpleCallback pf,
                       const char *strDesc = nullptr);
void guiSubscribeObjectEvent(CGuiObject *pgo, IDENT idEvent, void *pvReceiver, GuiSimpleCallback pf,
                             const char *strDesc = nullptr);
void guiSubscribePaintEvent(CGuiObject *pgo, IDENT idEvent, void *pvReceiver, GuiPaintCallback pf,
                            const char *strDesc = nullptr);
void guiSubscribeMouseEvent(CGuiObject *pgo, IDENT idEvent, void *pvReceiver, GuiMouseCallback pf,
                            const char *strDesc = nullptr);
void guiUnsubscribeEvent(CGuiObject *pgo, IDENT idEvent, void *pvReceiver, GuiSimpleCallback pf);
void guiUnsubscribeObjectEvent(CGuiObject *pgo, IDENT idEvent, void *pvReceiver, GuiSimpleCallback pf);
void guiUnsubscribeMouseEvent(CGuiObject *pgo, IDENT idEvent, void *pvReceiver, GuiMouseCallback pf);

// Firing; each returns the OR of the called callbacks, 0 when none.
ULONG guiFireEvent(CGuiObject *pgo, IDENT idEvent);
ULONG guiFireEventImpl(CGuiObject *pgo, IDENT idEvent);
ULONG guiFirePaintEvent(CGuiObject *pgo, IDENT idEvent, CDrawPort *pdp);
ULONG guiFireMouseEvent(CGuiObject *pgo, IDENT idEvent, MouseEventType met, Vector2l *pvPoint);
ULONG guiFireKeyboardEvent(CGuiObject *pgo, IDENT idEvent, KeyboardEventType ket, SLONG slKey, SLONG slRepeat);

// Removes the marked entries of every listed holder that still exists, unless
// a firing runs.
void guiPurgeEventHolders(void);

// Diagnostics: the identifier of every entry of a list, marked ones included;
// the description of one entry (an index outside the list: code guard, "").
void guiListSubscribedEvents(const CICEHolder *piceh, GuiEventList gel, CStaticStackArray<IDENT> &aidOut);
CString guiGetEventDescription(const CICEHolder *piceh, GuiEventList gel, INDEX iEntry);

// The number of firings running, and the number of holders waiting for the
// purge; for tests.
INDEX guiGetEventDispatchDepth(void);
INDEX guiGetEventPurgeCount(void);
// Forgets the holders waiting for the purge; for the end of the GUI and tests.
void guiResetEventPurgeList(void);
