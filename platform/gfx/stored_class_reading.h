#pragma once
// Reading a class's value level by level, for classes whose read operation
// must see where their own members start in the file or read an older form
// of them themselves.

#include "core/types.h"

class CDataType;
class CMetaValueContext;

// The stored class of the value being read, linked to the program's class
// while a file is read; errors through the reader when there is none.
CDataType *gfxGetStoredClass(CDataType *pdtCurrent);
// Reads the stored base levels into the object where the program still has
// them, else skips them.
void gfxReadStoredBaseLevels(CDataType *pdtStored, CDataType *pdtCurrent, void *pvObject, ULONG ulMemberFlags);
// Reads the class's own stored members into the object.
void gfxReadStoredOwnMembers(CDataType *pdtStored, void *pvObject);
// The skip operation that classes with a read operation of their own need.
void gfxSkipStoredClass(CMetaValueContext &mvc);
