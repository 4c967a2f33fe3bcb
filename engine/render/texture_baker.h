#pragma once
// Texture bakers: small registered classes that compute every texel of a
// texture for one model instance. Editors combine them into trees (mixes and
// arrays own their bakers); the texture oven runs the root of a tree before
// the instance is drawn.

#include "core/color/color.h"
#include "core/containers/dynamic_container.h"
#include "core/ident/ident.h"
#include "core/math/matrix.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/objects/ptr.h"
#include "core/strings/string.h"
#include "core/types.h"
#include "engine/render/gradient.h"

class CBaseTexture;
class CModelInstance;
class CTerrainSurface;
class CTexture;

enum BakeDestinationChannel : SLONG {
  BDC_RGB = 0,
  BDC_R = 1,
  BDC_G = 2,
  BDC_B = 3,
  BDC_A = 4,
};

enum MixTexturesMode : SLONG {
  MTM_BLEND = 0,
  MTM_SHADE = 1,
  MTM_ADD = 2,
  MTM_MULTIPLY = 3,
  MTM_GRAYFADE = 4,
  MTM_TEXTURE_1 = 5,
  MTM_TEXTURE_2 = 6,
};

// What one bake fills: the texels (row by row, width x height x depth x
// faces of them) and what they are computed for.
struct CBakeTarget {
  INDEX bt_pixWidth = 0;
  INDEX bt_pixHeight = 0;
  INDEX bt_ctDepth = 1;
  INDEX bt_ctFaces = 1;
  COLOR *bt_pcolTexels = nullptr;  // not owned
  CBaseTexture *bt_ptexTexture = nullptr;
  CModelInstance *bt_pmiInstance = nullptr;
  Matrix34f bt_mPlacement = MTH_IDENTITY34;
  IDENT bt_idUVMap;

  // 64-bit, so that no product of the sizes wraps; 0 for a negative size.
  SQUAD TexelCount(void) const;
};

class CTextureBaker : public CObject {
public:
  MD_DECLARE_TYPE()
  CTextureBaker(void) = default;
  CTextureBaker(const CTextureBaker &) = delete;
  CTextureBaker &operator=(const CTextureBaker &) = delete;
  // From another baker of the same class; owned bakers are replaced by
  // clones of the other's.
  virtual void CopyFrom(const CTextureBaker &tb) = 0;
  virtual CTextureBaker *Clone(void) const = 0;
  // Writes every texel of the target's buffer.
  virtual void Bake(CBakeTarget &bt) = 0;
};

class CTextureBakerTerrainTexture : public CTextureBaker {
public:
  MD_DECLARE_TYPE()
  BakeDestinationChannel tb_bdcDestination = BDC_RGB;
  Ptr<CTerrainSurface> tb_ptsTerrainSurface;

  CTextureBakerTerrainTexture(void);
  ~CTextureBakerTerrainTexture() override;
  void CopyFrom(const CTextureBaker &tb) override;
  CTextureBaker *Clone(void) const override;
  void Bake(CBakeTarget &bt) override;
};

class CTextureBakerSimpleTexture : public CTextureBaker {
public:
  MD_DECLARE_TYPE()
  COLOR tb_colColor = 0xFF7F7F7F;
  Ptr<CTexture> tb_ptxTexture;
  FLOAT tb_fStretchU = 1.0f;
  FLOAT tb_fStretchV = 1.0f;

  void CopyFrom(const CTextureBaker &tb) override;
  CTextureBaker *Clone(void) const override;
  void Bake(CBakeTarget &bt) override;
};

class CTextureBakerSimpleColor : public CTextureBaker {
public:
  MD_DECLARE_TYPE()
  COLOR tb_colColor = 0xFF7F7F7F;

  void CopyFrom(const CTextureBaker &tb) override;
  CTextureBaker *Clone(void) const override;
  void Bake(CBakeTarget &bt) override;
};

class CTextureBakerMixTextures : public CTextureBaker {
public:
  MD_DECLARE_TYPE()
  MixTexturesMode tb_mtmMixMode = MTM_BLEND;
  FLOAT tb_fOpacity = 0.5f;
  CString tb_strSwizzle1 = "RGBA";
  CString tb_strSwizzle2 = "RGBA";
  CString tb_strMask = "1111";
  CTextureBaker *tb_ptbTextureBaker1 = nullptr;  // owned
  CTextureBaker *tb_ptbTextureBaker2 = nullptr;  // owned

  CTextureBakerMixTextures(void) = default;
  ~CTextureBakerMixTextures() override;
  void CopyFrom(const CTextureBaker &tb) override;
  CTextureBaker *Clone(void) const override;
  void Bake(CBakeTarget &bt) override;
};

// A gradient by texture row, displaced by noise.
class CGradientBaker : public CTextureBaker {
public:
  MD_DECLARE_TYPE()
  CGradient tb_grGradient;
  FLOAT tb_fDisplace = 0.0f;
  FLOAT tb_fDisplaceStretch = 0.25f;
  Ptr<CTexture> tb_ptxNoiseTexture;

  void CopyFrom(const CTextureBaker &tb) override;
  CTextureBaker *Clone(void) const override;
  void Bake(CBakeTarget &bt) override;
};

// A gradient by the world's height under the instance, seen from above,
// displaced by noise as the row gradient is.
class CHeightGradientBaker : public CTextureBaker {
public:
  MD_DECLARE_TYPE()
  CGradient tb_grGradient;
  FLOAT tb_fDisplace = 0.0f;
  FLOAT tb_fDisplaceStretch = 0.25f;
  Ptr<CTexture> tb_ptxNoiseTexture;

  void CopyFrom(const CTextureBaker &tb) override;
  CTextureBaker *Clone(void) const override;
  void Bake(CBakeTarget &bt) override;
};

class CArrayBaker : public CTextureBaker {
public:
  MD_DECLARE_TYPE()
  CDynamicContainer<CTextureBaker> tb_ctbBakers;  // owned

  CArrayBaker(void) = default;
  ~CArrayBaker() override;
  void CopyFrom(const CTextureBaker &tb) override;
  CTextureBaker *Clone(void) const override;
  void Bake(CBakeTarget &bt) override;
};

// Deletes an owned baker; null is allowed.
void bkrDeleteBaker(CTextureBaker *ptb);
// A clone of the baker, or null for null.
CTextureBaker *bkrCloneBaker(const CTextureBaker *ptb);
// Every texel of the target to one colour.
void bkrFill(CBakeTarget &bt, COLOR col);
