/*
 * Gives new components an id from the clock and new mixers an empty component list, and describes
 * the members of both to the type system.
 */
#include "engine/render/material_mixer.h"

#include "core/meta/types/declare.h"
#include "core/time/timer.h"

// Keeps the low 32 bits of the time value, so components made at the same clock reading share an
// id.
CMaterialComponent::CMaterialComponent(void)
    : mc_iUniqueID(INDEX(ULONG(UQUAD(timGetCurrentTime().value) & 0xFFFFFFFFu))) {}

CMaterialMixer::CMaterialMixer(void) { mm_amcComponents.SetGrowStep(16); }

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CMaterialComponent, 2)
    MD_CAPTION("Material component")
    MD_MEMBER(BOOL, mc_bResetMixer, 1, 0, "Clear previous")
    MD_MEMBER(INDEX, mc_iPriority, 2, 0, "Priority")
    MD_MEMBER(INDEX, mc_iUniqueID, 3, 0)
    MD_MEMBER(Ptr<CShaderPreset>, mc_pspMaterial, 4, SMF_NEW | SMF_NONE | SMF_BROWSE, "Material")
  MD_END_CLASS()

  MD_STRUCT(CMaterialMixer, 1)
    MD_MEMBER(BOOL, mm_bCached, 1, 0)
    MD_MEMBER(BOOL, mm_bCombineResult, 2, 0)
    MD_MEMBER(BOOL, mm_bOpaqueMaterial, 3, 0)
    MD_MEMBER(Ptr<CShaderPreset>, mm_pspResult, 4, 0)
    MD_MEMBER(CStaticStackArray<CMaterialComponent>, mm_amcComponents, 5, 0)
  MD_END_CLASS()
}
