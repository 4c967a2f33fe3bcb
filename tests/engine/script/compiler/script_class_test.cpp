/*
 * Compiles small script classes from text and checks the types this registers (layout, flags,
 * function, state and component tables), the error texts, and the behaviour of the code when run.
 * A test hands source to Compile, where an empty list means success, then looks the class up
 * through Class and Member or runs Main through RunFunction, which gives the logged lines joined
 * by '|'. The module ct_scm is shared by the whole test, so one that compiles several sources has
 * to rebuild it in between.
 */
#include "engine/script/compiler/class_declarations.h"

#include "core/meta/types/create_by_type.h"
#include "engine/script/class_functions.h"
#include "tests/engine/script/compiler/module_test_support.h"
#include "tests/engine/script/slot_size.h"

namespace {
using ScriptClassDecl = ModuleTest;
using ScriptClassRun = ModuleTest;

// An unknown name and a type of another kind both give null, so the cast is reached for structs
// alone, and callers assert on the result before they read it.
CDataType_Struct *Class(const char *strName) {
  CDataType *pdt = mdFindDataTypeByName(strName);
  return pdt != nullptr && pdt->dt_slKind == DTT_STRUCT ? static_cast<CDataType_Struct *>(pdt) : nullptr;
}
// A null class gives null, like a name that isn't there. The result points into the class's own
// member array, so it is good only while the class and that array stay as they are.
const CDataType_StructMember *Member(CDataType_Struct *pdts, const char *strName) {
  for (INDEX i = 0; pdts != nullptr && i < pdts->dts_asmMembers.Count(); i++) {
    if (strcmp(pdts->dts_asmMembers[i].GetName(), strName) == 0) return &pdts->dts_asmMembers[i];
  }
  return nullptr;
}
}  // namespace

TEST_F(ScriptClassRun, MembersAndFunctionsRunOnTheMachine) {
  EXPECT_EQ(Compile("ver(1) class CScDoor {\n"
                    "  var SLONG d_a;\n"
                    "  var SLONG d_b;\n"
                    "  function SLONG Diff(SLONG x, SLONG y) { return d_a + x - y; }\n"
                    "};\n"
                    "function void Main() {\n"
                    "  var CScDoor door;\n"
                    "  door.d_a = 100;\n"
                    "  conLog(door.Diff(7, 2));\n"
                    "}\n"),
            std::vector<std::string>{});
  CDataType_Struct *pdts = Class("CScDoor");
  ASSERT_NE(pdts, nullptr);
  EXPECT_EQ(pdts->dt_slSize, 2 * P + 8);
  // 100 + 7 - 2 is 105; had the arguments arrived in the other order, the result would be 95.
  EXPECT_EQ(RunFunction("Main"), "105");
}

TEST_F(ScriptClassDecl, LayoutFlagsAndImplicitFunctions) {
  EXPECT_EQ(
      Compile(
          "ver(3) class CScBase {\n"
          "  _(\"Base class\" icon=\"door\") alias(CScOld)\n"
          "  var SLONG b_a;\n"
          "  var SLONG b_b;\n"
          "};\n"
          "ver(1) class CScDerived : CScBase {\n"
          "  group(\"Looks\");\n"
          "  var _(7) owned UBYTE d_ub; _(\"Small\" min=\"0\" max) flags(SMF_EDIT|SMF_DONTSAVE) context(CTX_ANGLE)\n"
          "  var SLONG d_sl; alias(dsl)\n"
          "  function void Open() { }\n"
          "};\n"),
      std::vector<std::string>{});
  CDataType_Struct *pdtsBase = Class("CScBase");
  CDataType_Struct *pdts = Class("CScDerived");
  ASSERT_NE(pdtsBase, nullptr);
  ASSERT_NE(pdts, nullptr);
  // The adapter data: two machine slots, then the members without padding.
  EXPECT_EQ(pdtsBase->dt_slSize, 2 * P + 8);
  EXPECT_EQ(Member(pdtsBase, "ena_ulDataType")->sm_slOffset, 0);
  EXPECT_EQ(Member(pdtsBase, "ena_iCurrentState")->sm_slOffset, P);
  EXPECT_STREQ(Member(pdtsBase, "ena_ulDataType")->sm_idID.GetText(), "16777216");
  EXPECT_EQ(Member(pdtsBase, "ena_ulDataType")->sm_ulFlags, ULONG(SMF_TEMPORARY));
  EXPECT_EQ(Member(pdtsBase, "ena_iCurrentState")->sm_ulFlags, ULONG(SMF_NETUPDATE));
  EXPECT_EQ(Member(pdtsBase, "b_a")->sm_slOffset, 2 * P);
  EXPECT_EQ(Member(pdtsBase, "b_b")->sm_slOffset, 2 * P + 4);
  EXPECT_EQ(pdtsBase->dt_slVersion, 3);
  EXPECT_STREQ(pdtsBase->dts_idCaption.GetText(), "Base class");
  EXPECT_STREQ(pdtsBase->dts_idFormerName.GetText(), "CScOld");
  EXPECT_STREQ(pdtsBase->GetHint("icon").Text(), "door");
  EXPECT_EQ(pdtsBase->dt_ulFlags & DTF_SCRIPTDEFINED, ULONG(DTF_SCRIPTDEFINED));
  EXPECT_EQ(pdtsBase->dts_ulFunctionFlags, 0x30000Bu);
  // Derived from a class of 2P + 8 bytes: the SLONG right after the UBYTE.
  EXPECT_EQ(pdts->dt_slSize, 2 * P + 8 + 5);
  const CDataType_StructMember *psmUB = Member(pdts, "d_ub");
  const CDataType_StructMember *psmSL = Member(pdts, "d_sl");
  ASSERT_NE(psmUB, nullptr);
  ASSERT_NE(psmSL, nullptr);
  // The UBYTE fills the byte at 2 * P + 8 and the SLONG starts on the very next one; aligned to 4
  // it would start at 2 * P + 12.
  EXPECT_EQ(psmUB->sm_slOffset, 2 * P + 8);
  EXPECT_EQ(psmSL->sm_slOffset, 2 * P + 9);
  // A number in _() and a name in alias() end in the same ID field, as d_sl shows below; a member
  // that gives both is an error in DeclarationErrors.
  EXPECT_STREQ(psmUB->sm_idID.GetText(), "7");
  EXPECT_EQ(psmUB->sm_ulFlags, ULONG(SMF_OWNED | 0x500));
  EXPECT_STREQ(psmUB->sm_idCaption.GetText(), "Small");
  EXPECT_STREQ(psmUB->sm_idFourth.GetText(), "Looks");
  EXPECT_EQ(psmUB->sm_ubSecond, 1);
  // A hint without a value still counts: max has no '=' and is kept with an empty value.
  ASSERT_EQ(psmUB->sm_ahntHints.Count(), 2);
  EXPECT_STREQ(psmUB->sm_ahntHints[0].hnt_strKey.Text(), "min");
  EXPECT_STREQ(psmUB->sm_ahntHints[0].hnt_strValue.Text(), "0");
  EXPECT_STREQ(psmUB->sm_ahntHints[1].hnt_strValue.Text(), "");
  EXPECT_STREQ(psmSL->sm_idID.GetText(), "dsl");
  // Implicit constructor and destructor: in the function list and in the
  // inherited slots of the virtual table.
  ASSERT_EQ(pdts->dts_adtrMemberFunctions.Count(), 3);
  EXPECT_STREQ(pdts->dts_adtrMemberFunctions[1].GetName().GetText(), "Constructor");
  EXPECT_STREQ(pdts->dts_adtrMemberFunctions[2].GetName().GetText(), "Destructor");
  ASSERT_EQ(pdtsBase->dts_apmgFunctionTable.Count(), 2);
  ASSERT_EQ(pdts->dts_apmgFunctionTable.Count(), 3);
  // The derived class puts its own constructor and destructor into slots 0 and 1, where the base
  // has its pair, and adds Open as slot 2. Inherited slots must keep their numbers for a call by
  // slot to work on base and derived objects alike.
  EXPECT_EQ(pdts->dts_apmgFunctionTable[0], mdFindMetaGlobal("CScDerived::Constructor"));
  EXPECT_EQ(pdts->dts_apmgFunctionTable[1], mdFindMetaGlobal("CScDerived::Destructor"));
  EXPECT_EQ(pdts->dts_apmgFunctionTable[2], mdFindMetaGlobal("CScDerived::Open"));
  // The index is the slot in the function table, 2, not the place in the member function list,
  // where Open is 0.
  EXPECT_EQ(scrFindFunctionIndex("Open", pdts), 2);
}

TEST_F(ScriptClassDecl, DeclarationErrors) {
  // The texts are compared whole, spacing and spelling included, so rewording a compiler message
  // means changing its row here. The row with SLONG A under a base with SLONG a shows that the
  // clash with inherited members ignores case.
  const struct {
    const char *strSource;
    const char *strError;
  } aCases[] = {
      {"ver(1) class CScA { constructor { } constructor { } };", "Class contains more then one constructor."},
      {"ver(1) class CScA { destructor { } destructor { } };", "Class contains more then one destructor."},
      {"ver(1) class CScA : CScA { };", "Class can't be derived from itself."},
      {"ver(1) class CScA { var _(3) SLONG a; alias(b) };",
       "a struct member a has both a meta ID and an alias specified."},
      {"ver(1) class CScA { var SLONG a; flags(SMF_EDIT|SMF_NOPE) };", "invalid meta flag in 'flags()'."},
      {"ver(1) class CScA { var SLONG a; context(CTX_NOPE) };",
       "ERROR: invalid meta context (CTX_NOPE) in 'context()'."},
      {"ver(1) class CScA { var SLONG a; var SLONG a; };", "two member variables of class CScA share the same name: a"},
      {"ver(1) class CScA { var SLONG a; };\nver(1) class CScB : CScA { var SLONG A; };",
       "member variable A of class CScB share the same name with a member of it's base class CScA."},
      {"ver(1) class CScA { function void f() { } function void f() { } };", "redefinition of function CScA::f."},
      {"ver(1) class CScA { state Idle { } state Idle { } };", "two states of class CScA share the same name: Idle"},
      {"ver(1) class CScA { function void Idle() { } state Idle { } };",
       "member function Idle of class CScA shares the same name with the state: Idle"},
      {"ver(1) class CScA { function SLONG f(SLONG a, FLOAT b) { return 0; } };\n"
       "ver(1) class CScB : CScA { function SLONG f(SLONG a) { return 0; } };",
       "function override for function CScB::f differs in number of arguments."},
      {"ver(1) class CScA { function SLONG f(SLONG a, FLOAT b) { return 0; } };\n"
       "ver(1) class CScB : CScA { function FLOAT f(SLONG a, FLOAT b) { return 0; } };",
       "function override for function CScB::f differs in return type."},
      {"ver(1) class CScA { function SLONG f(SLONG a, FLOAT b) { return 0; } };\n"
       "ver(1) class CScB : CScA { function SLONG f(FLOAT a, FLOAT b) { return 0; } };",
       "function override for function CScB::f differs in argument type for argument 1."},
      {"ver(1) class CScA { var CScGone g; };", "unable to resolve data type : CScGone."},
      {"ver(1) class CScA { };\nver(1) class CScA { };", "redeclaration of type CScA."},
      {"ver(1) class CScA { components { CScNoType c = \"a.x\"; } };", "unknown component type: CScNoType."},
      {"ver(1) class CScA { components { CString c = \"a.x\"; } };", "component type is not a resource: CString."},
      {"ver(1) class CScA { components { CResource c_a = \"a.x\"; CResource c_b = \"b.x\"; } };\n"
       "ver(1) class CScB : CScA { components { CResource c_b = \"b2.x\"; } };",
       "some components from class CScA are not overriden in the derived class CScB. Component names are:  c_a."},
      {"ver(1) class CScA { components { CResource c_a = \"a.x\"; } };\n"
       "ver(1) class CScB : CScA { components { CText c_a = \"b2.x\"; } };",
       "component override doesn't match the type of the base class component for component c_a in class CScB."},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strSource);
    const std::vector<std::string> astr = Compile(c.strSource);
    // An empty list would mean the source compiled, and astr[0] below would read past its end.
    ASSERT_FALSE(astr.empty());
    EXPECT_EQ(astr[0], c.strError);
    EXPECT_FALSE(ct_scm.scm_bCompiled);
    // The next case starts from a new module.
    ct_scm.~CScriptModule();
    ::new (&ct_scm) CScriptModule();
    // Every row declares CScA again, so anything left from the previous row could surface as a
    // different error than the one expected.
    vmGetScriptVM()->ResetConsoleModule();
  }
}

TEST_F(ScriptClassRun, ConstructionDestructionAndStateFunctions) {
  // The inner braces end lamp's life before conLog(0), which puts the destructors' 8 and 9 ahead
  // of the final 0. Writing 0 to ena_iCurrentState selects Lit, so the second Knock logs 5 + 100;
  // the first logs plain 5, so a new object does not start in state 0.
  ASSERT_EQ(Compile("ver(1) class CScLamp {\n"
                    "  var SLONG l_n;\n"
                    "  constructor { l_n = 5; conLog(1); }\n"
                    "  destructor { conLog(9); }\n"
                    "  function void Knock() { conLog(l_n); }\n"
                    "  state Lit {\n"
                    "    function void Knock() { conLog(l_n + 100); }\n"
                    "    { }\n"
                    "  }\n"
                    "};\n"
                    "ver(1) class CScBigLamp : CScLamp {\n"
                    "  constructor { conLog(2); }\n"
                    "  destructor { conLog(8); }\n"
                    "};\n"
                    "function void Main() {\n"
                    "  { var CScBigLamp lamp; lamp.Knock(); lamp.ena_iCurrentState = 0; lamp.Knock(); }\n"
                    "  conLog(0);\n"
                    "}\n"),
            std::vector<std::string>{});
  // Base constructor before the derived one, destructors the other way; the
  // state's function answers while the object is in that state.
  EXPECT_EQ(RunFunction("Main"), "1|2|5|105|8|9|0");
  // Objects made through the class's type run the same functions.
  CDataType *pdt = mdFindDataTypeByName("CScBigLamp");
  ASSERT_NE(pdt, nullptr);
  // The log still holds the output of the run above, so a marker line tells where the object's own
  // lines begin. The counter is static to give each repeat of the test in one process a different
  // marker.
  static INDEX _iRun = 0;
  const std::string strMarker = "--- objects " + std::to_string(++_iRun) + " ---";
  conLog("%1\n", strMarker.c_str());
  const CMetaPointer mp = mdNewObject(CDataTypeRef(pdt));
  ASSERT_NE(mp.mp_pvObject, nullptr);
  SLONG slN = 0;
  memcpy(&slN, static_cast<UBYTE *>(mp.mp_pvObject) + 2 * P, 4);
  EXPECT_EQ(slN, 5);
  // The first slot of an object, the ena_ulDataType member at offset 0, holds the pointer to its
  // type. It has to name the derived class even though the base constructor ran too.
  CDataType *pdtStored = nullptr;
  memcpy(&pdtStored, mp.mp_pvObject, sizeof(pdtStored));
  EXPECT_EQ(pdtStored, pdt);
  mdDeleteObject(pdt, mp.mp_pvObject);
  // The log is read after the delete, so that the destructors' lines are in it.
  std::vector<std::string> astr = LoggedLines();
  while (!astr.empty() && astr.front() != strMarker) astr.erase(astr.begin());
  // If the marker was never logged, the loop above has emptied the list, and erasing its first
  // element would be undefined.
  ASSERT_FALSE(astr.empty());
  astr.erase(astr.begin());
  for (std::string &str : astr) str.erase(std::remove(str.begin(), str.end(), ' '), str.end());
  EXPECT_EQ(astr, (std::vector<std::string>{"1", "2", "8", "9"}));
}

TEST_F(ScriptClassDecl, StateVariablesAndComponentsBelongToTheClass) {
  ASSERT_EQ(Compile("ver(1) class Door {\n"
                    "  components { CResource d_file = \"door.x\"; }\n"
                    "  state Idle { { var SLONG x = 1; var Door *p; x = 2; } }\n"
                    "};\n"
                    "ver(1) class BigDoor : Door {\n"
                    "  components { CResource d_file = \"big.x\"; CResource d_more = \"more.x\"; }\n"
                    "};\n"),
            std::vector<std::string>{});
  CDataType_Struct *pdts = Class("Door");
  ASSERT_NE(pdts, nullptr);
  // A variable declared in a state becomes a member of the class, named class__state__variable, so
  // its value is stored in the object and not in a stack frame.
  const CDataType_StructMember *psmX = Member(pdts, "Door__Idle__x");
  ASSERT_NE(psmX, nullptr);
  EXPECT_EQ(psmX->sm_slOffset, 2 * P);
  EXPECT_EQ(psmX->sm_ulFlags, 0u);
  const CDataType_StructMember *psmP = Member(pdts, "Door__Idle__p");
  ASSERT_NE(psmP, nullptr);
  EXPECT_EQ(psmP->sm_ulFlags, ULONG(SMF_TEMPORARY));
  // A pointer starts on a machine slot, and the class ends on one.
  EXPECT_EQ(psmP->sm_slOffset, 3 * P);
  // With P at 8, x takes bytes 16 to 19, p moves up from 20 to 24, and the class ends at 32.
  EXPECT_EQ(pdts->dt_slSize, 4 * P);
  // An override keeps its base's position; a new component follows.
  CDataType_Struct *pdtsBig = Class("BigDoor");
  ASSERT_NE(pdtsBig, nullptr);
  // Two and not three: BigDoor's d_file takes over the entry inherited from Door, with its new
  // file, in the same position.
  ASSERT_EQ(pdtsBig->dts_acmpComponents.Count(), 2);
  EXPECT_STREQ(pdtsBig->dts_acmpComponents[0].cmp_strName.Text(), "d_file");
  EXPECT_STREQ(pdtsBig->dts_acmpComponents[0].cmp_strFile.Text(), "big.x");
  EXPECT_STREQ(pdtsBig->dts_acmpComponents[1].cmp_strName.Text(), "d_more");
  EXPECT_EQ(pdtsBig->dts_acmpComponents[1].cmp_dtrType.Resolve(), mdFindDataTypeByName("CResource"));
  // The state's record and its table entry.
  ASSERT_EQ(pdts->dts_apmgStateTable.Count(), 1);
  EXPECT_EQ(pdts->dts_apmgStateTable[0], mdFindMetaGlobal("Door::Idle"));
}
