#include "gui/augments/commands/meta_container.h"

#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"

CMetaContainer::CMetaContainer(void) { mc_ampObjects.SetGrowStep(16); }

CMetaContainer::~CMetaContainer(void) { Clear(); }

void CMetaContainer::Add(const CMetaPointer &mp) { mc_ampObjects.Push(mp); }

void CMetaContainer::Clear(void) {
  // Taken out before each deletion, so a destructor that reaches the
  // container never meets an object being deleted.
  while (mc_ampObjects.Count() > 0) {
    const CMetaPointer mp = mc_ampObjects[mc_ampObjects.Count() - 1];
    mc_ampObjects.RemoveAt(mc_ampObjects.Count() - 1);
    if (mp.IsValid()) mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
  }
  mc_ampObjects.Clear();
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CMetaContainer, CObject, 1)
  MD_END_CLASS()
}
