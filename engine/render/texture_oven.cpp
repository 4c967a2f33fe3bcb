/*
 * Fills a texture through a baker for a model instance and hands the texture and its UV map to the
 * shader arguments. Apply binds the two values under their destination identifiers; UpdateInstance
 * resolves the texture, gives it a size if it has none, lets the baker write the texels and queues
 * the upload. Both read the same members, so the texture that is baked is the one that is bound.
 * The modifier owns its baker, and copies get a clone of it.
 */
#include "engine/render/texture_oven.h"

#include <vector>

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/resources/resource_file.h"
#include "engine/render/modifier_stack.h"
#include "engine/render/resolve_in_place.h"
#include "platform/textures/base_texture.h"
#include "platform/textures/texture_upload.h"

namespace {
// The size an oven texture that has none is made with.
constexpr PIX OVEN_DEFAULT_SIZE = 256;
}  // namespace

CTextureOvenShaderModifier::~CTextureOvenShaderModifier() { bkrDeleteBaker(sm_ptbBaker); }

void CTextureOvenShaderModifier::CopyFrom(const CShaderModifier &sm) {
  const CTextureOvenShaderModifier *p = dynamic_cast<const CTextureOvenShaderModifier *>(&sm);
  // Copying onto itself must stop here: further down the own baker is deleted before the source's
  // is cloned.
  if (CODEGUARD_FAILS(p != nullptr) || p == this) return;
  sm_idDstTex = p->sm_idDstTex;
  sm_idDstMap = p->sm_idDstMap;
  sm_valMap.value = p->sm_valMap.value;
  sm_valTex.value = p->sm_valTex.value;
  bkrDeleteBaker(sm_ptbBaker);
  sm_ptbBaker = bkrCloneBaker(p->sm_ptbBaker);
}

CShaderModifier *CTextureOvenShaderModifier::Clone(void) const {
  CTextureOvenShaderModifier *p = new (mdGetType<CTextureOvenShaderModifier>()) CTextureOvenShaderModifier;
  p->CopyFrom(*this);
  return p;
}

void CTextureOvenShaderModifier::Apply(void) {
  shaSetModifierValue(IDENT(), sm_idDstMap, &sm_valMap);
  shaSetModifierValue(IDENT(), sm_idDstTex, &sm_valTex);
}

void CTextureOvenShaderModifier::UpdateInstance(CModelInstance *pmi, const Matrix34f &mPlacement) {
  if (sm_ptbBaker == nullptr) return;
  CResource *pres = renResolveInPlace(sm_valTex.value);
  // The test is for this very type, not for anything derived from it, and guards the cast below.
  if (pres == nullptr || pres->mdGetDataType() != mdGetType<CBaseTexture>()) return;
  CBaseTexture *ptex = static_cast<CBaseTexture *>(pres);

  if (ptex->GetWidth() < 1 || ptex->GetHeight() < 1) {
    ptex->Create(OVEN_DEFAULT_SIZE, OVEN_DEFAULT_SIZE, TexFormat(0), 0);
    ptex->SetWrapping(GFX_CLAMP, GFX_CLAMP);
  }

  CBakeTarget bt;
  bt.bt_pixWidth = ptex->GetWidth();
  bt.bt_pixHeight = ptex->GetHeight();
  bt.bt_ptexTexture = ptex;
  bt.bt_pmiInstance = pmi;
  bt.bt_mPlacement = mPlacement;
  bt.bt_idUVMap = sm_valMap.value;
  // An editor that holds the texture's pixels sees the bake in them;
  // otherwise the bake replaces the content.
  std::vector<COLOR> acolOwn;
  const BOOL bRetained = ptex->tx_pulPixels != nullptr && ptex->HasFlag(TXF_MODIFIED);
  if (bRetained) {
    bt.bt_pcolTexels = ptex->tx_pulPixels;
  } else {
    // Texels the baker leaves alone come out as 0 here, while in the retained branch they keep
    // their earlier value.
    acolOwn.assign(size_t(bt.TexelCount()), 0);
    bt.bt_pcolTexels = acolOwn.data();
    ptex->ClearFlags(TXF_MODIFIED);
  }

  sm_ptbBaker->Bake(bt);

  if (!bRetained) ptex->SetPixels(acolOwn.data());
  texQueueUpload(ptex);
  CResourceFile *prf = ptex->GetFile();
  // Each bake counts as a change of the file that holds the texture.
  if (prf != nullptr) prf->rf_slChangeCounter++;
}

// clang-format off
MD_DECLARATIONS(Engine) {
  MD_CLASS(CTextureOvenShaderModifier, CShaderModifier, 3)
    MD_CAPTION("Texture Oven")
    MD_MEMBER(CShaderArgValTexture, sm_valTex, 1, SMF_AUTOROUTED, "Texture")
    MD_MEMBER(IDENT, sm_idDstTex, 2, 0, "Texture dst")
    MD_MEMBER(CShaderArgValUVMap, sm_valMap, 3, SMF_AUTOROUTED, "UVmap")
    MD_MEMBER(IDENT, sm_idDstMap, 4, 0, "UVmap dst")
    MD_MEMBER(CTextureBaker *, sm_ptbBaker, 5, SMF_NEW | SMF_DELETE | SMF_EDIT | SMF_OWNED, "Baker")
  MD_END_CLASS()
}
// clang-format on
