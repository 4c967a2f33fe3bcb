#pragma once
// A resource by its name within a file and the file's name.

#include "core/containers/element_type.h"
#include "core/meta/types/type_variable.h"
#include "core/strings/string.h"

class CResourcePath {
public:
  CString rp_strName;  // empty: the file's default resource
  CString rp_strFileName;

  // The file name, or "<name> - <file name>" for a named resource.
  CString GetDisplayText(void) const;
};

template <> struct ContainerElementType<CResourcePath> {
  static CDataType *Get(void) { return md_pdtTypeOf<CResourcePath>; }
};
