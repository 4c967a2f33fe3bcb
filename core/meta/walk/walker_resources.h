#pragma once
// What the walker and cloning ask about resources, files and proxies, asked by
// data type and address so that the metadata code needs only these answers.

#include "core/types.h"

class CDataType;
class CResourceFile;

// Whether a type derives from the registered "CResource", "CResourceProxy" or
// "CResourceFile"; false while those are not registered.
BOOL mdIsResourceType(CDataType *pdt);
BOOL mdIsResourceProxyType(CDataType *pdt);
BOOL mdIsResourceFileType(CDataType *pdt);
// The file that holds the resource (with an ID) or, in the resource stock's
// expose mode, exposes it; null for neither.
CResourceFile *mdGetResourceHolder(void *pvResource);
// Whether the resource is held by a file (or exposed by one in expose mode).
inline BOOL mdIsHeldResource(void *pvResource) { return mdGetResourceHolder(pvResource) != nullptr; }
// Whether the resource is held by a file or exposed by one, whatever the mode.
BOOL mdIsHeldOrExposedResource(void *pvResource);
// The proxy's resource as it is stored (without loading), with its
// most-derived type; {null, null} when it has none.
void *mdGetProxyResource(void *pvProxy, CDataType *&pdtResource);
