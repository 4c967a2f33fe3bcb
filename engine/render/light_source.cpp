#include "engine/render/light_source.h"

#include "core/meta/types/declare.h"
#include "engine/render/rendering_domain.h"
#include "engine/world/world.h"

CLightSource::~CLightSource() {
  if (ls_prdDomain != nullptr) ls_prdDomain->RemoveLight(this);
}

void CLightSource::OnPlacementChanged(void) {
  CAspect::OnPlacementChanged();
  CWorld *pwo = wldGetCurrentWorld();
  CRenderingDomain *prd = ls_prdDomain != nullptr ? ls_prdDomain : (pwo != nullptr ? pwo->wo_prdRendering : nullptr);
  if (prd != nullptr) prd->AddLight(this);
}

void CLightSource::PropagatePlacement(const QuatVect &qvPrevious, const QuatVect &qvNew) {
  if (ls_prdDomain != nullptr) ls_prdDomain->UpdateLight(this);
  CAspect::PropagatePlacement(qvPrevious, qvNew);
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CLightSource, CAspect, 4)
    MD_MEMBER(COLOR, ls_colDiffuse, 1, 0)
    MD_MEMBER(COLOR, ls_colAmbient, 2, 0)
    MD_MEMBER(BOOL, ls_bDarkLight, 3, 0)
    MD_MEMBER(BOOL, ls_bDontCastShadows, 4, 0)
    MD_MEMBER(BOOL, ls_bLightMap, 5, 0)
    MD_MEMBER(FLOAT, ls_fDynamic, 6, 0)
    MD_MEMBER(INDEX, ls_iEntry, 7, 0)
  MD_END_CLASS()
}
