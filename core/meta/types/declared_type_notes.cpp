#include "core/meta/types/declared_type_notes.h"

namespace {
// Filled during static initialisation, so it holds no object that needs
// constructing.
const CDeclaredTypeNote *&NoteList(void) {
  static const CDeclaredTypeNote *pdtnFirst = nullptr;
  return pdtnFirst;
}
}  // namespace

CDeclaredTypeNote::CDeclaredTypeNote(CDataType *const *ppdtType, const std::type_info &tiClass, const char *strFile)
    : dtn_ppdtType(ppdtType), dtn_ptiClass(&tiClass), dtn_strFile(strFile) {
  dtn_pdtnNext = NoteList();
  NoteList() = this;
}

const CDeclaredTypeNote *mdGetDeclaredTypeNotes(void) { return NoteList(); }
