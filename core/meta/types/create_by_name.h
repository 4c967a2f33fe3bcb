#pragma once
// Creating resources by type name: modules register creation callbacks for
// the type names they make themselves; other types are created by type.

#include "core/ident/ident.h"
#include "core/types.h"

class CResource;

// Returns a new object of the named type, or null.
typedef CResource *(*MetaCreateCallback)(IDENT idTypeName);

// Marks an object as created by name (bit 0x1 of the resource's creation
// marker); set by the resources code, which defines the marker. Null until
// then: objects are returned unmarked.
extern void (*md_pfMarkCreatedByName)(CResource *pres);

// The callbacks are changed only while modules start and stop, on the main
// thread. Unregistering removes the most recent pair equal to both arguments;
// an unknown pair is ignored.
void mdRegisterCreateCallback(IDENT idTypeName, MetaCreateCallback pfCallback);
void mdUnregisterCreateCallback(IDENT idTypeName, MetaCreateCallback pfCallback);

// A new object of the named type (or, for an abstract type, of a type derived
// from it) whose type derives from "CResource"; null when none could be made.
// Never throws: violated preconditions go to the code guard, creation errors
// to the log.
CResource *mdCreateObjectByTypeName(IDENT idTypeName);
