/*
 * Empties the owning list of typed objects and registers its type. Entries without a valid object
 * are skipped, and the storage goes last.
 */
#include "gui/dialogs/meta_container.h"

#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"

void CMetaContainer::Clear(void) {
  for (INDEX i = mc_ampObjects.Count() - 1; i >= 0; i--) {
    const CMetaPointer mp = mc_ampObjects[i];
    if (mp.IsValid()) mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
  }
  mc_ampObjects.Clear();
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CMetaContainer, CObject, 1)
  MD_END_CLASS()
}
