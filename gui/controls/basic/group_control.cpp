/*
 * Keeps a row of push buttons in step with one enumeration value. Setting the data path rebuilds
 * the members; a click goes through OnMemberPushed to SetPushedMember, which releases the old
 * button, pushes the new one, writes the value and fires the change event. In the other direction
 * OnDataChanged and ReadValue look up the bound value and call the same method without the write,
 * so reading does not echo into the data. The member array and the pushed identifier are the
 * shared state, and a member must be in the array before it can be pushed.
 */
#include "gui/controls/basic/group_control.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declare.h"
#include "gui/controls/basic/button_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/nodes/node_coords.h"

namespace {
IDENT GroupType(void) { return IDENT::FromText("Control.Group"); }

// A button of the group was clicked: it becomes the pushed member.
ULONG OnMemberPushed(void *pvReceiver, CGuiObject *pgoSender) {
  CGroupControl *pgc = static_cast<CGroupControl *>(pvReceiver);
  if (!guiIsObjectOfType(pgoSender, mdGetType<CGuiNode>())) return 0;
  // AddMember gives the button's node and its member the same identifier, so the sender's
  // identifier is enough to find the member.
  pgc->SetPushedMember(guiGetNodeIdentifier(static_cast<CGuiNode *>(pgoSender)), TRUE);
  return 1;
}

// The enumeration behind a resolved value, or null for any other value.
CDataType_ValueField *EnumerationOf(const CMetaPointer &mp) {
  if (!mp.IsValid()) return nullptr;
  // Typedefs are skipped first, so a value declared through an alias of an enumeration still
  // counts as one.
  CDataType *pdt = CDataType::SkipTypedefs(mp.mp_pdtType);
  if (pdt == nullptr || pdt->dt_slKind != DTT_VALUEFIELD) return nullptr;
  return static_cast<CDataType_ValueField *>(pdt);
}

// The bound value when it is an enumeration stored in 4 bytes; null for
// anything else, and a report for an enumeration of another size.
INDEX *EnumerationValueOf(const CMetaPointer &mp) {
  const CDataType_ValueField *pdtvf = EnumerationOf(mp);
  if (pdtvf == nullptr) return nullptr;
  // Callers read and write through the returned INDEX pointer; with a 1-byte enumeration a write
  // would also overwrite the three bytes after it.
  if (CODEGUARD_FAILS(pdtvf->dt_slSize == SLONG(sizeof(INDEX)))) return nullptr;
  return static_cast<INDEX *>(mp.mp_pvObject);
}
}  // namespace

CGroupControl::CGroupControl(void) {
  bc_ulControlFlags |= BCF_SYNC_ALLWAYS;
  gc_agmMembers.SetGrowStep(16);
}

BOOL CGroupControl::OnPreTerminate(void) {
  // The buttons are terminated before the base class does its own part of the termination.
  ClearMembers();
  CBaseControl::OnPreTerminate();
  return TRUE;
}

BOOL CGroupControl::PaintContent(CDrawPort *pdp) {
  if (gc_idActiveNormalHolderColor == IDENT()) return FALSE;
  guiFillBox(pdp, gc_idActiveNormalHolderColor, nullptr);
  return TRUE;
}

void CGroupControl::GetStyleIdent(IDENT &idOut) { idOut = GroupType(); }

GroupMember *CGroupControl::FindMemberByValue(INDEX iValue) {
  for (INDEX i = 0; i < gc_agmMembers.Count(); i++) {
    if (gc_agmMembers[i].gm_iValue == iValue) return &gc_agmMembers[i];
  }
  return nullptr;
}

GroupMember *CGroupControl::FindMember(IDENT idMember) {
  for (INDEX i = 0; i < gc_agmMembers.Count(); i++) {
    if (gc_agmMembers[i].gm_idMember == idMember) return &gc_agmMembers[i];
  }
  return nullptr;
}

// A member is stored only once its button exists, so entries have a control from the start.
// Identifiers and values are not checked for duplicates: a second member with the same one is
// stored, but the lookups return the first.
void CGroupControl::AddMember(const char *strCaption, INDEX iValue, IDENT idMember, IDENT idIcon, INDEX iPriority) {
  CBaseControl *pbc = guiCreateControl(this, IDENT::FromText("Control.Button_Push"), {0, 0, 10, 10}, idMember);
  if (pbc == nullptr) return;
  guiSubscribeControlEvent(pbc, IDENT::FromText("Push button"), this, &OnMemberPushed);
  // The pushed look is the group's to set: SetPushedMember pushes and releases the buttons itself.
  guiSetButtonManualPush(pbc, TRUE);
  guiSetControlCaption(pbc, strCaption);
  guiSetControlIcon(pbc, idIcon, IDENT());
  GroupMember &gm = gc_agmMembers.Push();
  gm.gm_iValue = iValue;
  gm.gm_iPriority = iPriority;
  gm.gm_idMember = idMember;
  gm.gm_pbcControl = pbc;
  // The share of the width depends on the member count, so each addition places all the members
  // again.
  LayOutMembers();
}

void CGroupControl::LayOutMembers(void) {
  const INDEX ct = gc_agmMembers.Count();
  for (INDEX i = 0; i < ct; i++) {
    // Single precision, as the stored layouts were computed; each member
    // overlaps its left neighbour by one pixel.
    const FLOAT fLeft = FLOAT(i) / FLOAT(ct);
    // This is the same ratio the next member uses for its left edge, so rounding opens no gap.
    // Three members in 300 pixels span 0 to 100, 99 to 200 and 199 to 300.
    const FLOAT fRight = FLOAT(i + 1) / FLOAT(ct);
    const CGNodeRect rc(CGNCRatio(fLeft, i > 0 ? -1 : 0, GNCM_LOGICAL), CGNCFixed(0),
                        CGNCRatio(fRight, 0, GNCM_LOGICAL), CGNCGlued(0));
    guiApplyNodePlacement(gc_agmMembers[i].gm_pbcControl, rc);
  }
}

void CGroupControl::ClearMembers(void) {
  // Emptied along with the members, so that a later SetPushedMember does not take a removed member
  // for the pushed one and return early.
  gm_idPushedMember = IDENT();
  for (INDEX i = gc_agmMembers.Count() - 1; i >= 0; i--) {
    CBaseControl *pbc = gc_agmMembers[i].gm_pbcControl;
    // A button that was already terminated by another route must not be terminated again.
    if (!guiIsNodeTerminated(pbc)) guiTerminateNode(pbc);
  }
  gc_agmMembers.Clear();
  guiInvalidateNodeLayout(this);
}

void CGroupControl::SetPushedMember(IDENT idMember, BOOL bNotify) {
  // Pushing the member that is already pushed writes nothing and fires nothing.
  if (idMember == gm_idPushedMember) return;
  if (gm_idPushedMember != IDENT()) {
    GroupMember *pgmOld = FindMember(gm_idPushedMember);
    if (pgmOld != nullptr) guiReleaseButton(pgmOld->gm_pbcControl);
    gm_idPushedMember = IDENT();
  }
  GroupMember *pgm = FindMember(idMember);
  if (pgm == nullptr) return;
  guiPushButton(pgm->gm_pbcControl);
  // Must come before WriteValue, which finds the value through this identifier; while it is still
  // empty WriteValue returns without storing.
  gm_idPushedMember = idMember;
  // The flag governs the write alone: the event below also fires when the push came from the data.
  if (bNotify) WriteValue();
  guiFireEvent(this, IDENT::FromText("State changed event"));
}

void CGroupControl::OnDataPathSet(const CDataPath &dp) {
  // The old members go before the new path is examined, so a path that leads to no enumeration
  // leaves the group empty.
  ClearMembers();
  const CMetaPointer mp = dp.ResolveFrom(0, 0);
  CDataType_ValueField *pdtvf = EnumerationOf(mp);
  if (pdtvf == nullptr) return;
  for (INDEX i = 0; i < pdtvf->dtvf_avfeEntries.Count(); i++) {
    const CDataType_ValueFieldEntry &vfe = pdtvf->dtvf_avfeEntries[i];
    // The description becomes the caption, while the entry's name becomes the identifier by which
    // the button is found.
    AddMember(vfe.vfe_strDescription.Text(), vfe.vfe_slValue, IDENT::FromText(vfe.vfe_strName.Text()), IDENT(), 0);
  }
  Invalidate();
}

void CGroupControl::OnDataChanged(void) {
  const INDEX *piValue = EnumerationValueOf(bc_pdpDataPath->ResolveFrom(0, 0));
  if (piValue == nullptr) return;
  GroupMember *pgm = FindMemberByValue(*piValue);
  // A value that no member stands for leaves the pushed button as it was.
  if (pgm != nullptr) SetPushedMember(pgm->gm_idMember, FALSE);
}

BOOL CGroupControl::ReadValue(void) {
  const INDEX *piValue = EnumerationValueOf(bc_pdpDataPath->ResolveFrom(0, 0));
  if (piValue == nullptr) return FALSE;
  GroupMember *pgm = FindMemberByValue(*piValue);
  // TRUE is returned only when the pushed member changes; an unknown value and the current one
  // both give FALSE.
  if (pgm == nullptr || pgm->gm_idMember == gm_idPushedMember) return FALSE;
  SetPushedMember(pgm->gm_idMember, FALSE);
  Invalidate();
  return TRUE;
}

void CGroupControl::WriteValue(void) {
  GroupMember *pgm = gm_idPushedMember != IDENT() ? FindMember(gm_idPushedMember) : nullptr;
  if (pgm == nullptr) return;
  const INDEX iValue = pgm->gm_iValue;
  // Every object the path reaches takes the value, each write announced.
  for (INDEX iObject = 0; iObject < bc_pdpDataPath->GetObjectCount(); iObject++) {
    INDEX *piValue = EnumerationValueOf(bc_pdpDataPath->ResolveFrom(iObject, 0));
    // An object without a usable enumeration is passed over and the remaining ones are still
    // written.
    if (piValue == nullptr) continue;
    // The store has to stay between this call and guiDataPathWrite, which frame it for each
    // object.
    guiDataPathNotify(*bc_pdpDataPath, iObject);
    *piValue = iValue;
    guiDataPathWrite(*bc_pdpDataPath, iObject);
  }
}

CGuiNode *guiNewGroupControl(void) { return guiNewControlPair<CGroupControl, IBaseControl>(GroupType()); }

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(GroupMember, 1)
    MD_MEMBER(INDEX, gm_iValue, 1, 0)
    MD_MEMBER(INDEX, gm_iPriority, 2, 0)
    MD_MEMBER(IDENT, gm_idMember, 3, 0)
    MD_MEMBER(CBaseControl *, gm_pbcControl, 4, 0)
  MD_END_CLASS()
  MD_CLASS(CGroupControl, CBaseControl, 1)
    MD_MEMBER(IDENT, gc_idActiveNormalHolderColor, 1, 0)
    MD_MEMBER(IDENT, gm_idPushedMember, 2, 0)
    MD_MEMBER(CStaticStackArray<GroupMember>, gc_agmMembers, 3, 0)
  MD_END_CLASS()
}
