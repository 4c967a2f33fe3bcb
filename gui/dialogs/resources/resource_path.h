#pragma once
// A resource by its name within a file and the file's name. Its text form,
// "<file name>|<name>", is also how the resource browser names a resource
// inside a file.

#include "core/containers/element_type.h"
#include "core/meta/types/type_variable.h"
#include "core/strings/string.h"

class CResourcePath {
public:
  CString rp_strName;  // empty: the file's default resource
  CString rp_strFileName;

  CResourcePath(void) = default;
  CResourcePath(const char *strFileName, const char *strName);
  explicit CResourcePath(const char *strText);

  // Without a "|" only the file name changes; otherwise the file name is the
  // text before the first "|" and the name everything after it.
  void SetFromText(const char *strText);
  // Empty when the file name is; the file name alone without a name.
  CString GetText(void) const;
  // The file name, or "<name> - <file name>" for a named resource.
  CString GetDescription(void) const;
  // Both parts equal, ASCII case ignored.
  BOOL IsEqual(const CResourcePath &rp) const;
};

template <> struct ContainerElementType<CResourcePath> {
  static CDataType *Get(void) { return md_pdtTypeOf<CResourcePath>; }
};
