/*
 * Keeps a stack of scopes per controller, each a list of regulator holders sorted by descending
 * priority; only the top scope is active. AddRegulator and RemoveRegulator work on that top scope,
 * so a scope has to be pushed before the first regulator is added. PushScope and PopScope switch
 * the local regulators off and on through their hooks and carry the global ones along to the new
 * top. Holders store handles, not pointers, so the controller does not own its regulators and has
 * to expect a handle that resolves to null.
 */
#include "gui/core/input/event_controller.h"

#include <algorithm>

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"

namespace {
// Gives null for a null interface and for an object of another type alike; the callers turn both
// into one code-guard report.
CEventController *ControllerOf(IEventController *piec) {
  if (piec == nullptr) return nullptr;
  CGuiObject *pgo = piec->goi_pgo;
  return guiIsObjectOfType(pgo, mdGetType<CEventController>()) ? static_cast<CEventController *>(pgo) : nullptr;
}

// May return null, so test the result before calling a hook on it. The searches need no such test,
// as they compare with a regulator already known not to be null.
CEventRegulator *RegulatorOf(const CRegulatorHolder &rh) {
  return static_cast<CEventRegulator *>(static_cast<CObject *>(hdlHandleToPointer(rh.rh_herRegulator)));
}

// Moves the global holders of one scope into another, visiting from the last.
void MoveGlobals(CRegulatorScope *prsFrom, CRegulatorScope *prsTo) {
  CStaticStackArray<CRegulatorHolder> &arh = prsFrom->rs_arhRegulators;
  // Going down from the last index keeps the indexes still to be visited valid after RemoveAt.
  // Globals A and B of equal priority arrive as B, A; PushScope reverses them in the same way, so
  // a push followed by a pop restores A, B. The target is left unsorted, and the caller must call
  // Sort.
  for (INDEX i = arh.Count() - 1; i >= 0; i--) {
    if (!arh[i].rh_bGlobal) continue;
    prsTo->rs_arhRegulators.Push(arh[i]);
    arh.RemoveAt(i);
  }
}
}  // namespace

void IEventController::AddRegulator(IEventController *piec, CEventRegulator *per, INDEX iPriority, BOOL bGlobal) {
  CEventController *pec = ControllerOf(piec);
  if (CODEGUARD_FAILS(pec != nullptr)) return;
  CRegulatorScope *prs = pec->GetTopScope();
  if (CODEGUARD_FAILS(per != nullptr && prs != nullptr)) return;
  // The holder is complete before OnActivate runs. Do not use rh after that call: a hook that adds
  // another regulator may move the array's storage.
  CRegulatorHolder &rh = prs->rs_arhRegulators.Push();
  rh.rh_bGlobal = bGlobal;
  rh.rh_iPriority = iPriority;
  rh.rh_herRegulator = hdlPointerToHandle(per);
  per->OnActivate();
  prs->Sort();
}

// Searches the top scope only and reports a regulator it does not find there. Global regulators
// travel with the top scope, so they can be removed this way even after further pushes; for a
// local one that may lie deeper, use RemoveRegulatorFromAnyScope.
void IEventController::RemoveRegulator(IEventController *piec, CEventRegulator *per) {
  CEventController *pec = ControllerOf(piec);
  if (CODEGUARD_FAILS(pec != nullptr)) return;
  CRegulatorScope *prs = pec->GetTopScope();
  if (CODEGUARD_FAILS(per != nullptr && prs != nullptr)) return;
  CStaticStackArray<CRegulatorHolder> &arh = prs->rs_arhRegulators;
  INDEX iFound = -1;
  for (INDEX i = 0; i < arh.Count() && iFound < 0; i++) {
    if (RegulatorOf(arh[i]) == per) iFound = i;
  }
  if (CODEGUARD_FAILS(iFound >= 0)) return;
  per->OnDeactivate();
  arh.RemoveAt(iFound);
  prs->Sort();
}

BOOL IEventController::RemoveRegulatorFromAnyScope(IEventController *piec, CEventRegulator *per) {
  CEventController *pec = ControllerOf(piec);
  if (CODEGUARD_FAILS(pec != nullptr && per != nullptr)) return FALSE;
  CDynamicContainer<CRegulatorScope> &crs = pec->ec_crsRegulatorStack;
  for (INDEX iScope = crs.Count() - 1; iScope >= 0; iScope--) {
    CStaticStackArray<CRegulatorHolder> &arh = crs[iScope]->rs_arhRegulators;
    for (INDEX i = 0; i < arh.Count(); i++) {
      if (RegulatorOf(arh[i]) != per) continue;
      if (iScope == crs.Count() - 1) {
        RemoveRegulator(piec, per);
      } else {
        // A regulator in a lower scope had its OnDeactivate when the scope above was pushed, so it
        // is taken out without a second call. In the top scope it is still active, and
        // RemoveRegulator makes that call.
        arh.RemoveAt(i);
      }
      return TRUE;
    }
  }
  return FALSE;
}

// Globals change scope without any hook, since they stay active throughout. Locals get
// OnDeactivate but keep their holders, which is how PopScope knows whom to activate again. With
// local L and global G in the old top, G moves up and L stays below, switched off.
void IEventController::PushScope(IEventController *piec) {
  CEventController *pec = ControllerOf(piec);
  if (CODEGUARD_FAILS(pec != nullptr)) return;
  CRegulatorScope *prsBelow = pec->GetTopScope();
  CRegulatorScope *prsNew = pec->CreateScope();
  pec->ec_crsRegulatorStack.Add(prsNew);
  if (prsBelow != nullptr) {
    CStaticStackArray<CRegulatorHolder> &arh = prsBelow->rs_arhRegulators;
    for (INDEX i = arh.Count() - 1; i >= 0; i--) {
      if (arh[i].rh_bGlobal) {
        prsNew->rs_arhRegulators.Push(arh[i]);
        arh.RemoveAt(i);
        continue;
      }
      CEventRegulator *per = RegulatorOf(arh[i]);
      if (per != nullptr) per->OnDeactivate();
    }
  }
  prsNew->Sort();
}

void IEventController::PopScope(IEventController *piec) {
  CEventController *pec = ControllerOf(piec);
  if (CODEGUARD_FAILS(pec != nullptr)) return;
  CDynamicContainer<CRegulatorScope> &crs = pec->ec_crsRegulatorStack;
  if (CODEGUARD_FAILS(crs.Count() > 0)) return;
  CRegulatorScope *prsTop = crs[crs.Count() - 1];
  CRegulatorScope *prsBelow = crs.Count() > 1 ? crs[crs.Count() - 2] : nullptr;
  if (prsBelow != nullptr) {
    // Globals have to move before the scope is deleted, as their holders would go with it. When
    // the last scope is popped there is nowhere to move them, and they leave the controller too.
    MoveGlobals(prsTop, prsBelow);
    prsBelow->Sort();
  }
  crs.RemoveOrdered(prsTop);
  pec->DeleteScope(prsTop);
  if (prsBelow == nullptr) return;
  // Copies: an activation hook may change the scope.
  const CStaticStackArray<CRegulatorHolder> arh = prsBelow->rs_arhRegulators;
  // This runs once the old top is off the stack, so a hook that adds a regulator reaches the scope
  // now on top. Globals are skipped because they were not deactivated by the push.
  for (INDEX i = 0; i < arh.Count(); i++) {
    if (arh[i].rh_bGlobal) continue;
    CEventRegulator *per = RegulatorOf(arh[i]);
    if (per != nullptr) per->OnActivate();
  }
}

void CRegulatorScope::Sort(void) {
  CStaticStackArray<CRegulatorHolder> &arh = rs_arhRegulators;
  // The early return also keeps &arh[0] from being taken on an empty array.
  if (arh.Count() < 2) return;
  // Equal priorities keep the order in which they came.
  std::stable_sort(&arh[0], &arh[0] + arh.Count(), [](const CRegulatorHolder &rhA, const CRegulatorHolder &rhB) {
    return rhA.rh_iPriority > rhB.rh_iPriority;
  });
}

// Deletes the scopes with their holders; the regulators themselves belong to whoever made them.
CEventController::~CEventController(void) {
  for (INDEX i = ec_crsRegulatorStack.Count() - 1; i >= 0; i--) DeleteScope(ec_crsRegulatorStack[i]);
}

BOOL CEventController::HandleMessage(IDENT) { return FALSE; }
BOOL CEventController::OnPreTerminate(void) { return FALSE; }
BOOL CEventController::OnTerminate(void) { return FALSE; }
BOOL CEventController::OnDestroyed(void) { return FALSE; }

CRegulatorScope *CEventController::CreateScope(void) { return new (mdGetType<CRegulatorScope>()) CRegulatorScope; }

void CEventController::DeleteScope(CRegulatorScope *prs) { memDeleteObject(prs); }

CRegulatorScope *CEventController::GetTopScope(void) {
  const INDEX ct = ec_crsRegulatorStack.Count();
  return ct > 0 ? ec_crsRegulatorStack[ct - 1] : nullptr;
}

// Appends handles in priority order without clearing the array first. Callers get handles because
// a regulator may vanish while the list is worked through: resolve each with
// guiRegulatorFromHandle just before use and skip a null.
void CEventController::GetActiveRegulators(CStaticStackArray<ULONG> &aher, CDataType *pdtClass) {
  CRegulatorScope *prs = GetTopScope();
  if (prs == nullptr) return;
  for (INDEX i = 0; i < prs->rs_arhRegulators.Count(); i++) {
    CEventRegulator *per = RegulatorOf(prs->rs_arhRegulators[i]);
    if (per != nullptr && guiIsObjectOfType(per, pdtClass)) aher.Push(prs->rs_arhRegulators[i].rh_herRegulator);
  }
}

CEventRegulator *guiRegulatorFromHandle(ULONG herRegulator) {
  return static_cast<CEventRegulator *>(static_cast<CObject *>(hdlHandleToPointer(herRegulator)));
}

CEventRegulator::~CEventRegulator(void) {}
// Both hooks do nothing by default, so a regulator needs its own only if it has work to do when it
// becomes active or inactive.
void CEventRegulator::OnActivate(void) {}
void CEventRegulator::OnDeactivate(void) {}

SVC_SERVICE(DovuvaDuz, gui_svcEventController, "EventController", "DovuvaDUZ", 0, 9, SST_AUTOMATIC, nullptr, nullptr)

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IEventController, IGuiObject, 1)
  MD_END_CLASS()
  MD_STRUCT(CRegulatorHolder, 1)
    MD_MEMBER(BOOL, rh_bGlobal, 1, 0)
    MD_MEMBER(INDEX, rh_iPriority, 2, 0)
    MD_MEMBER(ULONG, rh_herRegulator, 3, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(CRegulatorScope, CObject, 1)
    MD_MEMBER(CStaticStackArray<CRegulatorHolder>, rs_arhRegulators, 1, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(CEventController, CGuiObject, 1)
    MD_MEMBER(CDynamicContainer<CRegulatorScope>, ec_crsRegulatorStack, 1, SMF_DONTSAVE | SMF_OWNED)
  MD_END_CLASS()
  MD_CLASS(CEventRegulator, CObject, 1)
  MD_END_CLASS()
}
