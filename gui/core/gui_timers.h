#pragma once
// GUI timers: a timer object is called each time its interval elapses. They
// sit on the window layer's timers and are keyed by an identifier and an
// owner, so one owner runs several timers and many owners share an
// identifier. None run in windowless mode. GUI thread only.

#include "core/containers/element_type.h"
#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"

class CBaseTimer : public CObject {
public:
  MD_DECLARE_TYPE()
  ~CBaseTimer(void) override = 0;
  // Called with the timer's identifier when its interval elapsed.
  virtual SLONG OnElapsed(IDENT idTimer) = 0;
};

typedef void (*GuiTimerCallback)(IDENT idTimer, void *pvContext);

class CCallbackTimer : public CBaseTimer {
public:
  MD_DECLARE_TYPE()
  void *ct_pvContext = nullptr;
  GuiTimerCallback ct_pfCallback = nullptr;
  // Calls the callback and answers 1; a null callback answers 0 (reported).
  SLONG OnElapsed(IDENT idTimer) override;
};

class CTimerRecord {
public:
  FLOAT tr_fInterval = 0.0f;          // seconds, above 0
  IDENT tr_idOwnerID;                 // never empty
  ULONG tr_ulSystemID = 0;            // the window layer's timer
  CBaseTimer *tr_pbtOwner = nullptr;  // not owned: whoever set the timer keeps it
  void *tr_pvOwner = nullptr;         // with the identifier, the timer's key
};

template <> struct ContainerElementType<CTimerRecord> {
  static CDataType *Get(void) { return md_pdtTypeOf<CTimerRecord>; }
};

// Starts a timer; a null timer, an interval not above 0, an empty identifier
// or a running timer of that key is a code-guard report.
void guiSetTimer(CBaseTimer *pbt, FLOAT fInterval, IDENT idTimer, void *pvOwner);
// Stops the timer of that object and identifier; the object stays.
void guiKillTimer(CBaseTimer *pbt, IDENT idTimer);
// The timer object running under the key, or null.
CBaseTimer *guiFindTimer(IDENT idTimer, void *pvOwner);
// A timer object of the type (or derived) running for the owner, with its
// identifier in idTimer; null when there is none.
CBaseTimer *guiFindOwnerTimer(void *pvOwner, CDataType *pdtTimer, IDENT &idTimer);
// A window-layer timer elapsed: its timer object's answer, 0 when it is not
// one of ours.
SLONG guiOnSystemTimer(ULONG ulSystemID);
// Stops and deletes the callback timer of the key. No timer under the key:
// nothing. A timer of another kind or callback is a code-guard report.
void guiKillCallbackTimer(IDENT idTimer, GuiTimerCallback pfCallback, void *pvOwner);
// Forgets every timer record and deletes the callback timers (process end).
void guiFreeTimers(void);
