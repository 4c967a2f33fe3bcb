#pragma once
// Where a control's value lives: a root offering objects (data_path_root.h)
// and the steps that lead from each of those objects, through the types the
// metadata describes, to one member, array entry or pointed-to object.
// Paths are resolved afresh from the root every time, so a path stays
// usable while the objects change and simply resolves to nothing once a
// step no longer fits. Resolution never throws and never reports.
//
// GUI thread only: the lists that ResolveAll and GetAllFlags return are
// shared and overwritten by the next call.

#include "core/containers/dynamic_container.h"
#include "core/containers/static_stack_array.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/meta_pointer.h"
#include "core/strings/string.h"

class CDataPathRoot;
class CResourceFile;

// One step of a path.
class CDataPathElement {
public:
  // The kind of the type the step applies to: pointer, fixed array, class,
  // the three containers, Ptr or Handle.
  DataTypeKind dpe_dtkKind = DTT_NONE;
  INDEX dpe_iElement = 0;     // member index within its class, or array index
  CString dpe_strClassName;   // class steps: the class declaring the member
  CString dpe_strEditorName;  // class steps: the name users see; arrays "[i]"
  CString dpe_strCodeName;    // class steps: the member's name in code; arrays "[i]"
  ULONG dpe_ulFlags = 0;      // class steps: the member's flags

  // All six fields equal, names compared as exact texts.
  BOOL IsEqual(const CDataPathElement &dpe) const;
};

class CDataPathList;

class CDataPath {
public:
  CDataPathRoot *dp_pdprRoot = nullptr;  // not owned; null while unbound
  CStaticStackArray<CDataPathElement> dp_adpeElements;

  CDataPath(void) = default;
  CDataPath(const CDataPath &dp) { CopyFrom(dp); }
  CDataPath &operator=(const CDataPath &dp) {
    CopyFrom(dp);
    return *this;
  }

  void InitWithRoot(CDataPathRoot *pdprRoot);
  void CopyFrom(const CDataPath &dp);
  // Forgets the root and frees the elements.
  void Clear(void);
  // The parent's root and elements with the element appended.
  static CDataPath *MakeChild(const CDataPath &dpParent, const CDataPathElement &dpe);

  BOOL HasRoot(void) const { return dp_pdprRoot != nullptr; }
  INDEX GetObjectCount(void) const;
  // Same root and equal elements.
  BOOL IsEqual(const CDataPath &dp) const;
  // The other path is this one with one more element (roots not compared).
  BOOL IsParentOf(const CDataPath &dp) const;

  // The value reached from the root's object by all but the last ctLeftOut
  // steps; a step yielding a null address ends the walk with that step's
  // type and no address; the empty pointer when a step does not fit.
  CMetaPointer ResolveFrom(INDEX iObject, INDEX ctLeftOut) const;
  // ResolveFrom(i, 0) for every object of the root, in a shared list.
  const CStaticStackArray<CMetaPointer> &ResolveAll(void) const;
  // The same, appended to a list of the caller's own: what a write loop
  // walks, since the notifications around each write resolve again through
  // the shared list.
  void ResolveAllInto(CStaticStackArray<CMetaPointer> &ampOut) const;
  // The last element's flags; without elements the root's for the object.
  ULONG GetFlags(INDEX iObject) const;
  // GetFlags for every object of the root, in a shared list.
  const CStaticStackArray<ULONG> &GetAllFlags(void) const;
  // The file of the deepest resource on the path for the object, else the
  // root's file for it.
  CResourceFile *GetResourceFile(INDEX iObject) const;

  // Children of the value for object 0: class members (those with an editor
  // name, unless all are asked for or code names are forced), array and
  // container entries; pointers, Ptr, Handle and aliases are looked through.
  INDEX GetChildCount(BOOL bAllMembers) const;
  void GetChildren(CDataPathList &dplChildren, BOOL bAllMembers) const;
  // Depth first with all members: a child's own descendants are searched
  // before the child itself is compared, so a nested match comes before a
  // later direct one. A cyclic or very deep object graph ends the search.
  BOOL FindChild(CDataPath &dpOut, const char *strCodeName) const;
};

// Paths owned by the list; clearing it deletes them.
class CDataPathList {
public:
  CDynamicContainer<CDataPath> dpl_cdpPaths;

  CDataPathList(void) = default;
  ~CDataPathList(void) { Clear(); }
  CDataPathList(const CDataPathList &) = delete;
  CDataPathList &operator=(const CDataPathList &) = delete;

  void Clear(void);
  INDEX Count(void) const { return dpl_cdpPaths.Count(); }
  CDataPath &operator[](INDEX i) { return *dpl_cdpPaths[i]; }
};

// The bitwise AND of every entry; 0 for an empty list.
ULONG guiGetCommonFlags(const CStaticStackArray<ULONG> &aulFlags);
