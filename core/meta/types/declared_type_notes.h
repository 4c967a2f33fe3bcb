#pragma once
// Every class declared with MD_DECLARE_TYPE (type_variable.h) notes itself
// here while static objects are constructed, whether or not a declaration
// block ever registers it. A class left out of every block answers a null
// data type; walking the notes finds such a class without a list kept by
// hand.

#include <typeinfo>

class CDataType;

class CDeclaredTypeNote {
public:
  CDataType *const *dtn_ppdtType;     // the class's md_pdtTypeOf variable
  const std::type_info *dtn_ptiClass;
  const char *dtn_strFile;            // the file whose class body holds the macro
  const CDeclaredTypeNote *dtn_pdtnNext = nullptr;

  // Enters the note into the list; called by static initialisation only.
  CDeclaredTypeNote(CDataType *const *ppdtType, const std::type_info &tiClass, const char *strFile);
  CDeclaredTypeNote(const CDeclaredTypeNote &) = delete;
  CDeclaredTypeNote &operator=(const CDeclaredTypeNote &) = delete;
};

// The last note entered; the others follow through dtn_pdtnNext.
const CDeclaredTypeNote *mdGetDeclaredTypeNotes(void);
