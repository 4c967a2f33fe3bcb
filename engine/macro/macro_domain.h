#pragma once
// The per-world registry of the events that macro threads wait for, and the
// delivery of an event to the threads waiting for it.

#include "core/containers/static_stack_array.h"
#include "core/handles/typed_handle.h"
#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"
#include "engine/macro/macro_wait_positions.h"

class CMacroThread;
class CObject;

// One registered wait: which thread waits for which event of which object.
class CThreadEvent {
public:
  Handle<CObject> te_hobObject;
  Handle<CMacroThread> te_hThread;
  IDENT te_idEvent;
  ULONG te_ulEventID = 0;
};

class CMacroDomain {
public:
  CStaticStackArray<CThreadEvent> md_ateEvents;
  ULONG md_ulUniqueEventID = 0;  // the last ID given; the first is 1
  // Beside the records, not saved: where the record of each ID is, so that a
  // thread leaving its wait does not scan them all. It holds every record
  // while the IDs are unique and nothing else changed the records; a count
  // that differs has it built again, and each position is checked against
  // its record before use.
  CWaitPositions md_wpPositionOfID;

  CMacroDomain(void);
  CMacroDomain(const CMacroDomain &) = delete;
  CMacroDomain &operator=(const CMacroDomain &) = delete;
};

// Registers, in the current world, that the thread waits for the object's
// event; the ID of the wait, all bits set without a world.
ULONG macRegisterEventWait(CObject *pobObject, CMacroThread *pmtThread, IDENT idEvent);
// The same with the handles that the caller holds.
ULONG macRegisterEventWait(Handle<CObject> hobObject, Handle<CMacroThread> hThread, IDENT idEvent);
// Removes the first wait of the thread with that event and ID.
void macUnregisterEventWait(CMacroThread *pmtThread, IDENT idEvent, ULONG ulEventID);
// Executes, at once, every thread waiting for the sender's event (each
// once); the sender stays the last sender after.
void macDeliverEvent(CObject *pobSender, IDENT idEvent);
