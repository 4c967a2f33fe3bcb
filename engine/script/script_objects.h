#pragma once
// Objects of script classes: construction runs the class's scripted
// "Constructor" and destruction its "Destructor"; a class without one (or
// with a native one) takes its type's default construction or destruction.

#include "core/meta/types/meta_pointer.h"
#include "core/types.h"

class CDataType;
class CDataTypeFunctions;
class CMetaGlobal;

void scrConstructScriptObject(CDataType *pdt, void *pvObject);
void scrDestructScriptObject(CDataType *pdt, void *pvObject);
// One object (count -1) or a counted array of them, charged to the type.
CMetaPointer scrNewScriptObject(CDataType *pdt, INDEX ctObjects);
void scrDeleteScriptObject(CDataType *pdt, void *pvObject, INDEX ctObjects);

// The operations table of a script class: objects are made and freed by the
// class's size, constructed and destructed by its scripted "Constructor" and
// "Destructor". A class without a base shares one table whose dynamic
// pointer reads the class an object stores in its adapter data; a derived
// class gets a table of its own that takes the dynamic pointer of its base's.
// The tables live as long as the process.
CDataTypeFunctions *scrMakeScriptClassFunctions(CDataType *pdtBase);

// Runs a script function from native code: pushes the object (or null) and a
// return position of 0, makes the function's module current, runs the
// machine from the function's position and restores the stack pointer and
// code position, clearing _vm_bEnd. The function's module stays current.
void scrRunScriptFunction(CMetaGlobal *pmg, void *pvObject);
