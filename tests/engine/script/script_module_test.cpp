/*
 * Exercises a script module's side tables and the hooks around its bytecode, from source lines and
 * compiled files to checkpoints, stack dumps and the optional script interface. Tests write
 * instructions through smt_w into smt_scm, run them, then read the frame's locals, the machine's
 * registers and the console lines logged since the test began. Several calls take their input from
 * _vm_pscmCurrent and the registers, so a test sets these first. Entries put into the
 * compiled-file and checkpoint lists are removed again before their test ends.
 */
#include "engine/script/script_module.h"

#include <cstdarg>

#include "core/memory/memory.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/modules/dynamic_module_symbols.h"
#include "core/time/tick_handlers.h"
#include "engine/script/bytecode.h"
#include "engine/script/checkpoint.h"
#include "engine/script/compiled_files.h"
#include "engine/script/script_language.h"
#include "engine/script/script_objects.h"
#include "engine/script/script_stack_dump.h"
#include "tests/engine/script/script_test_support.h"
#include "tests/support/fresh_process.h"
#include "tests/support/temp_tree.h"

namespace {

using ScriptModuleTables = ScriptMachineTest;
using ScriptModuleCheckpoint = ScriptMachineTest;
using ScriptModuleStackDump = ScriptMachineTest;

// A checkpoint over the instruction at the position, in the list while it
// lives.
class CSetCheckpoint {
public:
  CCheckpoint sc_cp;
  // The list keeps the address of sc_cp, so this object must stay where it was built while it is
  // listed. The opcode is saved before it is overwritten, because cp_slReplacedOpcode is then the
  // one record of the instruction that OP_CHECKPOINT hides. The operands behind it stay untouched.
  CSetCheckpoint(CScriptModule &scm, SLONG slPos) {
    sc_cp.cp_slCodePos = slPos;
    sc_cp.cp_pscmModule = &scm;
    sc_cp.cp_slReplacedOpcode = vmLoad<UWORD>(scm.GetCode() + slPos);
    vmStore(scm.GetCode() + slPos, UWORD(OP_CHECKPOINT));
    scrGetCheckpoints().Add(&sc_cp);
  }
  // This takes the entry off the list but leaves OP_CHECKPOINT in the code, so the position must
  // not run again afterwards: reached without an entry, it halts the machine.
  ~CSetCheckpoint(void) { scrGetCheckpoints().Remove(&sc_cp); }
};
}  // namespace

TEST_F(ScriptModuleTables, SourceFilesLinesAndCompiledFiles) {
  smt_scm.AddSourceFile("Scripts/Door.ssc");
  smt_scm.AddSourceFile("scripts/DOOR.ssc");
  smt_scm.AddSourceFile("Scripts/Lift.ssc");
  EXPECT_EQ(smt_scm.scm_astrSourceFiles.Count(), 2);

  smt_scm.scm_alrLines.Push() = {1, 10, 100};
  smt_scm.scm_alrLines.Push() = {0, 20, 200};
  smt_scm.scm_alrLines.Push() = {0, 21, 200};  // the earlier record wins a tie
  _vm_pscmCurrent = &smt_scm;
  CString strFile;
  SLONG slLine = 0;
  EXPECT_FALSE(CScriptModule::FindSourceLine(99, strFile, slLine));
  ASSERT_TRUE(CScriptModule::FindSourceLine(150, strFile, slLine));
  EXPECT_STREQ(strFile.Text(), "Scripts/Lift.ssc");
  EXPECT_EQ(slLine, 10);
  ASSERT_TRUE(CScriptModule::FindSourceLine(250, strFile, slLine));
  EXPECT_EQ(slLine, 20);

  CScriptModule scmOther;
  const INDEX ctBefore = scrGetCompiledFileCount();
  // The second registration differs from the first in case alone and does not replace it, so Door
  // still gives smt_scm and index 1. It is not kept in reserve either: once smt_scm's entries go,
  // Door is not found at all.
  scrRegisterCompiledFile("Scripts/Door.ssc", &smt_scm, 1);
  scrRegisterCompiledFile("SCRIPTS/door.ssc", &scmOther, 2);
  scrRegisterCompiledFile("Scripts/Other.ssc", &scmOther, 3);
  scrRegisterCompiledFile("Scripts/Lift.ssc", &smt_scm, 4);
  EXPECT_EQ(scrFindCompiledFile("scripts/door.ssc")->cfi_pscmModule, &smt_scm);
  EXPECT_EQ(scrFindCompiledFile("scripts/door.ssc")->cfi_iIndex, 1);
  scrRemoveCompiledFiles(&smt_scm);
  EXPECT_EQ(scrFindCompiledFile("Scripts/Door.ssc"), nullptr);
  EXPECT_EQ(scrFindCompiledFile("Scripts/Other.ssc")->cfi_iIndex, 3);
  scrRemoveCompiledFiles(&scmOther);
  EXPECT_EQ(scrGetCompiledFileCount(), ctBefore);
}

TEST_F(ScriptModuleTables, AClassWithoutConstructorTakesItsDefaultConstruction) {
  CDataType_Struct *pdt = new (mdGetType<CDataType_Struct>())
      CDataType_Struct("CSmtPlain", 1, mdNewFunctions(), DTF_SCRIPTED, 8, CDataTypeRef());
  // Static for the plain functions below; counted from zero in every run.
  static INDEX ctConstructed;
  static INDEX ctDestructed;
  ctConstructed = 0;
  ctDestructed = 0;
  pdt->dt_pdtfFunctions->Set<MDS_CONSTRUCT>([](CDataType *, void *pv) {
    ctConstructed++;
    *static_cast<SQUAD *>(pv) = 77;
  });
  pdt->dt_pdtfFunctions->Set<MDS_DESTRUCT>([](CDataType *, void *) { ctDestructed++; });
  // A count of -1 asks for a single object, 3 for an array. The construct handler runs once per
  // element, 1 + 3 = 4 times, and element [2] shows that the last one was reached. Deletion takes
  // the same counts.
  const CMetaPointer mpOne = scrNewScriptObject(pdt, -1);
  EXPECT_EQ(*static_cast<SQUAD *>(mpOne.mp_pvObject), 77);
  const CMetaPointer mpThree = scrNewScriptObject(pdt, 3);
  EXPECT_EQ(ctConstructed, 4);
  EXPECT_EQ(static_cast<SQUAD *>(mpThree.mp_pvObject)[2], 77);
  scrDeleteScriptObject(pdt, mpOne.mp_pvObject, -1);
  scrDeleteScriptObject(pdt, mpThree.mp_pvObject, 3);
  EXPECT_EQ(ctDestructed, 4);
  // The table is the test's own: no other type shares it.
  CDataTypeFunctions *pdtf = pdt->dt_pdtfFunctions;
  memDeleteObject(pdt);
  memAccountFree(pdtf, mdGetType<CDataTypeFunctions>());
  memFree(pdtf);
}

TEST_F(ScriptModuleTables, TheDependencyListNamesEveryComponentFile) {
  // The components cover three forms of a file name: spaces around a name are trimmed, a name of
  // spaces alone adds no line, and a plain name is written as it stands. The struct without
  // components adds nothing.
  CDataType_Struct *pdtClass =
      new (mdGetType<CDataType_Struct>()) CDataType_Struct("CSmtDoor", 1, nullptr, DTF_SCRIPTED, 8, CDataTypeRef());
  pdtClass->dts_acmpComponents.New(3);
  pdtClass->dts_acmpComponents[0].cmp_strFile = "  Models/Door.mdl ";
  pdtClass->dts_acmpComponents[1].cmp_strFile = " ";
  pdtClass->dts_acmpComponents[2].cmp_strFile = "Sounds/Creak.wav";
  CDataType_Struct *pdtPlain = new (mdGetType<CDataType_Struct>())
      CDataType_Struct("CSmtPlainStruct", 1, nullptr, DTF_SCRIPTED, 8, CDataTypeRef());
  smt_scm.AddUsedDataType(pdtPlain);
  smt_scm.AddUsedDataType(pdtClass);
  CTempTree tt;
  tt.WriteFile("Door_dep.lst", "old");
  smt_scm.WriteDependencyList(CString(("$" + tt.Path("Door_dep.lst")).c_str()));
  EXPECT_EQ(tt.ReadFile("Door_dep.lst"), "Models/Door.mdl\r\nSounds/Creak.wav\r\n");
  // A list that cannot be written is reported; the module goes on.
  tt.MakeFolder("Taken_dep.lst/inside");
  smt_scm.WriteDependencyList(CString(("$" + tt.Path("Taken_dep.lst")).c_str()));
  EXPECT_EQ(NewLinesWith("Taken_dep.lst"), 1u);
  EXPECT_TRUE(tt.Exists("Taken_dep.lst/inside"));
}

TEST_F(ScriptModuleCheckpoint, AnUnregisteredCheckpointHaltsTheMachineForGood) {
  const SLONG slPos = smt_w.Emit(OP_CHECKPOINT, {});
  smt_w.Emit(OP_END, {});
  const SLONG slAdd = smt_w.Emit(OP_ADD_L, {Frame(0), Frame(0), smt_w.Constant(SLONG(1))});
  smt_w.Emit(OP_END, {});
  Run(slPos);
  EXPECT_TRUE(_vm_bHalted);
  EXPECT_EQ(NewLinesWith("Invalid checkpoint reached at 0x000004."), 1u);
  // The halt outlasts the run that caused it. This run stops before its first instruction, so
  // local 0 stays 0 and the instruction pointer stays at slAdd until SetUp clears the flag.
  Run(slAdd);
  EXPECT_EQ(Local<SLONG>(0), 0);
  EXPECT_EQ(_vm_slIP, slAdd);
}

TEST_F(ScriptModuleCheckpoint, ARegisteredCheckpointRunsTheCoveredInstruction) {
  const SLONG slPos = smt_w.Emit(OP_ADD_L, {Frame(0), Frame(0), smt_w.Constant(SLONG(5))});
  smt_w.Emit(OP_END, {});
  const SLONG slBroken = smt_w.Emit(OP_MOV_L2L, {Frame(0), Raw(11, {})});
  smt_w.Emit(OP_END, {});
  CSetCheckpoint scp(smt_scm, slPos);
  scp.sc_cp.cp_strEvalExpression = "the note";
  // The saved OP_ADD_L runs in place of the checkpoint, which stays set, so each run adds 5
  // exactly once: local 0 is 5 here and 10 after the second run.
  Run(slPos);
  EXPECT_EQ(Local<SLONG>(0), 5);
  EXPECT_EQ(vmLoad<UWORD>(smt_scm.GetCode() + slPos), OP_CHECKPOINT);
  EXPECT_EQ(NewLinesWith("Checkpoint reached at unknown line number. Address: 0x000004"), 1u);
  EXPECT_FALSE(_vm_bHalted);

  // With a line record the report names file, line and the function's class.
  smt_scm.AddSourceFile("Door.ssc");
  smt_scm.scm_alrLines.Push() = {0, 12, 0};
  Run(slPos);
  EXPECT_EQ(Local<SLONG>(0), 10);
  EXPECT_EQ(NewLinesWith("Checkpoint: Door.ssc(12) - Global.  Note: \"the note\""), 1u);

  // An instruction that throws leaves the checkpoint in place.
  CSetCheckpoint scpBroken(smt_scm, slBroken);
  Run(slBroken);
  EXPECT_EQ(vmLoad<UWORD>(smt_scm.GetCode() + slBroken), OP_CHECKPOINT);
  EXPECT_EQ(NewLinesWith("Invalid operand kind 11"), 1u);
  EXPECT_FALSE(_vm_bHalted);
}

namespace {
std::string smt_strReport;
void WriteToReport(const char *strFormat, ...) {
  va_list args;
  va_start(args, strFormat);
  char ach[512];
  vsnprintf(ach, sizeof(ach), strFormat, args);
  va_end(args);
  smt_strReport += ach;
}
}  // namespace

TEST_F(ScriptModuleStackDump, NamesEachFrameByLineOrOffset) {
  EXPECT_STREQ(scrGetScriptStackDump().Text(), "");  // no function holds the position
  // Two functions; the outer called the inner from position 0x30.
  CMetaGlobal mgOuter("Outer", nullptr, 0x20, CDataTypeRef(), &smt_scm, MGF_SCRIPT, nullptr);
  CMetaGlobal mgInner("Inner", nullptr, 0x40, CDataTypeRef(), &smt_scm, MGF_SCRIPT, nullptr);
  smt_scm.scm_apmgFunctions.Push(&mgOuter);
  smt_scm.scm_apmgFunctions.Push(&mgInner);
  _vm_pscmCurrent = &smt_scm;
  // The outer frame at 3P, the inner at 7P (one argument word between).
  _vm_slFP = 7 * P;
  // A frame keeps its caller's frame pointer one word below its start and the return position two
  // words below. The walk goes from 7P to 3P by the first and takes 0x30 from the second as
  // Outer's position; the zeros in the outer frame end it.
  vmSetAt<SQUAD>(7 * P - P, 3 * P);
  vmSetAt<SQUAD>(7 * P - 2 * P, 0x30);
  vmSetAt<SQUAD>(3 * P - P, 0);
  vmSetAt<SQUAD>(3 * P - 2 * P, 0);
  _vm_slIP = 0x48;
  EXPECT_STREQ(scrGetScriptStackDump().Text(), "0x000040(+0x000008) Inner\n0x000020(+0x000010) Outer\n");
  smt_scm.AddSourceFile("Lift.ssc");
  smt_scm.scm_alrLines.Push() = {0, 7, 0x20};
  smt_scm.scm_alrLines.Push() = {0, 9, 0x44};
  EXPECT_STREQ(scrGetScriptStackDump().Text(), "Lift.ssc(9) : Inner\nLift.ssc(7) : Outer\n");
  // Both functions are locals of this test and smt_scm outlives them, so their pointers must leave
  // the list here. Without them the dump is empty, hence nothing between the markers below.
  smt_scm.scm_apmgFunctions.Clear();

  // The crash report gets the same text between its markers.
  smt_strReport.clear();
  vmWriteStackToReport(&WriteToReport);
  EXPECT_EQ(smt_strReport, "\nScript stack begin:\n\nScript stack end.\n");
}

namespace {
// The script-language module's interface as a test gives it.
struct InterfaceLog {
  INDEX il_ctInitialize = 0, il_ctShutdown = 0, il_ctTick = 0, il_ctDeleted = 0;
  std::string il_strCalled;
} smt_il;

class CTestInterface : public IScriptInterface {
public:
  ~CTestInterface(void) override { smt_il.il_ctDeleted++; }
  void Initialize(void) override { smt_il.il_ctInitialize++; }
  void Shutdown(void) override { smt_il.il_ctShutdown++; }
  INDEX Call(intptr_t iText, intptr_t iNumber) override {
    smt_il.il_strCalled = reinterpret_cast<const char *>(iText);
    return INDEX(iNumber) * 2;
  }
  void Tick(void) override { smt_il.il_ctTick++; }
};

void ScriptLua_Startup_t(void) {}
void TestInitializeModule(void) {}
IScriptInterface *TestCreateInterface(void) { return new CTestInterface; }
}  // namespace

TEST_F(ScriptModuleTables, TheScriptInterfaceIsOptional) {
  // Static symbols are records for the process's life: the module is linked
  // in by the records below, and without it only in a process that never
  // made them.
  ExpectInFreshProcess([this] {
    // Without the module: an error line, no interface, and calls give 0.
    smt_il = InterfaceLog();
    scrStartScriptInterface();
    EXPECT_EQ(scrGetLuaInterface(), nullptr);
    EXPECT_EQ(NewLinesWith("ScriptLua"), 1u);
    EXPECT_EQ(scrCallLuaInterface(0, 0), 0);
    scrStopScriptInterface();

    // With a module linked in, its interface initialises, answers calls,
    // ticks with the timer and shuts down.
    static CStaticSymbol ssStartup("ScriptLua_Startup_t", &ScriptLua_Startup_t);
    // These statics are built when control first reaches them, so the half without a module has to
    // come before this point.
    static CStaticSymbol ssInitialize("scrInitializeModule", &TestInitializeModule);
    static CStaticSymbol ssCreate("scrCreateInterface", &TestCreateInterface);
    scrStartScriptInterface();
    ASSERT_NE(scrGetLuaInterface(), nullptr);
    EXPECT_EQ(smt_il.il_ctInitialize, 1);
    EXPECT_EQ(scrCallLuaInterface(reinterpret_cast<intptr_t>("a text"), 21), 42);
    EXPECT_EQ(smt_il.il_strCalled, "a text");
    timCallTickHandlers();
    EXPECT_EQ(smt_il.il_ctTick, 1);
    scrStopScriptInterface();
    EXPECT_EQ(smt_il.il_ctShutdown, 1);
    EXPECT_EQ(smt_il.il_ctDeleted, 1);
    EXPECT_EQ(scrGetLuaInterface(), nullptr);
    // Stopping must also take the tick handler away: another timer round leaves the count at 1,
    // with the interface already deleted.
    timCallTickHandlers();
    EXPECT_EQ(smt_il.il_ctTick, 1);
  });
}
