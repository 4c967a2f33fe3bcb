/*
 * Examines a world that has just been read, before other code follows its links. The state
 * manager's schedule comes first; then the read's own objects are sorted into aspects and records,
 * and the parent chain and child list of each are walked with a limit on the steps. When something
 * is wrong the links concerned are cleared before the error is thrown, so that cleaning up after
 * the failed read does not follow them. TreeOf lets one set of templates serve both kinds of tree.
 */
#include "engine/world/world_file_check.h"

#include <vector>

#include "core/errors/exception.h"
#include "core/meta/types/data_type.h"
#include "core/meta/files/meta_loader.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/files/stored_type.h"
#include "engine/world/aspect.h"
#include "engine/world/entity_properties.h"
#include "engine/world/scripting_domain.h"
#include "engine/world/state_manager.h"
#include "engine/world/world.h"

namespace {
// Parent, first child and next sibling of a node of either tree.
template <class T> struct TreeOf;
// The accessors return references, so CutLinks can clear the links through the same functions that
// the walks read them with.
template <> struct TreeOf<CAspect> {
  static CAspect *&Parent(CAspect *p) { return p->as_pasParent; }
  static CAspect *&FirstChild(CAspect *p) { return p->as_pasFirstChild; }
  static CAspect *&NextSibling(CAspect *p) { return p->as_pasNextSibling; }
};
template <> struct TreeOf<CEntityProperties> {
  static CEntityProperties *&Parent(CEntityProperties *p) { return p->ep_pepParent; }
  static CEntityProperties *&FirstChild(CEntityProperties *p) { return p->ep_pepFirstChild; }
  static CEntityProperties *&NextSibling(CEntityProperties *p) { return p->ep_pepNextSibling; }
};

// TRUE when no walk from the node takes more steps than there are objects.
template <class T> BOOL IsSoundNode(T *pt, INDEX ctBound) {
  // A loop never reaches null, so the steps are counted. With a bound of 3, the fourth step up
  // means that some object was met twice.
  INDEX ct = 0;
  for (T *ptUp = TreeOf<T>::Parent(pt); ptUp != nullptr; ptUp = TreeOf<T>::Parent(ptUp)) {
    if (++ct > ctBound) return FALSE;
  }
  ct = 0;
  for (T *ptChild = TreeOf<T>::FirstChild(pt); ptChild != nullptr; ptChild = TreeOf<T>::NextSibling(ptChild)) {
    // The parent test also finds a child listed under two nodes, since it can name just one of
    // them.
    if (++ct > ctBound || TreeOf<T>::Parent(ptChild) != pt) return FALSE;
  }
  return TRUE;
}

// Cuts every node given, not just the damaged one, because a good node may link to a bad one.
template <class T> void CutLinks(const std::vector<T *> &apt) {
  for (T *pt : apt) {
    TreeOf<T>::Parent(pt) = nullptr;
    TreeOf<T>::FirstChild(pt) = nullptr;
    TreeOf<T>::NextSibling(pt) = nullptr;
  }
}

template <class T> BOOL AreSoundTrees(const std::vector<T *> &apt, INDEX ctBound) {
  for (T *pt : apt) {
    if (!IsSoundNode(pt, ctBound)) return FALSE;
  }
  return TRUE;
}
}  // namespace

namespace {
// -1 means no entry, so with 4 entries the range is -1 to 3.
BOOL IsEntryIndex(INDEX i, INDEX ctEntries) { return i >= -1 && i < ctEntries; }

// The schedule's indices all name entries (or none), and the list from the
// head reaches the tail, visiting each entry once and agreeing with the
// backward links.
BOOL IsSoundSchedule(const CEntryList &enl) {
  const INDEX ctEntries = enl.enl_asmeEntries.Count();
  if (!IsEntryIndex(enl.enl_iHead, ctEntries) || !IsEntryIndex(enl.enl_iTail, ctEntries)) return FALSE;
  if ((enl.enl_iHead == -1) != (enl.enl_iTail == -1)) return FALSE;
  // Entries outside the list are checked too, and all of it before the walk below uses the links
  // as indices.
  for (INDEX i = 0; i < ctEntries; i++) {
    const CSMEntry &sme = enl.enl_asmeEntries[i];
    if (!IsEntryIndex(sme.sme_iNextEntry, ctEntries) || !IsEntryIndex(sme.sme_iPrevEntry, ctEntries)) return FALSE;
  }
  for (INDEX i = 0; i < enl.enl_aiFreeSlots.Count(); i++) {
    // A free slot must name a real entry, so -1 is refused here.
    if (enl.enl_aiFreeSlots[i] < 0 || enl.enl_aiFreeSlots[i] >= ctEntries) return FALSE;
  }
  std::vector<bool> abVisited(size_t(ctEntries), false);
  // Starting at -1 demands that the head has no predecessor. For a list of 2 then 0, entry 2 must
  // point back to -1, entry 0 to 2, and the tail must be 0.
  INDEX iPrevious = -1;
  for (INDEX i = enl.enl_iHead; i != -1; i = enl.enl_asmeEntries[i].sme_iNextEntry) {
    if (abVisited[size_t(i)] || enl.enl_asmeEntries[i].sme_iPrevEntry != iPrevious) return FALSE;
    abVisited[size_t(i)] = true;
    iPrevious = i;
  }
  // With an empty list the walk takes no step and -1 meets a tail of -1.
  return iPrevious == enl.enl_iTail;
}

// A refused schedule is emptied, so that removing the read's objects from
// it cannot follow its broken links.
void ClearSchedule(CEntryList &enl) {
  enl.enl_asmeEntries.Clear();
  enl.enl_aiFreeSlots.Clear();
  enl.enl_iHead = -1;
  enl.enl_iTail = -1;
}
}  // namespace

void wldCheckReadWorld(CWorld *pwo) {
  CStateManager *pstm =
      pwo != nullptr && pwo->wo_psdScripting != nullptr ? pwo->wo_psdScripting->sd_pstmStateManager : nullptr;
  if (pstm != nullptr && !IsSoundSchedule(pstm->stm_enlEntries)) {
    ClearSchedule(pstm->stm_enlEntries);
    excThrowF("World file '%1' is damaged: its schedule of script objects is broken.",
              mdGetCurrentReadStreamDescription());
  }

  CDataType *pdtAspect = mdGetType<CAspect>();
  CDataType *pdtProperties = mdGetType<CEntityProperties>();
  std::vector<CAspect *> apas;
  std::vector<CEntityProperties *> apep;
  const INDEX ctObjects = mdGetLoaderObjectCount();
  for (INDEX i = 0; i < ctObjects; i++) {
    // Externals are left out, so that CutLinks does not change objects the read did not create.
    if (mdIsLoaderObjectExternal(i)) continue;
    const CMetaPointer mp = mdGetLoaderObject(i);
    if (mp.mp_pvObject == nullptr) continue;
    CDataType *pdt = mdGetCurrentType(mp.mp_pdtType);
    if (CDataType::IsDerivedFrom(pdt, pdtAspect)) {
      apas.push_back(static_cast<CAspect *>(static_cast<CObject *>(mp.mp_pvObject)));
    } else if (CDataType::IsDerivedFrom(pdt, pdtProperties)) {
      apep.push_back(static_cast<CEntityProperties *>(static_cast<CObject *>(mp.mp_pvObject)));
    }
  }
  // The bound is the whole table, externals included; it may be generous, but a loop exceeds it
  // all the same.
  if (AreSoundTrees(apas, ctObjects) && AreSoundTrees(apep, ctObjects)) return;
  CutLinks(apas);
  CutLinks(apep);
  excThrowF("World file '%1' is damaged: a parent chain or a child list loops or disagrees with the parent links.",
            mdGetCurrentReadStreamDescription());
}
