/*
 * Resolves data paths and lists the children a value offers. A path starts at an object of its
 * root, and ApplyElement takes one step at a time to the next typed address, checking each step
 * against the metadata type found there. CChildWalk goes the other way: it looks at a value,
 * builds the steps that would lead to its children and has ApplyElement resolve them, so listed
 * steps and resolved steps follow the same rules. Counting, listing and searching differ only in
 * the visitor they give to that walk. The static result lists are reused between calls.
 */
#include "gui/controls/meta/data_path.h"

#include <cstring>
#include <functional>
#include <map>
#include <utility>

#include "core/handles/handles.h"
#include "core/meta/types/container_layout.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/resources/resource.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/core/settings/gui_preferences.h"

namespace {
// Object graphs may point back into themselves or nest without end: child
// enumeration keeps the objects on the current way and goes no deeper.
constexpr INDEX DP_MAX_DEPTH = 32;

BOOL SameText(const CString &strA, const CString &strB) { return strcmp(strA.Text(), strB.Text()) == 0; }

// The cast is unchecked: the type must be of a kind that has an element type, which callers make
// sure of by its kind. The result can be null when the element type does not resolve.
CDataType *ElementOf(CDataType *pdt) { return static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement.Resolve(); }

CString IndexName(INDEX i) { return "[" + strFromIndex(i) + "]"; }

// Entries of the array-like kinds: their count and the address of entry i.
INDEX EntryCount(CDataType *pdt, const void *pv) {
  switch (pdt->dt_slKind) {
    // A fixed array stores no count, so it follows from the sizes: 12 bytes with entries of 4
    // bytes give 3. The size test also prevents a division by zero.
    case DTT_ARRAY: {
      CDataType *pdtEntry = ElementOf(pdt);
      if (pdtEntry == nullptr || pdtEntry->dt_slSize <= 0) return 0;
      return pdt->dt_slSize / pdtEntry->dt_slSize;
    }
    case DTT_STATICARRAY: return static_cast<const CAnyStaticArray *>(pv)->sa_ctCount;
    case DTT_STATICSTACKARRAY: return static_cast<const CAnyStackArray *>(pv)->ssa_ctUsed;
    case DTT_DYNAMICCONTAINER: return static_cast<const CAnyContainer *>(pv)->Count();
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_VALUEFIELD:
    case DTT_POINTER:
    case DTT_REFERENCE:
    case DTT_STRUCT:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_SMARTPOINTER:
    case DTT_HANDLE:
    case DTT_TYPEDEF:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return 0;
  }
  return 0;
}

// A pointed-to object with its most-derived type; a null address keeps the
// declared type.
CMetaPointer Pointee(CDataType *pdtTarget, void *pvTarget) {
  // Taking the most-derived type lets later class steps reach members that the declared type of
  // the pointer does not have.
  if (pdtTarget == nullptr) return CMetaPointer();
  if (pvTarget == nullptr) return CMetaPointer(pdtTarget, nullptr);
  return mdGetDynamicPointer(pdtTarget, pvTarget);
}

// The member of a class step: the first class along the base chain with the
// element's name and enough members.
CMetaPointer ClassMember(CDataType *pdt, UBYTE *pub, const CDataPathElement &dpe) {
  // The bound of 256 ends the loop even if the base chain runs in a circle. The index counts
  // within one class, so it means nothing without the class name that is compared here.
  for (INDEX ctDepth = 0; pdt != nullptr && pdt->dt_slKind == DTT_STRUCT && ctDepth < 256; ctDepth++) {
    CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdt);
    if (strcmp(pdts->GetName().GetText(), dpe.dpe_strClassName.Text()) == 0 && dpe.dpe_iElement >= 0 &&
        dpe.dpe_iElement < pdts->dts_asmMembers.Count()) {
      const CDataType_StructMember &sm = pdts->dts_asmMembers[dpe.dpe_iElement];
      CDataType *pdtMember = sm.sm_dtrType.Resolve();
      if (pdtMember == nullptr) return CMetaPointer();
      // The object's address stays the same along the whole base chain, so the offset counts from
      // the start of the object for inherited members too.
      return CMetaPointer(pdtMember, pub + sm.sm_slOffset);
    }
    pdt = pdts->dts_dtrBase.Resolve();
  }
  return CMetaPointer();
}

// One step applied to a typed pointer; empty when the step does not fit.
CMetaPointer ApplyElement(const CDataPathElement &dpe, const CMetaPointer &mp) {
  // Aliases are skipped here, so a path needs no step for them.
  CDataType *pdt = CDataType::SkipTypedefs(mp.mp_pdtType);
  if (pdt == nullptr || mp.mp_pvObject == nullptr) return CMetaPointer();
  // A value whose kind has changed since the path was made gives the empty pointer instead of
  // being read as something else.
  if (pdt->dt_slKind != dpe.dpe_dtkKind) return CMetaPointer();
  UBYTE *pub = static_cast<UBYTE *>(mp.mp_pvObject);
  const INDEX i = dpe.dpe_iElement;
  switch (dpe.dpe_dtkKind) {
    case DTT_POINTER:
    case DTT_SMARTPOINTER:  // Ptr holds the bare pointer
      return Pointee(ElementOf(pdt), *reinterpret_cast<void **>(pub));
    case DTT_HANDLE: return Pointee(ElementOf(pdt), hdlHandleToPointer(*reinterpret_cast<ULONG *>(pub)));
    case DTT_ARRAY:
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY: {
      CDataType *pdtEntry = ElementOf(pdt);
      // The index is checked against the present count: a path to entry 5 resolves to nothing once
      // the array has shrunk to 3 entries.
      if (pdtEntry == nullptr || i < 0 || i >= EntryCount(pdt, pub)) return CMetaPointer();
      UBYTE *pubData = pub;
      if (dpe.dpe_dtkKind == DTT_STATICARRAY) {
        pubData = reinterpret_cast<CAnyStaticArray *>(pub)->sa_pArray;
      } else if (dpe.dpe_dtkKind == DTT_STATICSTACKARRAY) {
        pubData = reinterpret_cast<CAnyStackArray *>(pub)->ssa_saStorage.sa_pArray;
      }
      // Widening before the multiplication keeps large offsets right: entry 70,000 with 40,000
      // bytes each lies at 2,800,000,000, beyond a signed 32-bit number.
      return CMetaPointer(pdtEntry, pubData + SQUAD(i) * pdtEntry->dt_slSize);
    }
    case DTT_DYNAMICCONTAINER: {
      const CAnyContainer &c = *reinterpret_cast<const CAnyContainer *>(pub);
      if (i < 0 || i >= c.Count()) return CMetaPointer();
      // A container holds addresses rather than the objects themselves, so its entry is followed
      // like a pointer. A null entry keeps the declared type without an address.
      return Pointee(ElementOf(pdt), c[i]);
    }
    case DTT_STRUCT: return ClassMember(pdt, pub, dpe);
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_VALUEFIELD:
    case DTT_REFERENCE:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_TYPEDEF:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return CMetaPointer();
  }
  return CMetaPointer();
}

// Steps from the start of the enumeration to one child (a looked-through
// pointer adds a step before the child's own), and the child's value.
typedef std::function<BOOL(const CStaticStackArray<CDataPathElement> &, const CMetaPointer &)> ChildVisitor;

// Lists the children of one value, and deeper ones when the visitor calls Children again. The
// steps and cw_ampWay work as stacks: whatever is pushed for a child is popped after its visit,
// also when the visitor stops the walk. A visitor that wants to keep the steps must copy them.
class CChildWalk {
public:
  BOOL cw_bAllMembers;
  CStaticStackArray<CMetaPointer> cw_ampWay;  // the values whose children are being listed

  explicit CChildWalk(BOOL bAllMembers) : cw_bAllMembers(bAllMembers || guiForceMDCodeNames()) {}

  // Calls the visitor for each child of the value, with the steps so far
  // extended by the child's; TRUE as soon as the visitor answers TRUE.
  BOOL Children(const CMetaPointer &mp, CStaticStackArray<CDataPathElement> &adpeSteps, INDEX ctDepth,
                const ChildVisitor &fVisit) {
    if (ctDepth >= DP_MAX_DEPTH || !mp.IsValid()) return FALSE;
    CDataType *pdt = mp.mp_pdtType;
    switch (pdt->dt_slKind) {
      case DTT_TYPEDEF:
        // No step is added for an alias, in keeping with ApplyElement, which skips aliases by
        // itself. The depth still grows, so such chains are limited too.
        return Children(CMetaPointer(CDataType::SkipTypedefs(pdt), mp.mp_pvObject), adpeSteps, ctDepth + 1, fVisit);
      case DTT_POINTER:
      case DTT_SMARTPOINTER:
      case DTT_HANDLE: {
        CDataPathElement dpe;
        dpe.dpe_dtkKind = DataTypeKind(pdt->dt_slKind);
        const CMetaPointer mpTarget = ApplyElement(dpe, mp);
        // Ends cycles: if an object has a pointer to itself, the object is on the way while that
        // pointer is visited, so its members are not listed again below it. Null pointers have no
        // children either.
        if (!mpTarget.IsValid() || IsOnTheWay(mpTarget)) return FALSE;
        // The pointer's own step goes in front of the child's, so the finished path leads through
        // the pointer.
        adpeSteps.Push(dpe);
        const BOOL bStopped = Children(mpTarget, adpeSteps, ctDepth + 1, fVisit);
        adpeSteps.ssa_ctUsed--;
        return bStopped;
      }
      case DTT_ARRAY:
      case DTT_STATICARRAY:
      case DTT_STATICSTACKARRAY:
      case DTT_DYNAMICCONTAINER: return Entries(mp, adpeSteps, fVisit);
      case DTT_STRUCT: return Members(mp, adpeSteps, fVisit);
      case DTT_NONE:
      case DTT_SIMPLE:
      case DTT_VALUEFIELD:
      case DTT_REFERENCE:
      case DTT_FUNCTION:
      case DTT_VOID:
      case DTT_SCRIPTSTATE:
      case DTT_SCRIPTLATENT:
      case DTT_UNKNOWN: return FALSE;
    }
    return FALSE;
  }

private:
  BOOL IsOnTheWay(const CMetaPointer &mp) const {
    for (INDEX i = 0; i < cw_ampWay.Count(); i++) {
      // The address alone would not do: a class and its first member can start at the same address
      // and still be different values, so the type must match as well.
      if (cw_ampWay[i].mp_pvObject == mp.mp_pvObject && cw_ampWay[i].mp_pdtType == mp.mp_pdtType) return TRUE;
    }
    return FALSE;
  }

  BOOL Visit(const CMetaPointer &mpParent, const CDataPathElement &dpe, CStaticStackArray<CDataPathElement> &adpeSteps,
             const ChildVisitor &fVisit) {
    adpeSteps.Push(dpe);
    // The parent has to be on the way before the visitor runs, since the visitor may descend and
    // the cycle test then looks for it.
    cw_ampWay.Push(mpParent);
    const BOOL bStopped = fVisit(adpeSteps, ApplyElement(dpe, mpParent));
    cw_ampWay.ssa_ctUsed--;
    adpeSteps.ssa_ctUsed--;
    return bStopped;
  }

  BOOL Entries(const CMetaPointer &mp, CStaticStackArray<CDataPathElement> &adpeSteps, const ChildVisitor &fVisit) {
    const INDEX ct = EntryCount(mp.mp_pdtType, mp.mp_pvObject);
    for (INDEX i = 0; i < ct; i++) {
      CDataPathElement dpe;
      dpe.dpe_dtkKind = DataTypeKind(mp.mp_pdtType->dt_slKind);
      dpe.dpe_iElement = i;
      // Both names are the index text, so FindChild can look for an entry by a name such as "[2]".
      dpe.dpe_strEditorName = IndexName(i);
      dpe.dpe_strCodeName = dpe.dpe_strEditorName;
      if (Visit(mp, dpe, adpeSteps, fVisit)) return TRUE;
    }
    return FALSE;
  }

  BOOL Members(const CMetaPointer &mp, CStaticStackArray<CDataPathElement> &adpeSteps, const ChildVisitor &fVisit) {
    CDataType *pdt = mp.mp_pdtType;
    // Members of the most-derived class come first, then those of each base. The index starts at 0
    // again in each class, so the class name is stored with it.
    for (INDEX ctDepth = 0; pdt != nullptr && pdt->dt_slKind == DTT_STRUCT && ctDepth < 256; ctDepth++) {
      CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdt);
      for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
        const CDataType_StructMember &sm = pdts->dts_asmMembers[i];
        // Leaving out a member does not shift the others: if only members 0 and 2 have captions,
        // their steps still carry the indexes 0 and 2.
        if (!cw_bAllMembers && sm.GetCaption()[0] == 0) continue;
        CDataPathElement dpe;
        dpe.dpe_dtkKind = DTT_STRUCT;
        dpe.dpe_iElement = i;
        dpe.dpe_strClassName = pdts->GetName().GetText();
        dpe.dpe_strEditorName = sm.GetCaption();
        dpe.dpe_strCodeName = sm.GetName();
        dpe.dpe_ulFlags = sm.sm_ulFlags;
        if (Visit(mp, dpe, adpeSteps, fVisit)) return TRUE;
      }
      pdt = pdts->dts_dtrBase.Resolve();
    }
    return FALSE;
  }
};

// A child path: the parent's root and elements, then the steps.
CDataPath *NewChildPath(const CDataPath &dpParent, const CStaticStackArray<CDataPathElement> &adpeSteps) {
  CDataPath *pdp = new CDataPath(dpParent);
  for (INDEX i = 0; i < adpeSteps.Count(); i++) pdp->dp_adpeElements.Push(adpeSteps[i]);
  return pdp;
}

// The shared result lists.
CStaticStackArray<CMetaPointer> &ResolvedList(void) {
  // One list serves all callers; a reference to it shows other contents after the next ResolveAll,
  // on whichever path that is called.
  static CStaticStackArray<CMetaPointer> amp;
  return amp;
}
CStaticStackArray<ULONG> &FlagList(void) {
  static CStaticStackArray<ULONG> aul;
  return aul;
}
}  // namespace

// Resolving uses only the kind, the index and the class name. Two steps that lead to the same
// member are still unequal here if their display names or flags differ.
BOOL CDataPathElement::IsEqual(const CDataPathElement &dpe) const {
  return dpe_dtkKind == dpe.dpe_dtkKind && dpe_iElement == dpe.dpe_iElement &&
         SameText(dpe_strClassName, dpe.dpe_strClassName) && SameText(dpe_strEditorName, dpe.dpe_strEditorName) &&
         SameText(dpe_strCodeName, dpe.dpe_strCodeName) && dpe_ulFlags == dpe.dpe_ulFlags;
}

void CDataPath::InitWithRoot(CDataPathRoot *pdprRoot) {
  Clear();
  dp_pdprRoot = pdprRoot;
}

// Both paths then refer to the same root, which must outlive them; the elements are copied.
void CDataPath::CopyFrom(const CDataPath &dp) {
  if (this == &dp) return;
  dp_pdprRoot = dp.dp_pdprRoot;
  dp_adpeElements = dp.dp_adpeElements;
}

void CDataPath::Clear(void) {
  dp_pdprRoot = nullptr;
  dp_adpeElements.Clear();
}

// The caller owns the result. Whether the element fits the parent's type is not tested here but
// shows when the path is resolved.
CDataPath *CDataPath::MakeChild(const CDataPath &dpParent, const CDataPathElement &dpe) {
  CDataPath *pdp = new CDataPath(dpParent);
  pdp->dp_adpeElements.Push(dpe);
  return pdp;
}

INDEX CDataPath::GetObjectCount(void) const { return dp_pdprRoot != nullptr ? dp_pdprRoot->GetObjectCount() : 0; }

BOOL CDataPath::IsEqual(const CDataPath &dp) const {
  if (dp_pdprRoot != dp.dp_pdprRoot || dp_adpeElements.Count() != dp.dp_adpeElements.Count()) return FALSE;
  for (INDEX i = 0; i < dp_adpeElements.Count(); i++) {
    if (!dp_adpeElements[i].IsEqual(dp.dp_adpeElements[i])) return FALSE;
  }
  return TRUE;
}

BOOL CDataPath::IsParentOf(const CDataPath &dp) const {
  if (dp.dp_adpeElements.Count() != dp_adpeElements.Count() + 1) return FALSE;
  for (INDEX i = 0; i < dp_adpeElements.Count(); i++) {
    if (!dp_adpeElements[i].IsEqual(dp.dp_adpeElements[i])) return FALSE;
  }
  return TRUE;
}

CMetaPointer CDataPath::ResolveFrom(INDEX iObject, INDEX ctLeftOut) const {
  if (dp_pdprRoot == nullptr) return CMetaPointer();
  // With 3 elements and ctLeftOut 1, two steps are taken and the parent's value results. Leaving
  // out more steps than there are gives the empty pointer.
  const INDEX ctSteps = dp_adpeElements.Count() - ctLeftOut;
  if (ctSteps < 0) return CMetaPointer();
  CMetaPointer mp = dp_pdprRoot->GetObject(iObject);
  for (INDEX i = 0; i < ctSteps; i++) {
    // Stopping here keeps the type reached so far. Another ApplyElement on a null address would
    // return the empty pointer and lose it.
    if (mp.mp_pvObject == nullptr) break;
    mp = ApplyElement(dp_adpeElements[i], mp);
  }
  return mp;
}

const CStaticStackArray<CMetaPointer> &CDataPath::ResolveAll(void) const {
  CStaticStackArray<CMetaPointer> &amp = ResolvedList();
  amp.ssa_ctUsed = 0;
  amp.SetGrowStep(16);
  const INDEX ct = GetObjectCount();
  // Objects where the path fits nothing also add an entry, so entry i always belongs to object i.
  for (INDEX i = 0; i < ct; i++) amp.Push(ResolveFrom(i, 0));
  return amp;
}

// The list passed in must not be the shared one: each push would raise the count that the loop
// runs up to, and it would not end.
void CDataPath::ResolveAllInto(CStaticStackArray<CMetaPointer> &ampOut) const {
  const CStaticStackArray<CMetaPointer> &ampShared = ResolveAll();
  for (INDEX i = 0; i < ampShared.Count(); i++) ampOut.Push(ampShared[i]);
}

ULONG CDataPath::GetFlags(INDEX iObject) const {
  // Steps that the child walk makes for array entries and pointers carry no flags, so a path
  // ending in one gives 0 and not the flags of the member holding the array.
  if (dp_adpeElements.Count() > 0) return dp_adpeElements[dp_adpeElements.Count() - 1].dpe_ulFlags;
  return dp_pdprRoot != nullptr ? dp_pdprRoot->GetObjectFlags(iObject) : 0;
}

const CStaticStackArray<ULONG> &CDataPath::GetAllFlags(void) const {
  CStaticStackArray<ULONG> &aul = FlagList();
  aul.ssa_ctUsed = 0;
  aul.SetGrowStep(16);
  const INDEX ct = GetObjectCount();
  for (INDEX i = 0; i < ct; i++) aul.Push(GetFlags(i));
  return aul;
}

CResourceFile *CDataPath::GetResourceFile(INDEX iObject) const {
  if (dp_pdprRoot == nullptr) return nullptr;
  // Goes from the full path outwards, so the deepest resource with a file wins; a resource without
  // one is passed over. The loop stops before all steps are left out: the root's own object is not
  // tested, and the root answers for it.
  for (INDEX ctLeftOut = 0; ctLeftOut < dp_adpeElements.Count(); ctLeftOut++) {
    const CMetaPointer mp = ResolveFrom(iObject, ctLeftOut);
    // The derivation test must come before the cast below, because a cast from an untyped address
    // checks nothing.
    if (!mp.IsValid() || !CDataType::IsDerivedFrom(mp.mp_pdtType, mdGetType<CResource>())) continue;
    CResourceFile *prf = static_cast<CResource *>(mp.mp_pvObject)->GetOwnerFile();
    if (prf != nullptr) return prf;
  }
  return dp_pdprRoot->GetObjectFile(iObject);
}

INDEX CDataPath::GetChildCount(BOOL bAllMembers) const {
  CChildWalk cw(bAllMembers);
  CStaticStackArray<CDataPathElement> adpeSteps;
  INDEX ct = 0;
  cw.Children(ResolveFrom(0, 0), adpeSteps, 0,
              [&ct](const CStaticStackArray<CDataPathElement> &, const CMetaPointer &) {
                ct++;
                // FALSE keeps the walk going, so every child is counted.
                return FALSE;
              });
  return ct;
}

// New paths are added behind those already in the list, which takes ownership of them.
void CDataPath::GetChildren(CDataPathList &dplChildren, BOOL bAllMembers) const {
  CChildWalk cw(bAllMembers);
  CStaticStackArray<CDataPathElement> adpeSteps;
  cw.Children(ResolveFrom(0, 0), adpeSteps, 0,
              [&](const CStaticStackArray<CDataPathElement> &adpe, const CMetaPointer &) {
                dplChildren.dpl_cdpPaths.Add(NewChildPath(*this, adpe));
                return FALSE;
              });
}

// When nothing is found, dpOut keeps its contents.
BOOL CDataPath::FindChild(CDataPath &dpOut, const char *strCodeName) const {
  if (strCodeName == nullptr) return FALSE;
  CChildWalk cw(TRUE);
  CStaticStackArray<CDataPathElement> adpeSteps;
  // An object that several pointers share is searched once, from the
  // shallowest place it is met (the depth limit cuts deeper searches
  // shorter): the search finds nothing new under it a second time.
  std::map<std::pair<const void *, const CDataType *>, INDEX> mapSearched;
  // Declared before it is assigned because the function calls itself through this variable.
  std::function<BOOL(const CMetaPointer &, INDEX)> fSearch;
  fSearch = [&](const CMetaPointer &mp, INDEX ctDepth) -> BOOL {
    const auto itSearched = mapSearched.find({mp.mp_pvObject, mp.mp_pdtType});
    // An earlier search from the same or a smaller depth reached at least as far. If a value was
    // first met at depth 20 and now appears at depth 5, it is searched again, since 27 levels
    // remain instead of 12.
    if (itSearched != mapSearched.end() && itSearched->second <= ctDepth) return FALSE;
    mapSearched[{mp.mp_pvObject, mp.mp_pdtType}] = ctDepth;
    return cw.Children(mp, adpeSteps, ctDepth,
                       [&](const CStaticStackArray<CDataPathElement> &adpe, const CMetaPointer &mpChild) -> BOOL {
                         // Even if the descent is skipped as already done, the child's own name is
                         // still compared below. The depth passed on counts levels of children;
                         // pointers looked through in between do not add to it.
                         if (fSearch(mpChild, ctDepth + 1)) return TRUE;
                         if (strcmp(adpe[adpe.Count() - 1].dpe_strCodeName.Text(), strCodeName) != 0) return FALSE;
                         // The result is built apart from dpOut, so dpOut may be the very path
                         // being searched.
                         CDataPath dpFound(*this);
                         for (INDEX i = 0; i < adpe.Count(); i++) dpFound.dp_adpeElements.Push(adpe[i]);
                         dpOut.CopyFrom(dpFound);
                         return TRUE;
                       });
  };
  return fSearch(ResolveFrom(0, 0), 0);
}

void CDataPathList::Clear(void) {
  // The container holds bare pointers, so the paths must be deleted before the entries are
  // dropped.
  for (INDEX i = 0; i < dpl_cdpPaths.Count(); i++) delete dpl_cdpPaths[i];
  dpl_cdpPaths.Clear();
}

ULONG guiGetCommonFlags(const CStaticStackArray<ULONG> &aulFlags) {
  // Without this test an empty list would return the starting value, in which all flags are set.
  if (aulFlags.Count() == 0) return 0;
  // All bits set is neutral for the AND: entries 6 and 3 leave 2.
  ULONG ul = 0xFFFFFFFFu;
  for (INDEX i = 0; i < aulFlags.Count(); i++) ul &= aulFlags[i];
  return ul;
}
