#pragma once
// A texture showing another texture with hue, saturation and tone changes
// applied to its pixels; edits only mark it, the next bind or pixel read
// recomputes it.

#include "core/objects/ptr.h"
#include "platform/textures/base_texture.h"

// What a colour texture has to redo.
enum ColorTextureUpdate : INDEX {
  TXC_UPTODATE = 0,
  TXC_PARAMETERS = 1,  // the parameters changed
  TXC_SOURCE = 2,      // the source texture changed
};

class CColorTexture : public CBaseTexture {
public:
  MD_DECLARE_TYPE()
  Ptr<CTexture> txc_ptxTexture;
  INDEX txc_iHueShift = 0;
  FLOAT txc_fSaturation = 1.0f;
  FLOAT txc_fBrightness = 0.0f;
  FLOAT txc_fContrast = 1.0f;
  FLOAT txc_fGamma = 1.0f;
  INDEX txc_iLevels = 256;
  FLOAT txc_fRedBias = 1.0f;
  FLOAT txc_fGreenBias = 1.0f;
  FLOAT txc_fBlueBias = 1.0f;
  ColorTextureUpdate txc_eUpdate = TXC_UPTODATE;

  CColorTexture(void);
  ~CColorTexture() override;

  ULONG GetAPITexture(void) override;
  ULONG *GetPixels(BOOL bReadOnly) override;
  // Brings the parameters into their ranges.
  void ClampParameters(void);
  // Recomputes the pixels from the source when something is pending.
  void Update(void);
};
