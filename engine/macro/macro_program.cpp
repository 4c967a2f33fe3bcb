/*
 * Builds, prints, numbers and frees the functions of a macro program, and makes the program known
 * to the metadata, the file types and the services. Print and AssignIDs each make this program the
 * current one for the length of their walk over the functions. After a program is read, PostRead
 * checks the tree first, then ties the source and its markers to the program and prints the text
 * if there is none; a change through the metadata ends in AssignIDs.
 */
#include "engine/macro/macro_meta_functions.h"
#include "engine/macro/macro_program.h"

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/resources/browse_info.h"
#include "engine/macro/macro_code_segment.h"
#include "engine/macro/macro_context.h"
#include "engine/macro/macro_function.h"
#include "engine/macro/macro_markers.h"
#include "engine/macro/macro_nesting.h"
#include "engine/macro/macro_parser.h"

CMacroProgram::CMacroProgram(void) {
  mp_cmfFunctions.SetGrowStep(16);
  mp_cmfFunctions.Push(macNewNode<CMacroFunction>());
  mp_msProgramSource.SetOwnerProgram(this);
}

CMacroProgram::~CMacroProgram() { DeleteFunctions(); }

void CMacroProgram::DeleteFunctions(void) {
  for (INDEX i = 0; i < mp_cmfFunctions.Count(); i++) memDeleteObject(mp_cmfFunctions[i]);
  // ParseText fills the same list again after this, so the deleted pointers must not stay in it.
  mp_cmfFunctions.Clear();
}

void CMacroProgram::UpdateSourceText(void) {
  if (mp_msProgramSource.msrc_strSource.IsEmpty()) Print();
}

CMacroFunction *CMacroProgram::FindFunction(IDENT idName) {
  for (INDEX i = 0; i < mp_cmfFunctions.Count(); i++) {
    if (mp_cmfFunctions[i]->mf_idName == idName) return mp_cmfFunctions[i];
  }
  return nullptr;
}

void CMacroProgram::Accept(CMacroCodeSegmentVisitor &mcsv) {
  for (INDEX i = 0; i < mp_cmfFunctions.Count(); i++) mp_cmfFunctions[i]->Accept(mcsv);
}

void CMacroProgram::Print(void) {
  mp_msProgramSource.Clear();
  macSetCurrentSourceProgram(this);
  for (INDEX i = 0; i < mp_cmfFunctions.Count(); i++) {
    mp_cmfFunctions[i]->Print(mp_msProgramSource);
    mp_msProgramSource.NewLine();
  }
  mp_msProgramSource.Write(" ");
  // Leaves no program installed, whatever was current before. Within ParseText the outer one comes
  // back when CParseScope ends.
  macSetCurrentSourceProgram(nullptr);
}

void CMacroProgram::AssignIDs(void) {
  // The program gives out the IDs while it is current; a program current
  // before (one being run) is current again after.
  Ptr<CMacroProgram> pmpOuter = mac_pmpCurrentProgram;
  mac_pmpCurrentProgram = this;
  for (INDEX i = 0; i < mp_cmfFunctions.Count(); i++) mp_cmfFunctions[i]->AssignIDs();
  mac_pmpCurrentProgram = pmpOuter;
}

namespace {
void PostRead(CDataType *, void *pvObject) {
  // The pointer is taken as that of the CObject part; the second cast moves it to the whole
  // program if the two addresses differ.
  CMacroProgram *pmp = static_cast<CMacroProgram *>(static_cast<CObject *>(pvObject));
  // A damaged or too deeply nested tree is refused before anything walks it.
  macCheckLoadedProgram(pmp);
  CMacroSource &msrc = pmp->mp_msProgramSource;
  msrc.SetOwnerProgram(pmp);
  for (INDEX i = 0; i < msrc.msrc_cmsmMarkers.Count(); i++) {
    if (msrc.msrc_cmsmMarkers[i] != nullptr) msrc.msrc_cmsmMarkers[i]->msm_pmsrcSource = &msrc;
  }
  // A program stored without its text gets it here, printed from the tree; a stored text is kept
  // as it is.
  pmp->UpdateSourceText();
}

ULONG PostChange(CDataType *, void *pvObject, CDataType *, void *) {
  // Nodes put in by the change get IDs, those that have one keep it.
  static_cast<CMacroProgram *>(static_cast<CObject *>(pvObject))->AssignIDs();
  return 0;
}
}  // namespace

const char *const mac_astrProgramFileType[5] = {"CMacroProgram", "Macro programs", "*.mac", "CMacroProgram",
                                                "Macro program"};

void macStartMacroProgramService(void) {
  const char *const *astr = mac_astrProgramFileType;
  resRegisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]);
  macFillMetaFunctionHooks();
}

void macStopMacroProgramService(void) {
  const char *const *astr = mac_astrProgramFileType;
  resUnregisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]);
  macClearMetaFunctionHooks();
  macClearParseErrors();
}

SVC_SERVICE(Engine, mac_svcMacroProgram, "MacroProgram", "Application", 11, 100, SST_AUTOMATIC,
            &macStartMacroProgramService, &macStopMacroProgramService)

MD_DECLARATIONS(Engine) {
  // The ID counter is stored with the functions. With 5 IDs given out, NewID answers 5 after
  // loading too, so new nodes do not repeat a number.
  MD_CLASS(CMacroProgram, CResource, 1)
    MD_MEMBER(CDynamicContainer<CMacroFunction>, mp_cmfFunctions, 2, SMF_OWNED, "Functions")
    MD_MEMBER(INDEX, mp_ctIds, 4, 0)
    MD_MEMBER(BOOL, mp_bHasErrors, 5, 0, "Has errors")
    MD_MEMBER(CMacroSource, mp_msProgramSource, 6, 0)
    MD_OPERATION(MDF_AFTERREAD, &PostRead)
    MD_OPERATION(MDF_WRITTENTHROUGH, &PostChange)
  MD_END_CLASS()
}
