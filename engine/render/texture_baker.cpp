/*
 * Fills the texels of a bake target from a baker object: a flat colour, a tinted texture, a
 * gradient down the rows or over depth, a terrain surface, or an array that runs several bakers on
 * the same target in turn. Bake writes in place and returns no result. Clone makes a new object of
 * the same class through CloneBaker and CopyFrom, and SameClass keeps each CopyFrom from reading a
 * baker of another class. Clones are freed with bkrDeleteBaker.
 */
#include "engine/render/texture_baker.h"

#include <algorithm>
#include <vector>

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "engine/model/model_instance.h"
#include "engine/render/resolve_in_place.h"
#include "engine/world/height_map.h"
#include "engine/world/terrain_surface.h"
#include "platform/textures/image_processing.h"
#include "platform/textures/noise_texture.h"
#include "platform/textures/texture.h"

SQUAD CBakeTarget::TexelCount(void) const {
  // A negative size counts as empty; two negative sizes would otherwise multiply to a positive
  // count.
  if (bt_pixWidth < 0 || bt_pixHeight < 0 || bt_ctDepth < 0 || bt_ctFaces < 0) return 0;
  return SQUAD(bt_pixWidth) * bt_pixHeight * bt_ctDepth * bt_ctFaces;
}

void bkrDeleteBaker(CTextureBaker *ptb) {
  if (ptb != nullptr) memDeleteObject(ptb);
}

CTextureBaker *bkrCloneBaker(const CTextureBaker *ptb) { return ptb != nullptr ? ptb->Clone() : nullptr; }

void bkrFill(CBakeTarget &bt, COLOR col) {
  if (bt.bt_pcolTexels == nullptr) return;
  // Covers depth slices and faces too, whereas the texel loops further down write only the first
  // width x height texels.
  std::fill(bt.bt_pcolTexels, bt.bt_pcolTexels + bt.TexelCount(), col);
}

namespace {
// Null for a baker of another class; the CopyFrom methods here then return with their object
// unchanged.
template <class T> const T *SameClass(const CTextureBaker &tb) {
  const T *p = dynamic_cast<const T *>(&tb);
  if (CODEGUARD_FAILS(p != nullptr)) return nullptr;
  return p;
}

// The copy belongs to the caller. T must be the object's real class, which is why each class here
// overrides Clone for itself: a subclass without its own would come out as its base.
template <class T> CTextureBaker *CloneBaker(const T &tb) {
  T *p = new (mdGetType<T>()) T;
  p->CopyFrom(tb);
  return p;
}

// Every channel, alpha included, times the colour's over 128, at most 255:
// a colour of 0x80 in a channel leaves it as it was.
COLOR Tint(COLOR colTexel, COLOR colTint) {
  COLOR colResult = 0;
  for (INDEX iShift = 0; iShift < 32; iShift += 8) {
    const ULONG a = (colTexel >> iShift) & 0xFF, b = (colTint >> iShift) & 0xFF;
    // 0x40 with 0x40 gives 0x20. 0xFF with 0xFF gives 508, cut to 255 so that it does not spill
    // into the next channel.
    colResult |= std::min<ULONG>((a * b) >> 7, 255) << iShift;
  }
  return colResult;
}

// The gradient at v displaced by the noise under texel (j, i), v clamped to
// the gradient's range.
COLOR GradientTexel(const CGradient &gr, FLOAT fDisplace, FLOAT fStretch, CTexture *ptxNoise, FLOAT v, INDEX j, INDEX i,
                    INDEX w, INDEX h) {
  const FLOAT fNoise = texSampleNoise(FLOAT(j) / FLOAT(w), FLOAT(i) / FLOAT(h), 0, fStretch, ptxNoise);
  // Noise of 0.5 leaves v alone; with v = 0.5 and fDisplace = 0.2, noise 0 gives 0.4 and noise 1
  // gives 0.6.
  const FLOAT f = v + (fNoise - 0.5f) * fDisplace;
  // The test is negated so that NaN, for which f >= 0 is false, also ends at 0.
  return gr.GetColorAt(!(f >= 0.0f) ? 0.0f : std::min(f, 1.0f));
}

CString DescribeTerrainBaker(CDataType *, void *pv) {
  // pv is taken as the address of the CObject part, so the cast goes through CObject before going
  // down to the baker.
  const CTextureBakerTerrainTexture *ptb = static_cast<const CTextureBakerTerrainTexture *>(static_cast<CObject *>(pv));
  switch (ptb->tb_bdcDestination) {
    case BDC_RGB: return "RGB distribution";
    case BDC_R: return "'R' distribution";
    case BDC_G: return "'G' distribution";
    case BDC_B: return "'B' distribution";
    case BDC_A: return "'A' distribution";
  }
  return "Distribution";
}
}  // namespace

// ---- terrain distribution

CTextureBakerTerrainTexture::CTextureBakerTerrainTexture(void) = default;
CTextureBakerTerrainTexture::~CTextureBakerTerrainTexture() = default;

void CTextureBakerTerrainTexture::CopyFrom(const CTextureBaker &tb) {
  const CTextureBakerTerrainTexture *p = SameClass<CTextureBakerTerrainTexture>(tb);
  if (p == nullptr || p == this) return;
  tb_bdcDestination = p->tb_bdcDestination;
  // Only the pointer is copied: both bakers then refer to one surface.
  tb_ptsTerrainSurface = p->tb_ptsTerrainSurface;
}

CTextureBaker *CTextureBakerTerrainTexture::Clone(void) const { return CloneBaker(*this); }

void CTextureBakerTerrainTexture::Bake(CBakeTarget &bt) {
  CTerrainSurface *pts = renResolveInPlace(tb_ptsTerrainSurface);
  if (pts != nullptr) CTerrainSurface::Bake(bt, pts, tb_bdcDestination);
}

// ---- simple texture

void CTextureBakerSimpleTexture::CopyFrom(const CTextureBaker &tb) {
  const CTextureBakerSimpleTexture *p = SameClass<CTextureBakerSimpleTexture>(tb);
  if (p == nullptr || p == this) return;
  tb_colColor = p->tb_colColor;
  tb_ptxTexture = p->tb_ptxTexture;
  tb_fStretchU = p->tb_fStretchU;
  tb_fStretchV = p->tb_fStretchV;
}

CTextureBaker *CTextureBakerSimpleTexture::Clone(void) const { return CloneBaker(*this); }

void CTextureBakerSimpleTexture::Bake(CBakeTarget &bt) {
  if (bt.bt_pcolTexels == nullptr) return;
  CTexture *ptx = renResolveInPlace(tb_ptxTexture);
  const PIX pixSourceWidth = ptx != nullptr ? ptx->GetWidth() : 0;
  const PIX pixSourceHeight = ptx != nullptr ? ptx->GetHeight() : 0;
  const ULONG *pulSource = pixSourceWidth > 0 && pixSourceHeight > 0 ? ptx->GetPixels(TRUE) : nullptr;
  const PIX w = bt.bt_pixWidth, h = bt.bt_pixHeight;
  // Equal size without stretch is accepted even below two texels a side, such as 1 x 1 into 1 x 1.
  const BOOL bCopy = w == pixSourceWidth && h == pixSourceHeight && tb_fStretchU == 1.0f && tb_fStretchV == 1.0f;
  // The resampler needs two texels a side and positive stretches; a texture
  // it cannot use counts as none.
  const BOOL bResample = w >= 2 && h >= 2 && tb_fStretchU > 0.0f && tb_fStretchV > 0.0f;
  if (pulSource == nullptr || (!bCopy && !bResample)) {
    bkrFill(bt, tb_colColor);
    return;
  }
  imgResample(pulSource, bt.bt_pcolTexels, pixSourceWidth, pixSourceHeight, tb_fStretchU, tb_fStretchV, w, h);
  const SQUAD ct = SQUAD(w) * h;
  // Tinted in place after resampling. The flat fill above uses tb_colColor as it is, so 0x80808080
  // leaves a texture unchanged but gives mid grey where there is none.
  for (SQUAD i = 0; i < ct; i++) bt.bt_pcolTexels[i] = Tint(bt.bt_pcolTexels[i], tb_colColor);
}

// ---- simple colour

void CTextureBakerSimpleColor::CopyFrom(const CTextureBaker &tb) {
  const CTextureBakerSimpleColor *p = SameClass<CTextureBakerSimpleColor>(tb);
  if (p == nullptr || p == this) return;
  tb_colColor = p->tb_colColor;
}

CTextureBaker *CTextureBakerSimpleColor::Clone(void) const { return CloneBaker(*this); }

void CTextureBakerSimpleColor::Bake(CBakeTarget &bt) { bkrFill(bt, tb_colColor); }

// ---- gradients

void CGradientBaker::CopyFrom(const CTextureBaker &tb) {
  const CGradientBaker *p = SameClass<CGradientBaker>(tb);
  if (p == nullptr || p == this) return;
  tb_grGradient = p->tb_grGradient;
  tb_fDisplace = p->tb_fDisplace;
  tb_fDisplaceStretch = p->tb_fDisplaceStretch;
  tb_ptxNoiseTexture = p->tb_ptxNoiseTexture;
}

CTextureBaker *CGradientBaker::Clone(void) const { return CloneBaker(*this); }

void CGradientBaker::Bake(CBakeTarget &bt) {
  if (bt.bt_pcolTexels == nullptr) return;
  texLoadRandomNoise();
  CTexture *ptxNoise = renResolveInPlace(tb_ptxNoiseTexture);
  const INDEX w = bt.bt_pixWidth, h = bt.bt_pixHeight;
  for (INDEX i = 0; i < h; i++) {
    for (INDEX j = 0; j < w; j++) {
      // v goes by row: with h = 4 the rows get 0, 0.25, 0.5 and 0.75, so without displacement the
      // very end of the gradient is not reached.
      bt.bt_pcolTexels[SQUAD(i) * w + j] =
          GradientTexel(tb_grGradient, tb_fDisplace, tb_fDisplaceStretch, ptxNoise, FLOAT(i) / FLOAT(h), j, i, w, h);
    }
  }
}

void CHeightGradientBaker::CopyFrom(const CTextureBaker &tb) {
  const CHeightGradientBaker *p = SameClass<CHeightGradientBaker>(tb);
  if (p == nullptr || p == this) return;
  tb_grGradient = p->tb_grGradient;
  tb_fDisplace = p->tb_fDisplace;
  tb_fDisplaceStretch = p->tb_fDisplaceStretch;
  tb_ptxNoiseTexture = p->tb_ptxNoiseTexture;
}

CTextureBaker *CHeightGradientBaker::Clone(void) const { return CloneBaker(*this); }

void CHeightGradientBaker::Bake(CBakeTarget &bt) {
  // Sizes are checked up front because a negative product would turn into a huge size_t for the
  // vector below.
  if (bt.bt_pcolTexels == nullptr || bt.bt_pixWidth < 1 || bt.bt_pixHeight < 1) return;
  texLoadRandomNoise();
  CTexture *ptxNoise = renResolveInPlace(tb_ptxNoiseTexture);
  const INDEX w = bt.bt_pixWidth, h = bt.bt_pixHeight;
  // Depths start at 1, so a texel the height map leaves alone gets v = 1 - 1 = 0, the start of the
  // gradient before displacement.
  std::vector<FLOAT> afDepths(size_t(SQUAD(w) * h), 1.0f);
  const Box3f box = bt.bt_pmiInstance != nullptr ? mdlGetModelInstanceBox(bt.bt_pmiInstance) : Box3f{};
  terBakeHeightMap(bt.bt_mPlacement, w, h, box, afDepths.data());
  for (INDEX i = 0; i < h; i++) {
    for (INDEX j = 0; j < w; j++) {
      const SQUAD iTexel = SQUAD(i) * w + j;
      // Depth is turned round: 0.25 gives v = 0.75, so smaller depths lie nearer the gradient's
      // end.
      bt.bt_pcolTexels[iTexel] = GradientTexel(tb_grGradient, tb_fDisplace, tb_fDisplaceStretch, ptxNoise,
                                               1.0f - afDepths[size_t(iTexel)], j, i, w, h);
    }
  }
}

// ---- array

CArrayBaker::~CArrayBaker() {
  // The array owns its bakers; null entries do no harm, as bkrDeleteBaker passes over them.
  for (INDEX i = 0; i < tb_ctbBakers.Count(); i++) bkrDeleteBaker(tb_ctbBakers[i]);
}

void CArrayBaker::CopyFrom(const CTextureBaker &tb) {
  const CArrayBaker *p = SameClass<CArrayBaker>(tb);
  // The self test matters here: the loop below deletes this array's bakers, which would then be
  // the very ones to clone.
  if (p == nullptr || p == this) return;
  for (INDEX i = 0; i < tb_ctbBakers.Count(); i++) bkrDeleteBaker(tb_ctbBakers[i]);
  tb_ctbBakers.Clear();
  // Each baker is cloned, a nested array with all it holds, so the two arrays share no baker and
  // each can delete its own. A null entry is added as null.
  for (INDEX i = 0; i < p->tb_ctbBakers.Count(); i++) tb_ctbBakers.Add(bkrCloneBaker(p->tb_ctbBakers[i]));
}

CTextureBaker *CArrayBaker::Clone(void) const { return CloneBaker(*this); }

void CArrayBaker::Bake(CBakeTarget &bt) {
  // The order matters, since all bakers write to one target: one that sets every texel covers what
  // came before it.
  for (INDEX i = 0; i < tb_ctbBakers.Count(); i++) {
    if (tb_ctbBakers[i] != nullptr) tb_ctbBakers[i]->Bake(bt);
  }
}

// clang-format off
MD_DECLARATIONS(Engine) {
  // In the member lists below only the array's bakers carry SMF_OWNED, in step with its destructor
  // and its cloning; the texture and surface pointers do not, in step with the plain copies in
  // CopyFrom.
  MD_ENUM(BakeDestinationChannel, 0)
    MD_VALUE(BDC_RGB, "RGB channels")
    MD_VALUE(BDC_R, "R channel")
    MD_VALUE(BDC_G, "G channel")
    MD_VALUE(BDC_B, "B channel")
    MD_VALUE(BDC_A, "A channel")
  MD_END_ENUM()

  MD_ENUM(MixTexturesMode, 0)
    MD_VALUE(MTM_BLEND, "Blend")
    MD_VALUE(MTM_SHADE, "Shade")
    MD_VALUE(MTM_ADD, "Add")
    MD_VALUE(MTM_MULTIPLY, "Multiply")
    MD_VALUE(MTM_GRAYFADE, "GrayFade")
    MD_VALUE(MTM_TEXTURE_1, "Texture 1")
    MD_VALUE(MTM_TEXTURE_2, "Texture 2")
  MD_END_ENUM()

  MD_CLASS(CTextureBaker, CObject, 1)
  MD_END_CLASS()

  MD_CLASS(CTextureBakerTerrainTexture, CTextureBaker, 2)
    MD_CAPTION("Distribution")
    MD_MEMBER(BakeDestinationChannel, tb_bdcDestination, 1, 0, "Destination channel")
    MD_MEMBER(Ptr<CTerrainSurface>, tb_ptsTerrainSurface, 2, SMF_NEW | SMF_DELETE | SMF_BROWSE, "Terrain surface")
    MD_OPERATION(MDF_DESCRIBE, &DescribeTerrainBaker)
  MD_END_CLASS()

  MD_CLASS(CTextureBakerSimpleTexture, CTextureBaker, 1)
    MD_CAPTION("Texture")
    MD_MEMBER(COLOR, tb_colColor, 1, 0, "Color")
    MD_MEMBER(Ptr<CTexture>, tb_ptxTexture, 2, SMF_NEW | SMF_NONE | SMF_BROWSE, "Texture")
    MD_MEMBER(FLOAT, tb_fStretchU, 3, 0, "Stretch u")
    MD_MEMBER(FLOAT, tb_fStretchV, 4, 0, "Stretch v")
  MD_END_CLASS()

  MD_CLASS(CTextureBakerSimpleColor, CTextureBaker, 1)
    MD_CAPTION("Color")
    MD_MEMBER(COLOR, tb_colColor, 1, 0, "Color")
  MD_END_CLASS()

  MD_CLASS(CHeightGradientBaker, CTextureBaker, 1)
    MD_CAPTION("Height gradient")
    MD_MEMBER(CGradient, tb_grGradient, 1, 0, "Height gradient")
    MD_MEMBER(FLOAT, tb_fDisplace, 2, 0, "Displace")
    MD_MEMBER(FLOAT, tb_fDisplaceStretch, 3, 0, "Displace stretch")
    MD_MEMBER(Ptr<CTexture>, tb_ptxNoiseTexture, 4, SMF_NEW | SMF_NONE | SMF_BROWSE, "Noise texture")
  MD_END_CLASS()

  MD_CLASS(CGradientBaker, CTextureBaker, 1)
    MD_CAPTION("Gradient")
    MD_MEMBER(CGradient, tb_grGradient, 1, 0, "Gradient")
    MD_MEMBER(FLOAT, tb_fDisplace, 2, 0, "Displace")
    MD_MEMBER(FLOAT, tb_fDisplaceStretch, 3, 0, "Displace stretch")
    MD_MEMBER(Ptr<CTexture>, tb_ptxNoiseTexture, 4, SMF_NEW | SMF_NONE | SMF_BROWSE, "Noise texture")
  MD_END_CLASS()

  MD_CLASS(CArrayBaker, CTextureBaker, 1)
    MD_CAPTION("Array")
    MD_MEMBER(CDynamicContainer<CTextureBaker>, tb_ctbBakers, 1,
              SMF_NEW | SMF_DELETE | SMF_RESIZE | SMF_REARRANGE | SMF_OWNED, "Bakers")
  MD_END_CLASS()
}
// clang-format on
