#pragma once
// Records with which resource dialogs and controls describe resources and
// file-type filters.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/meta/types/type_variable.h"
#include "core/strings/string.h"

// The two parts of a dragged resource reference, before and after its "|".
class VirtualResource {
public:
  CString vr_strFirst;
  CString vr_strSecond;

  VirtualResource(void) = default;
  VirtualResource(const char *strFirst, const char *strSecond);
};

// One file-type filter.
class ResourceMask {
public:
  CString rm_strDescription;  // "All known types", or a file type's description
  CString rm_strMasks;        // wildcard patterns joined with ";"
  CString rm_strExtensions;   // extensions joined with ";"
  CString rm_strExtra;        // "<...>" in the "All known types" entry, else empty

  ResourceMask(void) = default;
  ResourceMask(const char *strDescription, const char *strMasks, const char *strExtensions, const char *strExtra = "");
};

template <> struct ContainerElementType<ResourceMask> {
  static CDataType *Get(void) { return md_pdtTypeOf<ResourceMask>; }
};

// The file-type filters of a resource type, in the order offered.
class ResourceFilter {
public:
  CStaticStackArray<ResourceMask> rf_arm;

  ResourceFilter(void);
  explicit ResourceFilter(const ResourceMask &rm);
  ResourceFilter(const char *strDescription, const char *strMasks, const char *strExtensions);

  void Add(const ResourceMask &rm);
  void Add(const char *strDescription, const char *strMasks, const char *strExtensions);
  // The others move back one place.
  void InsertFront(const ResourceMask &rm);
  // Keeps the masks in front; new ones are empty.
  void Resize(INDEX ctMasks);
  INDEX Count(void) const { return rf_arm.Count(); }
  ResourceMask &operator[](INDEX i) { return rf_arm[i]; }
  const ResourceMask &operator[](INDEX i) const { return rf_arm[i]; }
};
