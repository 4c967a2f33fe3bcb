#pragma once
// CVariantList: a growing array of variants. Every allocated slot holds a
// constructed variant (void until assigned); the storage grows by the grow
// step (16) when an Add finds it full and shrinks only by Clear. Copies are
// deep. GUI messages and generic meta-function calls carry their arguments in
// such lists.

#include "core/containers/static_stack_array.h"
#include "core/meta/types/type_variable.h"
#include "core/meta/variants/variant.h"

class CVariantList {
public:
  CStaticStackArray<CVariant> vl_avnt;

  CVariantList(void);
  CVariantList(const CVariantList &vl);
  ~CVariantList(void);
  // Clears, then allocates as many slots as the source has, each a clone of
  // the source's slot, and takes the source's used count.
  CVariantList &operator=(const CVariantList &vl);

  // Appends a clone of the variant (which may be an element of this list).
  void Add(const CVariant &vnt);
  // The variant at the index; null, with a code-guard report, for an index
  // outside the used entries.
  CVariant *GetAt(INDEX i);
  const CVariant *GetAt(INDEX i) const;
  INDEX Count(void) const { return vl_avnt.Count(); }
  // Empties the list and frees every slot.
  void Clear(void);
  // Same used count and, element by element, the other list's element's
  // IsEqual applied to this list's element.
  BOOL IsEqual(const CVariantList &vl) const;
};
