#pragma once
// Reading values as a file stored them into the program's current objects,
// and skipping values that have no place in them. Each value is read by its
// stored type (what the stream holds) into memory laid out by its current
// type, so that only what both sides agree on reaches the object.

#include "core/types.h"

class CDataType;

// Reads a value of the stored type into the value at the address, whose
// (current) type is given; the member flags are those of the member that
// holds the value (0 outside a class). A current type of null stands for the
// stored type's twin.
void mdReadStoredValue(CDataType *pdtStored, void *pvValue, CDataType *pdtCurrent, ULONG ulMemberFlags);
// mdReadStoredValue of an object of the file: no member flags, the stored
// type's twin as the current type.
void mdReadStoredObject(CDataType *pdtStored, void *pvObject);
// Consumes a value of the stored type.
void mdSkipStoredValue(CDataType *pdtStored);
// Consumes the structure levels of a stored base chain from the first type
// down to, but not including, the second.
void mdSkipStoredBaseLevels(CDataType *pdtFrom, CDataType *pdtDown);
// Drops what the reads of values learnt about the stored types of a read;
// goes with the loader's tables.
void mdForgetStoredValuePlans(void);
