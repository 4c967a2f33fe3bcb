#pragma once
// What reading a metadata file needs from the resource stock: the files that
// a file depends on, and the resources in them that its external objects
// name. The two look-ups in the stock (a file by name, a resource by file and
// ID) are filled by the resources code when it starts; the others default to
// the resource classes' own operations. While a hook is empty, a file that
// needs it is refused with "Resource files are not available.".

#include "core/meta/meta_pointer.h"
#include "core/strings/string.h"
#include "core/types.h"

class CDataType;
class CResourceFile;

// The resource file of that name from the stock, loaded when it is not there.
// A file that fails to load is logged ("%1. Creating replacement file.\n")
// and stands as a new empty file of that name marked as a replacement. Never
// null.
extern CResourceFile *(*md_pfObtainDependencyFile)(const CString &strFileName);
// The resource of the ID in the file (a shared one by ID, else an exposed one
// by expose ID), a proxy replaced by its target, with its most-derived type;
// {null, null} when the file holds none.
extern CMetaPointer (*md_pfFindResourceByID)(CResourceFile *prf, INDEX iID);
// The resource from the stock when its file is there and holds it, else a
// resource proxy for it, with replacement and reporting on; with its
// most-derived type.
extern CMetaPointer (*md_pfObtainResourceByID)(CDataType *pdt, INDEX iLoadMode, const CString &strFileName, INDEX iID);
// TRUE when a file holds the resource.
extern BOOL (*md_pfIsResourceInFile)(void *pvResource);
// Adds the resource to the file under a new ID.
extern void (*md_pfAddResourceToFile)(CResourceFile *prf, void *pvResource);
// Sets the file a resource was read from (null for none).
extern void (*md_pfSetResourceOwnerFile)(void *pvResource, CResourceFile *prfOwner);
// Marks the root file of a read as having dependencies bound through proxies.
extern void (*md_pfMarkProxiedDependencies)(CResourceFile *prfRoot);
