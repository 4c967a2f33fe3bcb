// Binding stubs of the macro language's group functions: a group is a
// variant holding a handle or a handle array. The stubs pass copies of the
// variants they are given on to the group functions.

#include "core/meta/script/binding_stub_declare.h"
#include "core/meta/script/binding_stub_frame.h"
#include "core/meta/variants/variant_group.h"

namespace {

INDEX GetMembersCount(CVariant vntGroup) { return macGetMembersCount(vntGroup); }
BOOL IsMember(CVariant vntGroup, ULONG hobMember) { return macIsMember(vntGroup, hobMember); }
INDEX GetMemberIndex(CVariant vntGroup, ULONG hobMember) { return macGetMemberIndex(vntGroup, hobMember); }
ULONG GetMember(CVariant vntGroup, INDEX iMember) { return macGetMember(vntGroup, iMember); }
CVariant AddToGroup(CVariant vntGroup, CVariant vntNewMembers) { return macAddToGroup(vntGroup, vntNewMembers); }
CVariant RemoveFromGroup(CVariant vntGroup, CVariant vntMembersToRemove) {
  return macRemoveFromGroup(vntGroup, vntMembersToRemove);
}

}  // namespace

// clang-format off
MD_DECLARATIONS(Core) {
  MD_FUNCTION(INDEX, macGetMembersCount, stbStub<&GetMembersCount>, 0) MD_ARG(CVariant, vntGroup) MD_END_FUNCTION()
  MD_FUNCTION(BOOL, macIsMember, stbStub<&IsMember>, 0)
    MD_ARG(CVariant, vntGroup) STB_HANDLE_ARG("Handle<CObject>", hobMember)
  MD_END_FUNCTION()
  MD_FUNCTION(INDEX, macGetMemberIndex, stbStub<&GetMemberIndex>, 0)
    MD_ARG(CVariant, vntGroup) STB_HANDLE_ARG("Handle<CObject>", hobMember)
  MD_END_FUNCTION()
  STB_HANDLE_FUNCTION("Handle<CObject>", macGetMember, stbStub<&GetMember>, 0)
    MD_ARG(CVariant, vntGroup) MD_ARG(INDEX, iMember)
  MD_END_FUNCTION()
  MD_FUNCTION(CVariant, macAddToGroup, stbStub<&AddToGroup>, 0)
    MD_ARG(CVariant, vntGroup) MD_ARG(CVariant, vntNewMembers)
  MD_END_FUNCTION()
  MD_FUNCTION(CVariant, macRemoveFromGroup, stbStub<&RemoveFromGroup>, 0)
    MD_ARG(CVariant, vntGroup) MD_ARG(CVariant, vntMembersToRemove)
  MD_END_FUNCTION()
}
// clang-format on
