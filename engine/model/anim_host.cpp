/*
 * Releases an anim host's edit data through a replaceable handler when the host dies, and gives
 * neutral defaults for its virtual methods.
 */
#include "engine/model/anim_host.h"

#include "core/meta/types/declare.h"
#include "engine/hooks.h"
#include "engine/model/edit_data_handler.h"

IModelEditDataHandler *mdl_pehAnimHostEditData = nullptr;

CAnimHost::~CAnimHost() {
  CObject *pobjEdit = ah_peahEdit;
  // Edit data goes through the hook, not a plain delete, and before the anim sets are cleared.
  mdlReleaseEditData(mdl_pehAnimHostEditData, pobjEdit);
  ah_peahEdit = nullptr;
  ah_aasiAnimSets.Clear();
}

void CAnimHost::Notify(INDEX) {}

CResource *CAnimHost::GetOwner(void) { return nullptr; }

MD_DECLARATIONS(Engine) {
  MD_CLASS(CEditAnimHost, CObject, 1)
  MD_END_CLASS()

  MD_CLASS(CAnimHost, CObject, 1)
    MD_MEMBER(CStaticArray<CAnimSetInstance>, ah_aasiAnimSets, 1, SMF_NEW | SMF_RESIZE | SMF_REARRANGE | SMF_AUTOEXPAND,
              "AnimSets")
    MD_MEMBER(CEditAnimHost *, ah_peahEdit, 2, SMF_EDIT | SMF_OWNED)
  MD_END_CLASS()
}
