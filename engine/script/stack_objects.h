#pragma once
// The objects script code makes in the machine's stack, kept in order of
// making, so that a run ended by an error destroys those of the frames it
// leaves, as their own code would have on returning.

#include "core/types.h"

class CDataType;

// Destroys ctElements objects of the type from the address on (a class
// object destroyed already, which carries the dead marker, is left alone).
void vmDestroyObjects(CDataType *pdt, void *pvFirst, SLONG ctElements);

// After code made objects at the address (of the type, or a string cell for
// none): kept when the address lies in the stack. A kept record at or above
// the stack pointer, or under the new objects, is of a frame gone already.
void vmKeepStackObjects(void *pvFirst, CDataType *pdt, SLONG ctElements);
// Before code destroys (or moves away) what it made at the address.
void vmDropStackObjects(void *pvFirst);
// The end of a run that began at the stack offset: when an error ended it,
// the objects its frames made below the stack pointer are destroyed, newest
// first; every record from the offset on is dropped.
void vmEndStackObjects(SLONG slFrom, BOOL bDestroy);
// How many records are kept (for tests).
INDEX vmCountStackObjects(void);
