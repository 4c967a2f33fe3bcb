// The macro meta-functions as macros call them: by name, through the generic
// call, with the program's real start-up filling the engine's side.

#include <cmath>
#include <string>
#include <vector>

#include "core/hooks.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/script/generic_call.h"
#include "core/handles/handles.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_linking.h"
#include "engine/core/engine_startup.h"
#include "engine/macro/macro_domain.h"
#include "engine/world/entity.h"
#include "tests/engine/macro/macro_test_support.h"

namespace {
// An entity standing where the test puts it.
class CMacroTestEntity : public CEntity {
public:
  MD_DECLARE_TYPE()
  QuatVect mte_qv{MTH_IDENTITYQUAT, {0.0f, 0.0f, 0.0f}};
  // The position is whatever the test last wrote to mte_qv, so moving an entity takes no more than
  // an assignment.
  QuatVect GetPlacement(void) override { return mte_qv; }
};

// CheckMetaFunctions takes no arguments and returns nothing, so its findings travel through this
// list to the test, which clears it before the run and compares it afterwards.
std::vector<std::string> _astrResults;

CVariant HandleVariant(CObject *pob) { return CVariant::FromHandle(CMetaHandle(pob, pob->mdGetDataType())); }

// The arguments enter the list in the order of the braces. A nested Call runs first and its result
// becomes one argument, which is how the groups below are built up.
CVariant Call(const char *strFunction, std::vector<CVariant> avnt) {
  CVariantList vl;
  for (const CVariant &vnt : avnt) vl.Add(vnt);
  return vmGenericFunctionCall(nullptr, nullptr, strFunction, &vl, TRUE);
}

// Index is tried first, then float; whatever is left is read as a vector. The fixed number of
// decimals makes the results comparable as plain strings: 5 metres of float reads "5.00", a vector
// "(0.0 90.0 0.0)".
std::string Text(const CVariant &vnt) {
  if (vnt.IsIndex()) return std::to_string(vnt.GetIndex());
  if (vnt.IsFloat()) return strPrintF("%1", strFmt(DOUBLE(vnt.GetFloat()), ".2")).Text();
  const Vector3f v = vnt.GetVector();
  return std::string(
      strPrintF("(%1 %2 %3)", strFmt(DOUBLE(v.x), ".1"), strFmt(DOUBLE(v.y), ".1"), strFmt(DOUBLE(v.z), ".1")).Text());
}

// Runs inside the started application.
void CheckMetaFunctions(void) {
  // CMacroTestEntity is declared in this module's block at the end of the file, and has to be
  // registered before mdGetType is asked for it below.
  mdProcessModuleDeclarations("MacroMetaTest");
  mdUpdateDataTypes();
  // The "MacroProgram" service runs: the core's hooks reach the engine.
  _astrResults.push_back(stb_pfGetEventSender != nullptr && stb_pfGetDistance != nullptr &&
                                 stb_pfGetRelDistance3D != nullptr && stb_pfGetViewAngle != nullptr
                             ? "hooks filled"
                             : "hooks empty");
  CMacroTestEntity *apen[3];
  for (CMacroTestEntity *&pen : apen) pen = new (mdGetType<CMacroTestEntity>()) CMacroTestEntity;
  apen[1]->mte_qv.v = {0.0f, 0.0f, -5.0f};  // straight ahead of an entity looking along -z
  apen[2]->mte_qv.v = {0.0f, 3.0f, 0.0f};   // right above
  const CVariant vntA = HandleVariant(apen[0]);
  const CVariant vntB = HandleVariant(apen[1]);
  const CVariant vntAB = Call("macAddToGroup", {vntA, vntB});
  auto Add = [&](const std::string &str) { _astrResults.push_back(str); };
  // Adding a group to itself finds both members already there, so the count stays 2.
  Add("self " + Text(Call("macGetMembersCount", {Call("macAddToGroup", {vntAB, vntAB})})));
  Add("single " + Text(Call("macGetMembersCount", {Call("macAddToGroup", {vntAB, HandleVariant(apen[2])})})));
  const CVariant vntTwice = Call("macAddToGroup", {Call("macAddToGroup", {vntA, CVariant()}), vntB});
  // Built directly from objects, because macAddToGroup drops duplicates and could not make a group
  // that holds A twice.
  CStaticStackArray<CObject *> apobTwice;
  apobTwice.Push(apen[0]);
  apobTwice.Push(apen[1]);
  apobTwice.Push(apen[0]);
  // One removal takes out one entry, not each match: A, B, A shrinks to two members, and A is
  // still found, at index 0.
  const CVariant vntRemoved = Call("macRemoveFromGroup", {CVariant::FromObjects(apobTwice), vntA});
  Add("removed " + Text(Call("macGetMembersCount", {vntRemoved})) + " " +
      Text(Call("macGetMemberIndex", {vntRemoved, vntA})));
  (void)vntTwice;
  // (Its warning, which names the count, is the core's: tested there.)
  Add("at count " + std::to_string(Call("macGetMember", {vntAB, CVariant::FromIndex(2)}).GetHandle().mh_ulHandle));
  // From the origin to (0, 0, -5) is 5.
  Add("distance " + Text(Call("macGetDistance", {vntA, vntB})));
  Add("view ahead " + Text(Call("macGetViewAngle", {vntA, vntB})));
  // The target stands 3 units straight up, which gives 90 degrees in the second component and
  // nothing in the others.
  Add("view above " + Text(Call("macGetViewAngle", {vntA, HandleVariant(apen[2])})));
  Add("relative self " + Text(Call("macGetRelDistance3D", {vntB, vntB})));
  // Delivering the event makes apen[2] the sender that macGetEventSender answers next; the event's
  // name plays no part in the check.
  macDeliverEvent(apen[2], IDENT::FromText("Any"));
  Add(std::string("sender ") +
      (Call("macGetEventSender", {}).GetHandle().mh_ulHandle == hdlPointerToHandle(apen[2]) ? "last" : "other"));
  // A freed member still counts, and reads as the null handle.
  memDeleteObject(apen[1]);
  // The group was made while B lived. It still counts 2, index 1 now gives handle 0, and the
  // distance to the missing object reads -1.
  Add("freed " + Text(Call("macGetMembersCount", {vntAB})) + " " +
      std::to_string(Call("macGetMember", {vntAB, CVariant::FromIndex(1)}).GetHandle().mh_ulHandle) + " " +
      Text(Call("macGetDistance", {vntA, vntB})));
  // apen[1] is already gone, so just the other two are left to free.
  memDeleteObject(apen[0]);
  memDeleteObject(apen[2]);
}
}  // namespace

// clang-format off
MD_DECLARATIONS(MacroMetaTest) {
  MD_CLASS(CMacroTestEntity, CEntity, 1)
  MD_END_CLASS()
}  // clang-format on

TEST(MacroMetaFunctions, GroupsAndGeometryByName) {
  _astrResults.clear();
  // The callback runs between the application's start and stop, so the hooks are filled while it
  // works and empty once this call returns.
  EXPECT_EQ(engRunApplication(&CheckMetaFunctions, "", 0, "notimer nozips"), 0);
  EXPECT_EQ(_astrResults, (std::vector<std::string>{
                              "hooks filled",
                              "self 2",
                              "single 3",
                              "removed 2 0",
                              "at count 0",
                              "distance 5.00",
                              "view ahead (0.0 0.0 0.0)",
                              "view above (0.0 90.0 0.0)",
                              "relative self (0.0 0.0 0.0)",
                              "sender last",
                              "freed 2 0 -1.00",
                          }));
  // The service stopped with the program and emptied them again.
  EXPECT_EQ(stb_pfGetDistance, nullptr);
}
