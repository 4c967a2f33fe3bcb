#pragma once
// What the metadata writer asks of resources, resource files and proxies,
// asked by data type and address so that the writer needs only these
// answers. While the resource classes are not registered every object
// answers as a plain object.

#include "core/meta/types/meta_pointer.h"
#include "core/strings/string.h"
#include "core/types.h"

class CResourceFile;

// Where an external object lives: for a resource, its owning file (name and
// object) and its ID there, or its expose ID when no file holds it; for a
// resource proxy, the file name it asks for, no file object and its desired
// ID (-1 without one). FALSE for an object that is neither.
BOOL mdGetExternalObjectSource(const CMetaPointer &mp, CString &strFileName, CResourceFile *&prf, INDEX &iResID);
// The root object as a resource file, when its type is one; null otherwise.
CResourceFile *mdGetRootResourceFile(const CMetaPointer &mp);
// A file that exists only in memory: its name begins with '<'.
BOOL mdIsInMemoryResourceFile(CResourceFile *prf);
// Whether other files may refer to the file's default resource.
BOOL mdCanResourceFileBeReferenced(CResourceFile *prf);
CString mdGetResourceFileName(CResourceFile *prf);
// A resource that was just saved matches its file again: its change count
// goes back to 0. Nothing for other objects.
void mdClearResourceChanges(const CMetaPointer &mp);
