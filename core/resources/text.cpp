/*
 * Implements text resources: their lines, the markers that point into them and the process-wide
 * lists of both. A text owns its lines and splits new content into them, while markers belong to
 * others and are only referenced. A marker finds its text through a handle and also remembers the
 * file name, so AttachMarkers can bind registered markers to a text object by that name. One mutex
 * guards the two global lists, and registering or unregistering a marker updates the text's own
 * marker list under the same lock.
 */
#include "core/resources/text.h"

#include "core/handles/handles.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/resources/resource_file.h"
#include "core/text/compare.h"
#include "core/threads/mutex.h"

namespace {
constexpr INDEX TXT_GROW_STEP = 16;

struct TextLists {
  CMutex tl_mx;
  CDynamicContainer<CText> tl_ctxtTexts;
  CDynamicContainer<CTextMarker> tl_ctmMarkers;
};

// Built on first use, so a text created during static initialization already finds the lists and
// their mutex.
TextLists &Lists(void) {
  static TextLists tl;
  return tl;
}

// The attribute storage grows in whole grow steps.
void FillAttributes(CHardLine &hl) {
  // One zero attribute byte per byte of the line, a trailing newline included. The reserve rounds
  // up to 16: 17 bytes reserve (17 + 15) / 16 * 16 = 32, and 16 bytes reserve 16.
  const INDEX ctBytes = hl.hl_strLine.Length();
  hl.hl_aubAttributes.Reserve((ctBytes + TXT_GROW_STEP - 1) / TXT_GROW_STEP * TXT_GROW_STEP);
  for (INDEX i = 0; i < ctBytes; i++) hl.hl_aubAttributes.Push(0);
}

// The Find keeps a marker from being listed twice; a marker whose handle yields no text is left
// unattached.
void AttachToText(CTextMarker *ptm) {
  CText *ptxt = ptm->GetText();
  if (ptxt != nullptr && ptxt->txt_ctmTextMarkers.Find(ptm) < 0) ptxt->txt_ctmTextMarkers.Add(ptm);
}
}  // namespace

CHardLine::CHardLine(void) { hl_aubAttributes.SetGrowStep(TXT_GROW_STEP); }

CHardLine::CHardLine(const CString &strLine) : hl_strLine(strLine) {
  hl_aubAttributes.SetGrowStep(TXT_GROW_STEP);
  FillAttributes(*this);
}

// The line is built in place in memory from memAllocate, so it must go back through
// txtDeleteHardLine, not plain delete.
CHardLine *txtNewHardLine(const CString &strLine) {
  void *pv = memAllocate(sizeof(CHardLine), mdGetType<CHardLine>());
  return ::new (pv) CHardLine(strLine);
}

void txtDeleteHardLine(CHardLine *phl) {
  if (phl == nullptr) return;
  memAccountFree(phl, mdGetType<CHardLine>());
  phl->~CHardLine();
  memFree(phl);
}

// The file name is taken only when the text is in a file; without it AttachMarkers has no name to
// match this marker by.
CTextMarker::CTextMarker(CText *ptxt) : tm_htxtText(hdlPointerToHandle(ptxt)) {
  if (ptxt != nullptr && ptxt->IsInFile()) tm_strFileName = ptxt->GetFileName();
}

CText *CTextMarker::GetText(void) const { return static_cast<CText *>(hdlHandleToPointer(tm_htxtText)); }

BOOL CTextMarker::IsAfter(const CTextMarker &tmOther) const {
  return tm_iHardLine > tmOther.tm_iHardLine ||
         (tm_iHardLine == tmOther.tm_iHardLine && tm_iCharacter > tmOther.tm_iCharacter);
}

BOOL CTextMarker::IsBefore(const CTextMarker &tmOther) const { return tmOther.IsAfter(*this); }

CText::CText(void) {
  txt_chlHardLines.SetGrowStep(TXT_GROW_STEP);
  txt_aatAttributes.SetGrowStep(TXT_GROW_STEP);
  txt_ctmTextMarkers.SetGrowStep(TXT_GROW_STEP);
  {
    CMutexLocker ml(&Lists().tl_mx, TRUE);
    Lists().tl_ctxtTexts.Add(this);
  }
  txt_aatAttributes.Push();
  txt_chlHardLines.Add(txtNewHardLine(CString()));
}

CText::~CText() {
  {
    CMutexLocker ml(&Lists().tl_mx, TRUE);
    // The text leaves the global list before its lines are freed, so code walking the list under
    // the mutex does not meet a half-destroyed text.
    if (Lists().tl_ctxtTexts.Find(this) >= 0) Lists().tl_ctxtTexts.Remove(this);
  }
  for (INDEX i = 0; i < txt_chlHardLines.Count(); i++) txtDeleteHardLine(txt_chlHardLines[i]);
  if (txt_ptcTextColorizer != nullptr) {
    memAccountFree(txt_ptcTextColorizer, txt_ptcTextColorizer->mdGetDataType());
    memFree(txt_ptcTextColorizer);
  }
  txt_ctmTextMarkers.Clear();
  txt_aatAttributes.Clear();
  txt_chlHardLines.Clear();
}

// Each line keeps its newline: "ab\ncd" becomes "ab\n" and "cd", and a final newline adds no empty
// line after it. strText must not point into this text's own lines, which are deleted before it is
// read.
void CText::SetText(const char *strText) {
  for (INDEX i = 0; i < txt_chlHardLines.Count(); i++) txtDeleteHardLine(txt_chlHardLines[i]);
  txt_chlHardLines.Clear();

  const INDEX ctLength = strLen(strText);
  const INDEX ctStepBefore = txt_chlHardLines.ssa_ctGrowStep;
  // The step follows the length to limit regrowth: 10000 bytes give 200, while 1000 bytes would
  // give 20 and so use the minimum of 40. The earlier step is restored after the split.
  txt_chlHardLines.SetGrowStep(ctLength / 50 > 40 ? ctLength / 50 : 40);
  INDEX iStart = 0;
  for (INDEX i = 0; i < ctLength; i++) {
    if (strText[i] != '\n') continue;
    txt_chlHardLines.Add(txtNewHardLine(CString(strText + iStart, i + 1 - iStart)));
    iStart = i + 1;
  }
  if (iStart < ctLength) txt_chlHardLines.Add(txtNewHardLine(CString(strText + iStart, ctLength - iStart)));
  txt_chlHardLines.SetGrowStep(ctStepBefore);

  // Empty input still leaves one empty line, the same state the constructor sets up.
  if (txt_chlHardLines.Count() == 0) txt_chlHardLines.Add(txtNewHardLine(CString()));
  AddChangeCount(1);
}

// Rebuilds the marker list from the registered markers whose file name matches, ignoring case. A
// text outside a file ends up with no markers.
void CText::AttachMarkers(void) {
  txt_ctmTextMarkers.Clear();
  if (!IsInFile()) return;
  const CString strFileName = GetFileName();
  const ULONG hText = hdlPointerToHandle(this);
  CMutexLocker ml(&Lists().tl_mx, TRUE);
  const CDynamicContainer<CTextMarker> &ctm = Lists().tl_ctmMarkers;
  for (INDEX i = 0; i < ctm.Count(); i++) {
    if (strCompareNoCase(ctm[i]->tm_strFileName.Text(), strFileName.Text()) != 0) continue;
    // Markers made for an earlier object of the same file now resolve to this one.
    ctm[i]->tm_htxtText = hText;
    txt_ctmTextMarkers.Add(ctm[i]);
  }
}

// A lone "\n" has length 1, so such a text is not empty.
BOOL CText::IsEmpty(void) const {
  const INDEX ctLines = txt_chlHardLines.Count();
  return ctLines == 0 || (ctLines == 1 && txt_chlHardLines[0]->hl_strLine.Length() == 0);
}

void CText::Colorize(void) {
  if (txt_ptcTextColorizer != nullptr) txt_ptcTextColorizer->Colorize(this, 0, txt_chlHardLines.Count() - 1);
}

CMutex &txtGetTextListMutex(void) { return Lists().tl_mx; }
// The list comes back unlocked; hold txtGetTextListMutex for as long as the reference is used.
CDynamicContainer<CText> &txtGetAllTexts(void) { return Lists().tl_ctxtTexts; }

void txtRegisterMarker(CTextMarker *ptm) {
  CMutexLocker ml(&Lists().tl_mx, TRUE);
  CDynamicContainer<CTextMarker> &ctm = Lists().tl_ctmMarkers;
  if (ctm.Find(ptm) >= 0) return;
  ctm.Add(ptm);
  AttachToText(ptm);
}

// Call this before the marker is destroyed, since both lists hold plain pointers to it. The text's
// list is cleaned even if the marker was never registered.
void txtUnregisterMarker(CTextMarker *ptm) {
  CMutexLocker ml(&Lists().tl_mx, TRUE);
  CDynamicContainer<CTextMarker> &ctm = Lists().tl_ctmMarkers;
  if (ctm.Find(ptm) >= 0) ctm.Remove(ptm);
  CText *ptxt = ptm->GetText();
  if (ptxt != nullptr && ptxt->txt_ctmTextMarkers.Find(ptm) >= 0) ptxt->txt_ctmTextMarkers.Remove(ptm);
}

INDEX txtGetRegisteredMarkerCount(void) {
  CMutexLocker ml(&Lists().tl_mx, TRUE);
  return Lists().tl_ctmMarkers.Count();
}

// Only the hard lines are flagged as owned; the markers are not, matching the destructor, which
// deletes lines but merely drops markers. The colorizer is not declared here.
MD_DECLARATIONS(Core) {
  MD_STRUCT(CHardLine, 1)
    MD_MEMBER(CString, hl_strLine, 1, 0)
    MD_MEMBER(CStaticStackArray<UBYTE>, hl_aubAttributes, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(CAttributes, 1)
    MD_MEMBER(COLOR, at_colPaper, 1, 0, "Paper")
    MD_MEMBER(COLOR, at_colInk, 2, 0, "Ink")
    MD_MEMBER(BOOL, at_bBold, 3, 0)
    MD_MEMBER(BOOL, at_bItalic, 4, 0)
    MD_MEMBER(IDENT, at_idFont, 5, 0)
  MD_END_CLASS()
  MD_STRUCT(CTextMarker, 1)
    MD_MEMBER(ULONG, tm_htxtText, 1, 0)
    MD_MEMBER(CString, tm_strFileName, 2, 0)
    MD_MEMBER(INDEX, tm_iHardLine, 3, 0)
    MD_MEMBER(INDEX, tm_iCharacter, 4, 0)
  MD_END_CLASS()
  MD_CLASS(CText, CResource, 1)
    MD_MEMBER(CDynamicContainer<CHardLine>, txt_chlHardLines, 1, SMF_OWNED)
    MD_MEMBER(CStaticStackArray<CAttributes>, txt_aatAttributes, 2, 0)
    MD_MEMBER(CDynamicContainer<CTextMarker>, txt_ctmTextMarkers, 3, 0)
  MD_END_CLASS()
}
