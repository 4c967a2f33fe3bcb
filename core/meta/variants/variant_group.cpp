/*
 * Answers questions about groups of objects and builds changed groups, working on the array of
 * object pointers that CVariant::GetObjects yields. Queries turn the weak handle into a pointer
 * and search that array through IndexOf. The two editing functions change a local array and wrap
 * it with CVariant::FromObjects, so the result is a new variant.
 */
#include "core/meta/variants/variant_group.h"

#include "core/handles/handles.h"
#include "core/log/console.h"
#include "core/objects/object.h"

namespace {
// A member that no longer resolves is a null entry, and a null object finds
// the first of those.
INDEX IndexOf(const CStaticStackArray<CObject *> &apobj, const CObject *pobj) {
  for (INDEX i = 0; i < apobj.Count(); i++) {
    if (apobj[i] == pobj) return i;
  }
  return -1;
}
}  // namespace

INDEX macGetMembersCount(const CVariant &vntGroup) { return vntGroup.GetObjects().Count(); }

INDEX macGetMemberIndex(const CVariant &vntGroup, ULONG hobMember) {
  return IndexOf(vntGroup.GetObjects(), static_cast<CObject *>(hdlHandleToPointer(hobMember)));
}

BOOL macIsMember(const CVariant &vntGroup, ULONG hobMember) { return macGetMemberIndex(vntGroup, hobMember) >= 0; }

ULONG macGetMember(const CVariant &vntGroup, INDEX iMember) {
  const CStaticStackArray<CObject *> apobj = vntGroup.GetObjects();
  if (iMember < 0 || iMember >= apobj.Count()) {
    conWarning("GetMember() macro function called on variable with member index out of range (=%1)\n", apobj.Count());
    return 0;
  }
  return apobj[iMember] != nullptr ? hdlPointerToHandle(apobj[iMember]) : 0;
}

CVariant macAddToGroup(const CVariant &vntGroup, const CVariant &vntNewMembers) {
  CStaticStackArray<CObject *> apobj = vntGroup.GetObjects();
  const CStaticStackArray<CObject *> apobjNew = vntNewMembers.GetObjects();
  for (INDEX i = 0; i < apobjNew.Count(); i++) {
    // The search covers members added by earlier passes, so repeats among the new ones go in once:
    // {A} plus {B, B} gives {A, B}.
    if (IndexOf(apobj, apobjNew[i]) < 0) apobj.Push() = apobjNew[i];
  }
  return CVariant::FromObjects(apobj);
}

CVariant macRemoveFromGroup(const CVariant &vntGroup, const CVariant &vntMembersToRemove) {
  CStaticStackArray<CObject *> apobj = vntGroup.GetObjects();
  const CStaticStackArray<CObject *> apobjRemove = vntMembersToRemove.GetObjects();
  for (INDEX i = 0; i < apobjRemove.Count(); i++) {
    const INDEX iFound = IndexOf(apobj, apobjRemove[i]);
    if (iFound < 0) continue;
    // Order changes here: {A, B, C, D} without A becomes {D, B, C}. One entry goes for each one
    // listed.
    apobj[iFound] = apobj[apobj.Count() - 1];
    apobj.ssa_ctUsed--;
  }
  return CVariant::FromObjects(apobj);
}
