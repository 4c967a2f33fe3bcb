#pragma once
// Groups of objects as the macro language keeps them: a variant holding a
// handle (a group of one) or an array of handles. The members are the objects
// that CVariant::GetObjects yields, in order; a stale handle is a member too,
// a null entry, which a stale or null handle finds.
// Handles of objects travel as 32-bit weak handles.

#include "core/meta/variants/variant.h"

// The number of members.
INDEX macGetMembersCount(const CVariant &vntGroup);
// The position of the handle's object among the members; -1 when it is not
// one. A stale or null handle finds the first null entry.
INDEX macGetMemberIndex(const CVariant &vntGroup, ULONG hobMember);
BOOL macIsMember(const CVariant &vntGroup, ULONG hobMember);
// The handle of the member at the index; 0 for a stale member, and 0 with a
// warning naming the member count for an index outside the members.
ULONG macGetMember(const CVariant &vntGroup, INDEX iMember);
// A handle array of the group's members (none when the group is void)
// followed by each new member that is not there yet, in order (a null entry
// too, unless one is there).
CVariant macAddToGroup(const CVariant &vntGroup, const CVariant &vntNewMembers);
// A handle array of the group's members without the ones listed; the last
// member takes the place of each one removed.
CVariant macRemoveFromGroup(const CVariant &vntGroup, const CVariant &vntMembersToRemove);
