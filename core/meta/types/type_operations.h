#pragma once
// Calling a type's operations on an object: operations inherited from base
// classes, construction and destruction in place, the hooks around writing,
// reading and copying applied to an object and everything it contains, the
// notifications and the one-line description.

#include "core/meta/types/data_type_functions.h"
#include "core/strings/string.h"
#include "core/types.h"

#include <utility>
#include <vector>

class CDataType;

// The operation of the slot in the type's table or, when absent and the type
// is a class, the first one along its base chain; null when none.
MetaCode mdFindInheritedFunction(CDataType *pdt, INDEX iSlot);

// Nothing when the type lacks the operation.
void mdConstructInPlace(CDataType *pdt, void *pvObject);
void mdDestructInPlace(CDataType *pdt, void *pvObject);
// Pointers and enumerations without new and delete operations of their own:
// arrays of them are plain array blocks, as the array containers keep them.
BOOL mdIsPlainArrayElement(CDataType *pdt);
// Deletes an array that the type's new made, or a plain array block of such
// elements; nothing for other types without delete.
void mdDeleteArrayByFunctions(CDataType *pdt, void *pvArray);

// Calls the type's (inherited) operation of the slot on the object, then on
// every part of it, depth first. Objects reached through pointers are not
// visited. Only types with an operations table of their own are called.
void mdApplyToSubobjects(CDataType *pdt, void *pvObject, INDEX iSlot);
// FALSE when mdApplyToSubobjects with the type and slot calls nothing on any
// object of that type, as its operation tables stand; TRUE when it may.
BOOL mdSubobjectsMayHaveHooks(CDataType *pdt, INDEX iSlot, INDEX iDepth = 0);

void mdBeforeWrite(CDataType *pdt, void *pvObject);
void mdAfterWrite(CDataType *pdt, void *pvObject);
void mdAfterRead(CDataType *pdt, void *pvObject);
void mdAfterCopy(CDataType *pdt, void *pvObject);

// mdApplyToSubobjects for many objects of a few types: each type is asked
// once whether there is anything to call, and objects of types without hooks
// are passed over.
class CSubobjectHooks {
public:
  explicit CSubobjectHooks(INDEX iSlot) : sh_iSlot(iSlot) {}
  void Apply(CDataType *pdt, void *pvObject) {
    if (MayHaveHooks(pdt)) mdApplyToSubobjects(pdt, pvObject, sh_iSlot);
  }

private:
  INDEX sh_iSlot;
  std::vector<std::pair<CDataType *, BOOL>> sh_aAsked;
  size_t sh_iLast = 0;

  BOOL MayHaveHooks(CDataType *pdt) {
    if (sh_iLast < sh_aAsked.size() && sh_aAsked[sh_iLast].first == pdt) return sh_aAsked[sh_iLast].second;
    for (sh_iLast = 0; sh_iLast < sh_aAsked.size(); sh_iLast++) {
      if (sh_aAsked[sh_iLast].first == pdt) return sh_aAsked[sh_iLast].second;
    }
    sh_aAsked.emplace_back(pdt, mdSubobjectsMayHaveHooks(pdt, sh_iSlot));
    return sh_aAsked.back().second;
  }
};

// Call the inherited notification once; 0 when the type has none.
ULONG mdNotifyChange(CDataType *pdt, void *pvObject, CDataType *pdtChanged, void *pvChanged);
ULONG mdNotifyWrittenThrough(CDataType *pdt, void *pvObject, CDataType *pdtWritten, void *pvWritten);

// The describe operation's text of the most-derived type, else the caption of
// a class, else the empty text.
CString mdDescribeObject(CDataType *pdt, void *pvObject);
