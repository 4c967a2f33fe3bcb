#pragma once
// What reading a metadata file needs from the resources: the files that a
// file depends on, and the resources in them that its external objects name.
// The stock's look-ups live with the stock (core/resources/meta_reader_links.cpp);
// the rest are the resource classes' own operations.

#include "core/meta/types/meta_pointer.h"
#include "core/strings/string.h"
#include "core/types.h"

class CDataType;
class CResourceFile;

// The resource file of that name from the stock, loaded when it is not there.
// A file that fails to load is logged ("%1. Creating replacement file.\n")
// and stands as a new empty file of that name marked as a replacement. Throws
// when the read was aborted.
CResourceFile *mdObtainDependencyFile(const CString &strFileName);
// The resource of the ID in the file (a shared one by ID, else an exposed one
// by expose ID), a proxy replaced by its target, with its most-derived type;
// {null, null} when the file holds none.
CMetaPointer mdFindResourceByID(CResourceFile *prf, INDEX iID);
// The resource from the stock when its file is there and holds it, else a
// resource proxy for it, with replacement and reporting on; with its
// most-derived type.
CMetaPointer mdObtainResourceByID(CDataType *pdt, INDEX iLoadMode, const CString &strFileName, INDEX iID);
// TRUE when a file holds the resource.
BOOL mdIsResourceInFile(void *pvResource);
// Adds the resource to the file under a new ID.
void mdAddResourceToFile(CResourceFile *prf, void *pvResource);
// Sets the file a resource was read from (null for none).
void mdSetResourceOwnerFile(void *pvResource, CResourceFile *prfOwner);
// Marks the root file of a read as having dependencies bound through proxies.
void mdMarkProxiedDependencies(CResourceFile *prfRoot);
