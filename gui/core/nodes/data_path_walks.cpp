/*
 * Walks a data path from its starting object down to the final value, one step at a time, treating
 * each value as a member of the one before. guiDataPathNotify reports a change along the way and
 * can be stopped early. guiDataPathWrite reports a write, calls the registered observers at each
 * level and raises the change counter of one resource file. Both end at the first level that does
 * not resolve.
 */
#include "gui/core/nodes/data_path_walks.h"

#include "core/containers/static_stack_array.h"
#include "core/meta/types/type_operations.h"
#include "core/resources/resource_file.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/meta/data_path_root.h"

namespace {
struct DataPathObserver {
  GuiDataPathObserver dpo_pfObserver = nullptr;
  void *dpo_pvUserData = nullptr;
};

CStaticStackArray<DataPathObserver> &Observers(void) {
  static CStaticStackArray<DataPathObserver> adpo;
  return adpo;
}

// The value of the path for the object after the first iLevel steps.
CMetaPointer Level(const CDataPath &dp, INDEX iObject, INDEX iLevel) {
  // ResolveFrom takes the number of steps to leave off the end. With three elements, level 0
  // passes 3 and gives the starting object, while level 3 passes 0 and gives the final value.
  return dp.ResolveFrom(iObject, dp.dp_adpeElements.Count() - iLevel);
}

void RaiseChangeCounter(CResourceFile *prf) {
  if (prf != nullptr) prf->rf_slChangeCounter++;
}
}  // namespace

void guiAddDataPathObserver(GuiDataPathObserver pfObserver, void *pvUserData) {
  CStaticStackArray<DataPathObserver> &adpo = Observers();
  adpo.SetGrowStep(16);
  DataPathObserver &dpo = adpo.Push();
  dpo.dpo_pfObserver = pfObserver;
  dpo.dpo_pvUserData = pvUserData;
}

void guiRemoveDataPathObserver(GuiDataPathObserver pfObserver, void *pvUserData) {
  CStaticStackArray<DataPathObserver> &adpo = Observers();
  for (INDEX i = 0; i < adpo.Count(); i++) {
    if (adpo[i].dpo_pfObserver != pfObserver || adpo[i].dpo_pvUserData != pvUserData) continue;
    // The last entry fills the gap, so order is not kept: removing A from A, B, C leaves C, B.
    // Callback and user data must both match, and one call removes one registration.
    adpo[i] = adpo[adpo.Count() - 1];
    adpo.ssa_ctUsed--;
    return;
  }
}

INDEX guiGetDataPathObserverCount(void) { return Observers().Count(); }

INDEX guiDataPathNotify(const CDataPath &dp, INDEX iObject) {
  CMetaPointer mpOwner = Level(dp, iObject, 0);
  if (!mpOwner.IsValid()) return 0;
  for (INDEX iLevel = 1; iLevel <= dp.dp_adpeElements.Count(); iLevel++) {
    const CMetaPointer mpMember = Level(dp, iObject, iLevel);
    if (!mpMember.IsValid()) break;
    // A nonzero answer ends the walk, so deeper levels are not told.
    if (mdNotifyChange(mpMember.mp_pdtType, mpMember.mp_pvObject, mpOwner.mp_pdtType, mpOwner.mp_pvObject) != 0) {
      break;
    }
    mpOwner = mpMember;
  }
  return 0;
}

void guiDataPathWrite(const CDataPath &dp, INDEX iObject) {
  BOOL bMarked = FALSE;
  CMetaPointer mpOwner = Level(dp, iObject, 0);
  for (INDEX iLevel = 1; mpOwner.IsValid() && iLevel <= dp.dp_adpeElements.Count(); iLevel++) {
    const CMetaPointer mpMember = Level(dp, iObject, iLevel);
    if (!mpMember.IsValid()) break;
    mdNotifyWrittenThrough(mpMember.mp_pdtType, mpMember.mp_pvObject, mpOwner.mp_pdtType, mpOwner.mp_pvObject);
    // Only the first resource file met going down is marked, so one write raises at most one
    // counter by one.
    if (!bMarked && CDataType::IsDerivedFrom(mpMember.mp_pdtType, mdGetType<CResourceFile>())) {
      RaiseChangeCounter(static_cast<CResourceFile *>(mpMember.mp_pvObject));
      bMarked = TRUE;
    }
    // An observer may add or remove observers: the list is read afresh.
    for (INDEX i = 0; i < Observers().Count(); i++) {
      // Copied so that the call does not depend on the entry staying in place while the observer
      // changes the list.
      const DataPathObserver dpo = Observers()[i];
      dpo.dpo_pfObserver(dpo.dpo_pvUserData, mpMember.mp_pdtType, mpMember.mp_pvObject, mpOwner.mp_pdtType,
                         mpOwner.mp_pvObject);
    }
    mpOwner = mpMember;
  }
  // No member on the path was a resource file, so the file that the root names for this object is
  // marked instead. It may be null, which RaiseChangeCounter ignores.
  if (!bMarked && dp.HasRoot()) RaiseChangeCounter(dp.dp_pdprRoot->GetObjectFile(iObject));
}
