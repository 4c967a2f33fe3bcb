/*
 * Recomputes this texture's pixels from those of another texture: hue and saturation first, then a
 * tone table per channel, then the mip chain and the upload. Edits announced through the type data
 * run a hook that only records what is pending, and a bind or a read-only pixel request does the
 * work later. A new source also recreates the shape, while a parameter edit reuses the existing
 * buffer. The tone tables belong to no single instance, so two updates must not overlap.
 */
#include "platform/textures/color_texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/color/color.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "platform/gfx/canvas.h"
#include "platform/textures/image_processing.h"
#include "platform/textures/texture_content.h"
#include "platform/textures/texture_list.h"

namespace {
// The tone ramps (red, green, blue) and the high bytes of their entries;
// shared by every colour texture, used on the main thread.
UWORD _auwToneRamps[3 * 256];
UBYTE _aubToneTable[3 * 256];

// The pixels are written anew, so a block-compressed source format is swapped for an uncompressed
// one; other formats pass through.
TexFormat EditableFormat(TexFormat eFormat) {
  switch (eFormat) {
    case TXF_RGBc: return TXF_RGB5;
    case TXF_RGBcA: return TXF_RGBA4;
    case TXF_RGBAc: return TXF_RGBA8;
    default: return eFormat;
  }
}

ULONG ColorAfterChange(CDataType *, void *pvObject, CDataType *, void *pvMember) {
  CColorTexture *ptxc = static_cast<CColorTexture *>(static_cast<CObject *>(pvObject));
  ptxc->ClampParameters();
  // A pending change of source still needs the new shape after a later
  // parameter edit.
  if (pvMember == &ptxc->txc_ptxTexture) {
    ptxc->txc_eUpdate = TXC_SOURCE;
  } else {
    // The values are ordered by the work they ask for: a pending TXC_SOURCE (2) survives a
    // parameter edit (1), and TXC_UPTODATE (0) rises to 1.
    ptxc->txc_eUpdate = std::max(ptxc->txc_eUpdate, TXC_PARAMETERS);
  }
  return 0;
}
}  // namespace

CColorTexture::CColorTexture(void) { tx_txfDefault = TXF_RGB8; }

CColorTexture::~CColorTexture() { texUnlistTexture(this); }

void CColorTexture::ClampParameters(void) {
  // The hue wraps instead of stopping at an end: 256 becomes 0 and -1 becomes 255.
  txc_iHueShift &= 0xFF;
  txc_fSaturation = std::clamp(txc_fSaturation, 0.0f, 10.0f);
  txc_fBrightness = std::clamp(txc_fBrightness, -1.0f, 1.0f);
  txc_fContrast = std::clamp(txc_fContrast, 0.1f, 10.0f);
  txc_fGamma = std::clamp(txc_fGamma, 0.1f, 10.0f);
  txc_iLevels = std::clamp<INDEX>(txc_iLevels, 2, 256);
  txc_fRedBias = std::clamp(txc_fRedBias, 0.0f, 10.0f);
  txc_fGreenBias = std::clamp(txc_fGreenBias, 0.0f, 10.0f);
  txc_fBlueBias = std::clamp(txc_fBlueBias, 0.0f, 10.0f);
}

void CColorTexture::Update(void) {
  // Without a source the mark stays set, so the work is done once there is one.
  if (txc_eUpdate == TXC_UPTODATE || txc_ptxTexture.Get() == nullptr) return;
  if (txc_ptxTexture->so_ulFlags & RSF_RESOLVE) {
    txc_ptxTexture = static_cast<CTexture *>(static_cast<CResource *>(txc_ptxTexture->Resolve()));
  }
  CTexture *ptexSource = txc_ptxTexture.Get();
  if (ptexSource == nullptr) return;
  if (txc_eUpdate == TXC_SOURCE) {
    Create(ptexSource->GetWidth(), ptexSource->GetHeight(), EditableFormat(ptexSource->GetFormat()),
           ptexSource->GetFlags());
  }
  const SQUAD sqChain = texGetChainPixels(tx_pixWidth, tx_pixHeight);
  // A new buffer starts zeroed because the copy below can be skipped. From here on the pixels are
  // what counts, so the stored content goes, and with it the inflated copy that was made from it.
  if (tx_pulPixels == nullptr) {
    const size_t size = size_t(sqChain * GetFaceCount() * 4);
    tx_pulPixels = static_cast<ULONG *>(memAllocateRaw(size));
    std::memset(tx_pulPixels, 0, size);
    SetFlags(TXF_MODIFIED);
    texDropInflatedContent(this);
    tx_aubContent.Clear();
  }
  ClampParameters();
  // A source that is itself a colour texture brings its own pixels up to date in this call.
  const ULONG *pulSource = ptexSource->GetPixels(TRUE);
  // Saturation in steps of 1/256: 1.0 gives 256, which changes nothing, and 1.5 gives 384.
  const INDEX iSaturation = INDEX(std::lround(txc_fSaturation * 256.0f));
  const BOOL bHue = txc_iHueShift != 0 || iSaturation != 256;
  const BOOL bTone = !(txc_fGamma == 1.0f && txc_fContrast == 1.0f && txc_fBrightness == 0.0f && txc_iLevels > 255 &&
                       txc_fRedBias == 1.0f && txc_fGreenBias == 1.0f && txc_fBlueBias == 1.0f);
  if (bTone) {
    gfxBuildGammaRamp(_auwToneRamps, txc_fGamma, txc_fBrightness, txc_fContrast, txc_fRedBias, txc_fGreenBias,
                      txc_fBlueBias, txc_iLevels);
    for (INDEX i = 0; i < 3 * 256; i++) _aubToneTable[i] = UBYTE(_auwToneRamps[i] >> 8);
  }
  // The source must have the shape the update made: a source that changed
  // since without notice is left alone.
  if (pulSource != nullptr && ptexSource->GetWidth() == tx_pixWidth && ptexSource->GetHeight() == tx_pixHeight) {
    const SQUAD sqTop = SQUAD(tx_pixWidth) * tx_pixHeight;
    for (INDEX iFace = 0; iFace < GetFaceCount(); iFace++) {
      const ULONG *pulFrom = pulSource + sqChain * iFace;
      ULONG *pulTo = tx_pulPixels + sqChain * iFace;
      for (SQUAD i = 0; i < sqTop; i++) {
        COLOR col = pulFrom[i];
        if (bHue) col = colAdjustSaturationHue(col, txc_iHueShift, iSaturation);
        if (bTone) {
          // Alpha is kept; red, green and blue look up the table blocks starting at 0, 256 and
          // 512.
          col = (col & 0xFF000000) | ULONG(_aubToneTable[(col >> 16) & 0xFF]) << 16 |
                ULONG(_aubToneTable[256 + ((col >> 8) & 0xFF)]) << 8 | _aubToneTable[512 + (col & 0xFF)];
        }
        pulTo[i] = col;
      }
      // The loop already steps through the faces, so each call builds a single chain.
      imgMakeMipmaps(pulTo, tx_pixWidth, tx_pixHeight, FALSE);
    }
  }
  // Cleared even if no pixels were taken over; the buffer then keeps what it held until the next
  // edit.
  txc_eUpdate = TXC_UPTODATE;
  Upload();
}

ULONG CColorTexture::GetAPITexture(void) {
  Update();
  // Covers the case where nothing was pending, or no source is set, and there is no handle yet.
  if (tx_ulAPITexture == 0) Upload();
  return tx_ulAPITexture;
}

ULONG *CColorTexture::GetPixels(BOOL bReadOnly) {
  // A caller that wants to write gets the buffer without a recomputation first.
  if (bReadOnly) Update();
  return CBaseTexture::GetPixels(bReadOnly);
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CColorTexture, CBaseTexture, 1)
    MD_MEMBER(Ptr<CTexture>, txc_ptxTexture, 1, 0)
    MD_MEMBER(INDEX, txc_iHueShift, 2, 0)
    MD_MEMBER(FLOAT, txc_fSaturation, 3, 0)
    MD_MEMBER(FLOAT, txc_fBrightness, 4, 0)
    MD_MEMBER(FLOAT, txc_fContrast, 5, 0)
    MD_MEMBER(FLOAT, txc_fGamma, 6, 0)
    MD_MEMBER(INDEX, txc_iLevels, 7, 0)
    MD_MEMBER(FLOAT, txc_fRedBias, 8, 0)
    MD_MEMBER(FLOAT, txc_fGreenBias, 9, 0)
    MD_MEMBER(FLOAT, txc_fBlueBias, 10, 0)
    MD_OPERATION(MDF_CHANGENOTIFY, &ColorAfterChange)
  MD_END_CLASS()
}
