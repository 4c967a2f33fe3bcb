#pragma once
// Deleting the objects of a resource file when the file goes away, and
// breaking the reference cycles among them: the reference-counted objects that
// they hold through smart pointers are let go only after the whole group has
// let go of them. Runs on the main thread.

#include "core/containers/static_stack_array.h"
#include "core/types.h"

class CDataType;
class CResourceFile;
class CSmartObject;

// Deletes the file's shared resources, then its exposed ones, and detaches
// what their destructors released but left alive. With edit data kept, each
// shared resource is detached first and then deleted. A deletion started from
// inside a deletion is refused with a code-guard report.
void mdDeleteFileObjects(CResourceFile *prf);
// Breaks the smart-pointer references of the object's owned graph: every
// smart object they point to is held, the pointers are set to null, then the
// held objects are released together.
void mdDetachObject(CDataType *pdt, void *pvObject);
// Remembers an object that a release left referenced while a file's objects
// are being deleted; resources held or exposed by files and objects already
// remembered are left out. Installed as the smart objects' release hook for
// the length of a deletion.
void mdQueueReleasedObject(CSmartObject *pso);

// Whether a file's objects are being deleted (without edit data).
BOOL mdIsDeletingFileObjects(void);
// The weak handles of the objects released during the current deletion.
const CStaticStackArray<ULONG> &mdGetReleaseList(void);
