/*
 * Builds program text piece by piece and tracks the line and column as it grows, so that markers
 * can be given positions. NewLine ends a line and raises a flag, which the next Write turns into
 * indentation. BeginMarker and EndMarker copy the running position into a marker, and AddMarker
 * hands it to the source, which deletes it in Clear or on destruction. Hinted variables form a
 * separate list searched by name.
 */
#include "engine/macro/macro_source.h"

#include "core/handles/handles.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_registry.h"
#include "engine/macro/macro_markers.h"
#include "engine/macro/macro_program.h"

CMacroSource::CMacroSource(void) {
  msrc_cmsmMarkers.SetGrowStep(16);
  msrc_ahvHintedVars.SetGrowStep(16);
}

CMacroSource::~CMacroSource(void) { DeleteMarkers(); }

void CMacroSource::DeleteMarkers(void) {
  // The container holds bare pointers, so each marker is deleted by hand before the list is
  // emptied; a second call then finds nothing left to delete.
  for (INDEX i = 0; i < msrc_cmsmMarkers.Count(); i++) memDeleteObject(msrc_cmsmMarkers[i]);
  msrc_cmsmMarkers.Clear();
}

void CMacroSource::Clear(void) {
  msrc_strSource.Clear();
  msrc_iCurrentIndentation = 0;
  msrc_iCurrentLine = 0;
  msrc_iCurrentCharInLine = 0;
  // With the flag down, the first line written after a Clear gets neither indentation nor a
  // statement marker.
  msrc_bNewLine = FALSE;
  DeleteMarkers();
  msrc_ahvHintedVars.Clear();
}

void CMacroSource::Write(const char *strText) {
  CString strWritten(strText != nullptr ? strText : "");
  // Breaks are stripped because the line and column counters follow NewLine alone; one let through
  // here would put later markers on the wrong line.
  strReplaceAllExact(strWritten, "\n", "");
  if (msrc_bNewLine) {
    msrc_bNewLine = FALSE;
    // The indentation is a statement place of its own: an editor inserts
    // statements there.
    CStatementSourceMarker *pmsm = macNewMarker<CStatementSourceMarker>();
    pmsm->msm_iStartLine = msrc_iCurrentLine;
    pmsm->msm_iStartPos = msrc_iCurrentCharInLine;
    CString strIndent;
    if (msrc_iCurrentIndentation > 0) strIndent.Fill(msrc_iCurrentIndentation, ' ');
    msrc_strSource += strIndent;
    msrc_iCurrentCharInLine += msrc_iCurrentIndentation > 0 ? msrc_iCurrentIndentation : 0;
    pmsm->msm_iEndLine = msrc_iCurrentLine;
    // End positions are inclusive, hence the minus one: with an indentation of 4 the marker runs
    // from 0 to 3 and the text starts at 4. With no indentation it runs from 0 to -1, an empty
    // range.
    pmsm->msm_iEndPos = msrc_iCurrentCharInLine - 1;
    AddMarker(pmsm);
  }
  msrc_strSource += strWritten;
  msrc_iCurrentCharInLine += strWritten.Length();
}

void CMacroSource::NewLine(void) {
  msrc_strSource += "\n";
  msrc_iCurrentLine++;
  msrc_iCurrentCharInLine = 0;
  msrc_bNewLine = TRUE;
}

void CMacroSource::BeginMarker(CMacroSourceMarker *pmsm) {
  pmsm->msm_iStartLine = msrc_iCurrentLine;
  pmsm->msm_iStartPos = msrc_bNewLine ? 2 : msrc_iCurrentCharInLine;
}

void CMacroSource::EndMarker(CMacroSourceMarker *pmsm) {
  pmsm->msm_iEndLine = msrc_iCurrentLine;
  pmsm->msm_iEndPos = msrc_iCurrentCharInLine - 1;
}

void CMacroSource::AddMarker(CMacroSourceMarker *pmsm) {
  pmsm->msm_pmsrcSource = this;
  msrc_cmsmMarkers.Push(pmsm);
}

void CMacroSource::AddHintedVar(const char *strName) {
  for (INDEX i = 0; i < msrc_ahvHintedVars.Count(); i++) {
    if (msrc_ahvHintedVars[i].mshv_strSource == strName) return;
  }
  CMSHintedVar &hv = msrc_ahvHintedVars.Push();
  hv.mshv_strSource = strName;
  hv.mshv_idHintedDataType = IDENT();
}

void CMacroSource::SetHintedVarType(const char *strName, IDENT idType) {
  for (INDEX i = 0; i < msrc_ahvHintedVars.Count(); i++) {
    if (msrc_ahvHintedVars[i].mshv_strSource == strName) msrc_ahvHintedVars[i].mshv_idHintedDataType = idType;
  }
}

CDataType *CMacroSource::GetHintedVarType(const char *strName) const {
  for (INDEX i = 0; i < msrc_ahvHintedVars.Count(); i++) {
    const CMSHintedVar &hv = msrc_ahvHintedVars[i];
    if (hv.mshv_strSource != strName) continue;
    // A listed variable without a type stops the search here, so HasHintedVarType is false for it
    // just as for an unlisted one.
    if (hv.mshv_idHintedDataType == IDENT()) return nullptr;
    return mdFindDataType(hv.mshv_idHintedDataType);
  }
  return nullptr;
}

void CMacroSource::SetEditInterface(CMacroProgramEditInterface *pmpei) {
  msrc_ulEditInterface = hdlPointerToHandle(pmpei);
}

CMacroProgramEditInterface *CMacroSource::GetEditInterface(void) const {
  return static_cast<CMacroProgramEditInterface *>(hdlHandleToPointer(msrc_ulEditInterface));
}

void CMacroSource::SetOwnerProgram(CMacroProgram *pmp) {
  // The pointer goes in as a CObject pointer and GetOwnerProgram casts back through CObject; the
  // two must stay mirrored, or the recovered address could be off.
  msrc_ulProgram = hdlPointerToHandle(static_cast<CObject *>(pmp));
}

CMacroProgram *CMacroSource::GetOwnerProgram(void) const {
  return static_cast<CMacroProgram *>(static_cast<CObject *>(hdlHandleToPointer(msrc_ulProgram)));
}

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CMSHintedVar, 1)
    MD_MEMBER(CString, mshv_strSource, 1, 0)
    MD_MEMBER(IDENT, mshv_idHintedDataType, 2, 0)
  MD_END_CLASS()

  MD_STRUCT(CMacroSource, 2)
    MD_MEMBER(CString, msrc_strSource, 1, 0)
    MD_MEMBER(INDEX, msrc_iCurrentLine, 2, 0)
    MD_MEMBER(INDEX, msrc_iCurrentCharInLine, 3, 0)
    MD_MEMBER(INDEX, msrc_iCurrentIndentation, 4, 0)
    MD_MEMBER(CDynamicContainer<CMacroSourceMarker>, msrc_cmsmMarkers, 5, SMF_OWNED)
    MD_MEMBER(BOOL, msrc_bNewLine, 6, 0)
    MD_MEMBER(CStaticStackArray<CMSHintedVar>, msrc_ahvHintedVars, 7, SMF_DONTSAVE)
  MD_END_CLASS()

  MD_CLASS(CMacroProgramEditInterface, CObject, 1)
    MD_MEMBER(CObject *, mpei_pspSelectionProvider, 1, SMF_DONTSAVE)
  MD_END_CLASS()
}
