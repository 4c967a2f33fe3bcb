#pragma once
// Copying one value into another of the same data type, element by element
// through the metadata, as the container edits by type do. Cloning installs
// through cloning, which redirects handles through the clone's pairs.

#include "core/types.h"

class CDataType;

// While set, a handle whose target is not copied keeps its value.
extern BOOL md_bCloneKeepsReferences;

// Sets the keep-references flag for its lifetime and restores the previous
// value, also when an exception leaves the scope.
class CKeepReferences {
public:
  CKeepReferences(void);
  ~CKeepReferences(void);
  CKeepReferences(const CKeepReferences &) = delete;
  CKeepReferences &operator=(const CKeepReferences &) = delete;

private:
  BOOL kr_bPrevious;
};

// Copies the source value into the destination of the same type.
void mdCopyValue(CDataType *pdt, void *pvDst, const void *pvSrc);
