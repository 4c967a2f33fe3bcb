/*
 * Checks how macro source text is built line by line, how markers are laid over ranges of that
 * text, and which hints a marker offers an editor. The small classes declared here are registered
 * through the fixture's SetUp, so the tests can look them up by name or by type. Markers reach the
 * program and its edit interface through the source they are added to, while member function flags
 * and the hinted This class are process-wide state. The hint test therefore sets its flags before
 * it asks for a list.
 */
#include "tests/engine/macro/macro_test_support.h"

#include <cstring>

#include "core/handles/handles.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_registry.h"
#include "engine/macro/macro_function.h"
#include "engine/macro/macro_markers.h"

// Classes whose member functions and event tags the hint lists read.
class CHintBase : public CObject {
public:
  MD_DECLARE_TYPE()
};
// Derives from CHintBase so that the lists have to merge two levels: its own entries come first,
// then those of the base.
class CHintDoor : public CHintBase {
public:
  MD_DECLARE_TYPE()
};
// The pure virtual Draw makes this class abstract. It has an event tag all the same, which lets
// the test tell "no events" from "nothing listed for this class".
class CHintShape : public CObject {
public:
  MD_DECLARE_TYPE()
  virtual void Draw(void) = 0;
};

// An editor's interface that highlights and knows one variable.
class CTestEditInterface : public CMacroProgramEditInterface {
public:
  MD_DECLARE_TYPE()
  IDENT tei_idVariable;
  void SetVariableValue(IDENT, const CVariant &) override {}
  void SetVariableType(IDENT, CDataType *) override {}
  CDataType *GetVariableType(IDENT) override { return nullptr; }
  // This and the next two answers compare with the same identifier, so exactly one name is known,
  // highlighted and valid at once, and every other name is none of these.
  BOOL IsVariableKnown(IDENT idName) override { return idName == tei_idVariable; }
  BOOL IsVariableHighlighted(IDENT idName) override { return idName == tei_idVariable; }
  BOOL IsVariableValid(IDENT idName) override { return idName == tei_idVariable; }
};

// clang-format off
MD_DECLARATIONS(MacroTest) {
  // The block runs when SetUp processes the "MacroTest" declarations. CHintDoor's "open" repeats
  // the base's "Open" in another case and with other arguments, which is what the hiding test
  // relies on.
  MD_CLASS(CHintBase, CObject, 1)
    MD_HINT("Event", "Closed")
    MD_METHOD(void, Open)
      MD_ARG(INDEX, iSpeed)
    MD_END_METHOD()
    MD_METHOD(void, Close)
    MD_END_METHOD()
  MD_END_CLASS()
  MD_CLASS(CHintDoor, CHintBase, 1)
    MD_HINT("Event", "Opened")
    MD_METHOD(void, Lock)
    MD_END_METHOD()
    MD_METHOD(void, open)
      MD_ARG(FLOAT, fSpeed)
      MD_ARG(INDEX, iTimes)
    MD_END_METHOD()
  MD_END_CLASS()
  MD_CLASS(CHintShape, CObject, 1)
    MD_HINT("Event", "Drawn")
  MD_END_CLASS()
  MD_CLASS(CTestEditInterface, CMacroProgramEditInterface, 1)
  MD_END_CLASS()
}
// clang-format on

namespace {
using MacroSource = MacroTest;
using MacroMarkers = MacroTest;
using MacroHints = MacroTest;

// Sets the macro flags of a member function of the class.
void FlagFunction(const char *strClass, const char *strFunction, ULONG ulFlags) {
  // The cast takes for granted that the name belongs to a class or struct; only an unknown name is
  // caught by the assertion, which leaves this helper but not the calling test.
  CDataType_Struct *pdts = static_cast<CDataType_Struct *>(mdFindDataTypeByName(strClass));
  ASSERT_NE(pdts, nullptr);
  for (INDEX i = 0; i < pdts->dts_adtrMemberFunctions.Count(); i++) {
    CDataType *pdt = pdts->dts_adtrMemberFunctions[i].Resolve();
    // strcmp tells upper from lower case, so "Open" and "open" are separate here, although the
    // hint list treats them as one name. The flags are added with OR and stay set for the rest of
    // the process. References that resolve to null are skipped.
    if (pdt != nullptr && strcmp(pdt->dt_idName.GetText(), strFunction) == 0) pdt->dt_ulFlags |= ulFlags;
  }
}

// Joins the hints as "text=display", with the icon in brackets only when it differs from the empty
// identifier, as in "Close=Close() [Icon.Clock]".
std::string HintListing(const CMacroHintList &amh) {
  std::string str;
  for (INDEX i = 0; i < amh.Count(); i++) {
    if (!str.empty()) str += "; ";
    str += std::string(amh[i].mh_strText.Text()) + "=" + amh[i].mh_strDisplay.Text();
    if (amh[i].mh_idIcon != IDENT()) str += std::string(" [") + amh[i].mh_idIcon.GetText() + "]";
  }
  return str;
}
}  // namespace

TEST_F(MacroSource, WritingLinesMarkersAndHintedVariables) {
  {
    CMacroSource msrc;
    msrc.Indent();
    msrc.Indent();
    msrc.NewLine();
    msrc.Write("If");
    EXPECT_STREQ(msrc.msrc_strSource.Text(), "\n    If");
    // Two levels of indentation give four blanks, columns 0 to 3. The marker covers just these,
    // and its end column is inclusive.
    EXPECT_EQ(MarkerListing(msrc), "Statement 1,0-1,3");
  }
  {
    CMacroSource msrc;
    msrc.NewLine();
    msrc.Write("x");
    // Without indentation the marker is still laid, but it is empty: the inclusive end lies one
    // before the start, at -1.
    EXPECT_EQ(MarkerListing(msrc), "Statement 1,0-1,-1");
  }
  {
    // A marker begun at a line's start is placed after the indentation's
    // marker, at column 2 whatever the indentation.
    CMacroSource msrc;
    msrc.Indent();
    msrc.Indent();
    msrc.NewLine();
    CMacroSourceMarker *pmsm = macNewMarker<CCommentSourceMarker>();
    msrc.BeginMarker(pmsm);
    msrc.Write("// c");
    msrc.EndMarker(pmsm);
    msrc.AddMarker(pmsm);
    // The end column 7 comes from the text itself: "// c" fills columns 4 to 7 after the four
    // blanks. The order of the list is the order in which the markers were added.
    EXPECT_EQ(MarkerListing(msrc), "Statement 1,0-1,3; Comment 1,2-1,7");
    EXPECT_EQ(pmsm->msm_pmsrcSource, &msrc);
    msrc.Clear();
    EXPECT_EQ(msrc.msrc_cmsmMarkers.Count(), 0);
    // Clear also takes back the two Indent calls, so a source can be printed into again without
    // matching them.
    EXPECT_EQ(msrc.msrc_iCurrentIndentation, 0);
  }
  {
    CMacroSource msrc;
    msrc.Write("a\nb");
    EXPECT_STREQ(msrc.msrc_strSource.Text(), "ab");
    EXPECT_EQ(msrc.msrc_iCurrentLine, 0);
    EXPECT_EQ(msrc.msrc_iCurrentCharInLine, 2);
    EXPECT_FALSE(msrc.msrc_bNewLine);
  }
  {
    CMacroSource msrc;
    msrc.AddHintedVar("Door");
    msrc.AddHintedVar("dOOR");
    msrc.AddHintedVar("Lamp");
    // Names are compared without regard to case, so "dOOR" finds "Door" and adds nothing; three
    // calls leave two variables.
    ASSERT_EQ(msrc.msrc_ahvHintedVars.Count(), 2);
    msrc.SetHintedVarType("door", IDENT::FromText("CMacroProgram"));
    msrc.SetHintedVarType("Lamp", IDENT::FromText("CNoSuchClass"));
    EXPECT_EQ(msrc.GetHintedVarType("DOOR"), mdGetType<CMacroProgram>());
    // A type name that belongs to no class gives null, the same answer as for a variable that was
    // not added.
    EXPECT_EQ(msrc.GetHintedVarType("Lamp"), nullptr);
    EXPECT_FALSE(msrc.HasHintedVarType("Lamp"));
    EXPECT_EQ(msrc.GetHintedVarType("Nobody"), nullptr);
  }
}

TEST_F(MacroMarkers, VariablesHighlightedByTheEditorHaveTheirOwnKind) {
  Ptr<CMacroProgram> pmp = NewProgram();
  CMacroSource &msrc = pmp->mp_msProgramSource;
  CVarSourceMarker *pvsm = macNewMarker<CVarSourceMarker>();
  pvsm->vsm_idVar = IDENT::FromText("door");
  msrc.AddMarker(pvsm);
  EXPECT_EQ(pvsm->GetSyntaxAttribute(), MSA_VARIABLE);
  EXPECT_EQ(pvsm->GetDefaultText(), IDENT::FromText("door"));

  CTestEditInterface *ptei = new (mdGetType<CTestEditInterface>()) CTestEditInterface;
  ptei->tei_idVariable = IDENT::FromText("door");
  // The marker holds no interface of its own; setting one on the source is enough to change what
  // the marker answers.
  msrc.SetEditInterface(ptei);
  // Without a selection provider nothing is highlighted.
  EXPECT_EQ(pvsm->GetSyntaxAttribute(), MSA_VARIABLE);
  ptei->mpei_pspSelectionProvider = ptei;
  EXPECT_EQ(pvsm->GetSyntaxAttribute(), MSA_HIGHLIGHTED_VARIABLE);
  // Deleting the interface also clears the source's pointer to it, so the marker falls back to the
  // plain variable kind instead of reading a deleted object.
  memDeleteObject(ptei);
  EXPECT_EQ(msrc.GetEditInterface(), nullptr);
  EXPECT_EQ(pvsm->GetSyntaxAttribute(), MSA_VARIABLE);

  CObjectExpressionSourceMarker oesm;
  EXPECT_EQ(oesm.GetDefaultText(), IDENT::FromText("?"));
  CStatementSourceMarker ssm;
  EXPECT_TRUE(ssm.msm_bDeleteEOL);
  EXPECT_EQ(ssm.GetInsertType(), mdGetType<CMacroStatement>());
}

TEST_F(MacroHints, ListsOfEachMarkerKind) {
  // Lock is left without flags and must therefore be absent from the action lists below.
  FlagFunction("CHintBase", "Open", 0x4000);
  FlagFunction("CHintBase", "Close", 0x8000);
  FlagFunction("CHintDoor", "open", 0x4000);

  CMacroHintList amh;
  macListActions(mdGetType<CHintDoor>(), amh);
  // CHintDoor's "open" hides the base's "Open", which is flagged as well but differs in case.
  // Close is not redeclared and comes through from the base.
  EXPECT_EQ(HintListing(amh), "open=open(FLOAT fSpeed, INDEX iTimes); Close=Close() [Icon.Clock]");
  amh.Clear();
  // A type that is not a class is accepted and adds nothing.
  macListActions(mdFindDataTypeByName("INDEX"), amh);
  EXPECT_EQ(amh.Count(), 0);

  macListEvents(mdGetType<CHintDoor>(), amh);
  EXPECT_EQ(HintListing(amh), "Opened=Opened; Closed=Closed");
  amh.Clear();
  macListEvents(mdGetType<CHintShape>(), amh);
  // The list is not cleared between the two calls, so the single count below checks that neither
  // the abstract class nor a null type added an entry.
  macListEvents(nullptr, amh);
  EXPECT_EQ(amh.Count(), 0);

  Ptr<CMacroProgram> pmp = NewProgram();
  CMacroSource &msrc = pmp->mp_msProgramSource;
  CVarSourceMarker *pvsm = macNewMarker<CVarSourceMarker>();
  msrc.AddMarker(pvsm);
  pvsm->GetHints(amh);
  // These two names are offered even when the source has no hinted variables; hinted ones are
  // appended after them.
  EXPECT_EQ(HintListing(amh), "This=This; NULL=NULL");
  amh.Clear();
  msrc.AddHintedVar("door");
  pvsm->GetHints(amh);
  EXPECT_EQ(HintListing(amh), "This=This; NULL=NULL; door=door");
  amh.Clear();

  // The comment entry must not appear among the hints. Main is listed without being pushed here,
  // since a new program already has it.
  pmp->mp_cmfFunctions.Push(macNewNode<CMacroFunctionComment>());
  pmp->mp_cmfFunctions.Push(macNewNode<CMacroFunction>("Other"));
  CMacroProgramSourceMarker *pmpsm = macNewMarker<CMacroProgramSourceMarker>();
  msrc.AddMarker(pmpsm);
  pmpsm->GetHints(amh);
  EXPECT_EQ(HintListing(amh), "Main=Main; Other=Other");
  amh.Clear();

  // Statement templates: described classes only, the template where there
  // is one, else the description.
  CStatementSourceMarker *pssm = macNewMarker<CStatementSourceMarker>();
  msrc.AddMarker(pssm);
  pssm->GetHints(amh);
  const std::string strTemplates = HintListing(amh);
  EXPECT_NE(strTemplates.find("//=Comment"), std::string::npos) << strTemplates;
  EXPECT_NE(strTemplates.find("Blank line=Blank line"), std::string::npos) << strTemplates;
  EXPECT_EQ(strTemplates.find("ERROR"), std::string::npos) << strTemplates;
  amh.Clear();
  CCommentSourceMarker csm;
  csm.GetHints(amh);
  EXPECT_EQ(amh.Count(), 0);

  // This marker belongs to no source and takes the class from the global alone. TearDown sets the
  // global back to null, so later tests do not inherit it.
  mac_pdtHintedThisClass = mdGetType<CHintBase>();
  CThisHintSourceMarker thsm;
  thsm.GetHints(amh);
  EXPECT_EQ(HintListing(amh), "Open=Open(INDEX iSpeed); Close=Close() [Icon.Clock]");
}
