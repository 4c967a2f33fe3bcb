#include "engine/model/model_configuration.h"

#include "core/meta/types/declare.h"

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CMeshInstance, 2)
    MD_MEMBER(Ptr<CMesh>, mshi_spMesh, 1, SMF_NEW | SMF_NONE | SMF_BROWSE)
  MD_END_CLASS()

  MD_CLASS(CModelConfiguration, CResource, 1)
    MD_MEMBER(CStaticArray<CMeshInstance>, mc_amshMeshes, 3, SMF_NEW | SMF_RESIZE | SMF_REARRANGE)
    MD_MEMBER(Box3f, mc_boxBoundingBox, 1, 0)
    MD_MEMBER(FLOAT, mc_fFadeOutStart, 6, 0)
    MD_MEMBER(FLOAT, mc_fMaxDistance, 12, 0)
  MD_END_CLASS()
}
