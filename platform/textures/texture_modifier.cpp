/*
 * Stands in for another texture while keeping its own addressing, so one texture can be drawn with
 * different wrapping in different places. Queries about size, flags, format, pixels and the API
 * handle go through Modified, which also swaps a proxy for its target, while the wrapping calls
 * use the object's own fields. Without a modified texture, the forwarded queries answer zero,
 * FALSE or null.
 */
#include "platform/textures/texture_modifier.h"

#include "core/meta/types/declare.h"
#include "platform/textures/texture_list.h"

// By the time a base class destructor runs, the overrides of this class are gone, so the texture
// leaves the list here, while a walk's virtual calls still reach them.
CTextureModifier::~CTextureModifier() { texUnlistTexture(this); }

// The result of Resolve is stored back, so later calls find the target directly and do not resolve
// again unless the target carries RSF_RESOLVE itself.
CTexture *CTextureModifier::Modified(void) {
  CTexture *ptex = txm_ptxTexture.Get();
  if (ptex == nullptr || !(ptex->so_ulFlags & RSF_RESOLVE)) return ptex;
  CTexture *ptexResolved = static_cast<CTexture *>(static_cast<CResource *>(ptex->Resolve()));
  txm_ptxTexture = ptexResolved;
  return ptexResolved;
}

PIX CTextureModifier::GetWidth(void) { return Modified() != nullptr ? Modified()->GetWidth() : 0; }
PIX CTextureModifier::GetHeight(void) { return Modified() != nullptr ? Modified()->GetHeight() : 0; }
BOOL CTextureModifier::HasMipmaps(void) { return Modified() != nullptr ? Modified()->HasMipmaps() : FALSE; }
BOOL CTextureModifier::HasAlpha(void) { return Modified() != nullptr ? Modified()->HasAlpha() : FALSE; }
BOOL CTextureModifier::IsCubeMap(void) { return Modified() != nullptr ? Modified()->IsCubeMap() : FALSE; }
BOOL CTextureModifier::IsLightMap(void) { return Modified() != nullptr ? Modified()->IsLightMap() : FALSE; }
BOOL CTextureModifier::IsNonPowerOf2(void) { return Modified() != nullptr ? Modified()->IsNonPowerOf2() : FALSE; }
BOOL CTextureModifier::IsConstant(void) { return Modified() != nullptr ? Modified()->IsConstant() : FALSE; }
BOOL CTextureModifier::IsResident(void) { return Modified() != nullptr ? Modified()->IsResident() : FALSE; }
SQUAD CTextureModifier::GetUsedMemory(void) { return Modified() != nullptr ? Modified()->GetUsedMemory() : 0; }
ULONG CTextureModifier::GetFlags(void) { return Modified() != nullptr ? Modified()->GetFlags() : 0; }
TexFormat CTextureModifier::GetFormat(void) { return Modified() != nullptr ? Modified()->GetFormat() : TexFormat(0); }
ULONG CTextureModifier::GetAPITexture(void) { return Modified() != nullptr ? Modified()->GetAPITexture() : 0; }
ULONG *CTextureModifier::GetPixels(BOOL bReadOnly) {
  return Modified() != nullptr ? Modified()->GetPixels(bReadOnly) : nullptr;
}

void CTextureModifier::GetWrapping(GfxTexWrap &eU, GfxTexWrap &eV) {
  eU = txm_eWrapU;
  eV = txm_eWrapV;
}

void CTextureModifier::SetWrapping(GfxTexWrap eU, GfxTexWrap eV) {
  txm_eWrapU = eU;
  // A zero second mode means the same as the first: GFX_CLAMP with 0 clamps both directions.
  // SetWrapV has no such rule and stores what it is given.
  txm_eWrapV = eV == 0 ? eU : eV;
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CTextureModifier, CTexture, 1)
    MD_MEMBER(Ptr<CTexture>, txm_ptxTexture, 1, 0)
    MD_MEMBER(GfxTexWrap, txm_eWrapU, 2, 0)
    MD_MEMBER(GfxTexWrap, txm_eWrapV, 3, 0)
    MD_MEMBER(COLOR, txm_colBorder, 4, 0)
  MD_END_CLASS()
}
