#pragma once
// Walks along a control's data path when its value is about to change and
// after it was written: each level from the bound root to the edited member
// tells its type, so that owners can react to an edit of their members, and
// a write marks the resource file it lands in as changed. Observers hear
// every level of every write. GUI thread only.

#include "core/types.h"

class CDataPath;
class CDataType;

typedef void (*GuiDataPathObserver)(void *pvUserData, CDataType *pdtMember, void *pvMember, CDataType *pdtOwner,
                                    void *pvOwner);

void guiAddDataPathObserver(GuiDataPathObserver pfObserver, void *pvUserData);
// Removes the first entry of the pair; the last entry takes its place.
void guiRemoveDataPathObserver(GuiDataPathObserver pfObserver, void *pvUserData);

// Before a change: from the root down, each member's type is told of the
// change through its owner until one answers that it took care of it.
// Returns 0.
INDEX guiDataPathNotify(const CDataPath &dp, INDEX iObject);
// After a write: each member's type is told of the write, the first resource
// file on the way (else the root's file for the object) has its change
// counter raised, and every observer hears each level.
void guiDataPathWrite(const CDataPath &dp, INDEX iObject);

// The number of observers; for tests.
INDEX guiGetDataPathObserverCount(void);
