#include "platform/textures/noise_texture.h"

#include <algorithm>
#include <cmath>

#include "core/errors/exception.h"
#include "core/log/console.h"
#include "engine/render/texture_obtain.h"

const char *const tex_strRandomNoiseFile = "Content/QuorvelEditor2/Shared/RandomNoise.tga";

namespace {
// Never destroyed with the process: the stock may be gone by then; the
// service's stop lets go of the texture instead.
Ptr<CTexture> &NoiseTexture(void) {
  static Ptr<CTexture> *pptex = new Ptr<CTexture>;
  return *pptex;
}

CTexture *Resolved(CTexture *ptex) {
  if (ptex == nullptr) return nullptr;
  return static_cast<CTexture *>(static_cast<CResource *>(ptex->Resolve()));
}
}  // namespace

void texLoadRandomNoise(void) {
  if (Resolved(NoiseTexture().Get()) != nullptr) return;
  try {
    NoiseTexture() = texObtainTexture(tex_strRandomNoiseFile, "");
  } catch (const QuorvelEngine::CException &ex) {
    conWarning("%1\n", ex.GetMessage());
    NoiseTexture().Reset();
  }
}

void texReleaseRandomNoise(void) { NoiseTexture().Reset(); }

CTexture *texGetRandomNoise(void) { return Resolved(NoiseTexture().Get()); }

FLOAT texSampleNoise(FLOAT fX, FLOAT fY, INDEX, FLOAT fScale, CTexture *ptex) {
  if (ptex == nullptr) ptex = texGetRandomNoise();
  // Without a texture (the noise failed to load) or pixels there is nothing
  // to sample.
  if (ptex == nullptr) return 0.0f;
  const ULONG *pulPixels = ptex->GetPixels(TRUE);
  const PIX pixW = ptex->GetWidth(), pixH = ptex->GetHeight();
  if (pulPixels == nullptr || pixW <= 0 || pixH <= 0) return 0.0f;
  FLOAT fU = fScale * fX, fV = fScale * fY;
  fU -= std::floor(fU);
  fV -= std::floor(fV);
  if (!(fU >= 0.0f)) fU = 0.0f;
  if (!(fV >= 0.0f)) fV = 0.0f;
  // A tiny negative value wraps to exactly 1 in single precision.
  const PIX pixColumn = std::min<PIX>(PIX(fU * FLOAT(pixW)), pixW - 1);
  const PIX pixRow = std::min<PIX>(PIX(fV * FLOAT(pixH)), pixH - 1);
  return FLOAT(pulPixels[SQUAD(pixRow) * pixW + pixColumn] >> 24) * (1.0f / 255.0f);
}
