#pragma once
// Copying one value into another of the same data type, element by element
// through the metadata, as the container edits by type do. Cloning installs
// its own copy, which redirects handles through the clone's pairs; until then
// values are copied by their assign operation, as plain bytes, or part by
// part.

#include "core/types.h"

class CDataType;

// Set by object cloning: copies the source into the given destination.
extern void (*md_pfCloneInto)(CDataType *pdt, void *pvDst, const void *pvSrc);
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
