#pragma once
// The bases of every node of a macro program's tree: CMacroCodeSegment gives
// a node its ID within the program and the operations that the parser, the
// printer, the editor and the interpreter call; CMacroStatement adds the
// link to the enclosing statement and the moves of a thread from statement
// to statement.

#include "core/containers/dynamic_container.h"
#include "core/containers/static_stack_array.h"
#include "core/handles/typed_handle.h"
#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/strings/string.h"

class CMacroCodeSegmentVisitor;
class CMacroSource;

// The object's handle, kept in ulKept between calls. A kept handle that
// still resolves to the object is the object's own (an object has one
// handle while it lives), so only the first call looks the object up in the
// handle table; a copy of the keeping object looks its own up again.
template <class T> Handle<T> macKeptHandle(T *pt, ULONG &ulKept) {
  if (hdlHandleToPointer(ulKept) != pt) ulKept = hdlPointerToHandle(pt);
  Handle<T> h;
  h.h_ulHandle = ulKept;
  return h;
}

class CMacroCodeSegment : public CObject {
public:
  MD_DECLARE_TYPE()
  INDEX mcs_iID = -1;  // -1 until macAssignID gives one

  virtual BOOL IsError(void) { return FALSE; }
  virtual void GatherVariables(CStaticStackArray<IDENT> &aidVariables) { GatherChildVariables(aidVariables); }
  virtual void GatherChildVariables(CStaticStackArray<IDENT> &) {}
  // Children first, then the visitor's Visit of this node.
  virtual void Accept(CMacroCodeSegmentVisitor &mcsv);
  virtual void AssignChildIDs(void) {}
  // Whether the node completed.
  virtual BOOL Execute(BOOL) { return TRUE; }
  virtual void Print(CMacroSource &msrc);
  // The text an editor inserts for a new node of the class: "^" marks the
  // caret, "?" each part to fill.
  virtual CString GetTemplate(void) { return CString(); }
  // Reads the node's text; the node's first token is current.
  virtual void Parse(void) {}
};

class CMacroStatement : public CMacroCodeSegment {
public:
  MD_DECLARE_TYPE()
  // The enclosing statement; null for the top block of a function or of an
  // On handler.
  CMacroStatement *ms_pmsParent = nullptr;
  // Not stored: threads that move here take the statement's handle from it.
  ULONG ms_ulOwnHandle = 0;

  Handle<CMacroStatement> GetOwnHandle(void) { return macKeptHandle<CMacroStatement>(this, ms_ulOwnHandle); }
  virtual void Activate(void) {}
  virtual void Deactivate(void) {}
  // This statement's handlers, then those of every enclosing statement.
  virtual void PollHandlers(void);
  virtual void CheckHandlers(void) {}
  // The parent's AdvanceAfterChild; FALSE without a parent.
  virtual BOOL Advance(void);
  virtual BOOL AdvanceAfterChild(void) { return FALSE; }
  virtual BOOL IsLoop(void) { return FALSE; }
};

class CMacroCodeSegmentVisitor {
public:
  virtual ~CMacroCodeSegmentVisitor(void) {}
  virtual void Visit(CMacroCodeSegment *pmcs) = 0;
};

// A new node of the class on the engine heap, charged to its type.
template <class T, class... Args> T *macNewNode(const Args &...args) { return new (mdGetType<T>()) T(args...); }

// Gives the node the current program's next ID unless it has one, then
// gives IDs to its children.
void macAssignID(CMacroCodeSegment *pmcs);
// Accept and macAssignID of a child that may be missing.
void macAcceptChild(CMacroCodeSegment *pmcs, CMacroCodeSegmentVisitor &mcsv);
// Deletes a node through its type, as the metadata made it; null is ignored.
void macDeleteNode(CMacroCodeSegment *pmcs);
