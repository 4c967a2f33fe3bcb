#include "engine/world/world_file_check.h"

#include <vector>

#include "core/errors/exception.h"
#include "core/meta/types/data_type.h"
#include "core/meta/files/meta_loader.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/files/stored_type.h"
#include "engine/world/aspect.h"
#include "engine/world/entity_properties.h"

namespace {
// Parent, first child and next sibling of a node of either tree.
template <class T>
struct TreeOf;
template <>
struct TreeOf<CAspect> {
  static CAspect *&Parent(CAspect *p) { return p->as_pasParent; }
  static CAspect *&FirstChild(CAspect *p) { return p->as_pasFirstChild; }
  static CAspect *&NextSibling(CAspect *p) { return p->as_pasNextSibling; }
};
template <>
struct TreeOf<CEntityProperties> {
  static CEntityProperties *&Parent(CEntityProperties *p) { return p->ep_pepParent; }
  static CEntityProperties *&FirstChild(CEntityProperties *p) { return p->ep_pepFirstChild; }
  static CEntityProperties *&NextSibling(CEntityProperties *p) { return p->ep_pepNextSibling; }
};

// TRUE when no walk from the node takes more steps than there are objects.
template <class T>
BOOL IsSoundNode(T *pt, INDEX ctBound) {
  INDEX ct = 0;
  for (T *ptUp = TreeOf<T>::Parent(pt); ptUp != nullptr; ptUp = TreeOf<T>::Parent(ptUp)) {
    if (++ct > ctBound) return FALSE;
  }
  ct = 0;
  for (T *ptChild = TreeOf<T>::FirstChild(pt); ptChild != nullptr; ptChild = TreeOf<T>::NextSibling(ptChild)) {
    if (++ct > ctBound || TreeOf<T>::Parent(ptChild) != pt) return FALSE;
  }
  return TRUE;
}

template <class T>
void CutLinks(const std::vector<T *> &apt) {
  for (T *pt : apt) {
    TreeOf<T>::Parent(pt) = nullptr;
    TreeOf<T>::FirstChild(pt) = nullptr;
    TreeOf<T>::NextSibling(pt) = nullptr;
  }
}

template <class T>
BOOL AreSoundTrees(const std::vector<T *> &apt, INDEX ctBound) {
  for (T *pt : apt) {
    if (!IsSoundNode(pt, ctBound)) return FALSE;
  }
  return TRUE;
}
}  // namespace

void wldCheckReadWorld(CWorld *) {
  CDataType *pdtAspect = mdGetType<CAspect>();
  CDataType *pdtProperties = mdGetType<CEntityProperties>();
  std::vector<CAspect *> apas;
  std::vector<CEntityProperties *> apep;
  const INDEX ctObjects = mdGetLoaderObjectCount();
  for (INDEX i = 0; i < ctObjects; i++) {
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
  if (AreSoundTrees(apas, ctObjects) && AreSoundTrees(apep, ctObjects)) return;
  CutLinks(apas);
  CutLinks(apep);
  excThrowF("World file '%1' is damaged: a parent chain or a child list loops or disagrees with the parent links.",
            mdGetCurrentReadStreamDescription());
}
