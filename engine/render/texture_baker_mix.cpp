/*
 * Combines the results of two owned bakers into one texture. Bake runs the first straight into the
 * target and the second into a temporary buffer, then for each texel swizzles both, mixes them by
 * mode and opacity, and merges the outcome with the first baker's texel through the channel mask.
 * The swizzle and mask strings are rearranged once before the loop, in the byte order that the
 * helpers share.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <vector>

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "engine/render/texture_baker.h"

namespace {
// Opaque red, which stands in for the output of a child that is not set.
constexpr COLOR COL_NO_BAKER = 0xFFFF0000;

// A four-letter channel string read in R, G, B, A order, turned to the
// engine's A, R, G, B order: the last letter moves to the front.
std::array<CHAR, 4> Rotated(const CString &str, const CHAR *strDefault) {
  // A string of another length than four is ignored in favour of the default, so the indexing
  // below stays in range. "RGBA" comes out as A, R, G, B.
  const CHAR *s = str.Length() == 4 ? str.Text() : strDefault;
  return {s[3], s[0], s[1], s[2]};
}

// The byte of a channel position: 0 A, 1 R, 2 G, 3 B.
INDEX ShiftOf(INDEX iPosition) { return 24 - 8 * iPosition; }

// The letter at a source position names the result channel that receives it. The first match wins,
// and a channel that no letter names becomes 0: 0xFF102030 with "RRRA" gives 0xFF100000.
COLOR Swizzle(COLOR col, const std::array<CHAR, 4> &strRotated) {
  static const char achChannels[4] = {'A', 'R', 'G', 'B'};
  COLOR colResult = 0;
  for (INDEX c = 0; c < 4; c++) {
    for (INDEX p = 0; p < 4; p++) {
      if (std::toupper(UBYTE(strRotated[p])) != achChannels[c]) continue;
      colResult |= ((col >> ShiftOf(p)) & 0xFF) << ShiftOf(c);
      break;
    }
  }
  return colResult;
}

// '1' and '+' select a channel, other characters leave it out: "1110" gives 0x00FFFFFF.
COLOR MaskBits(const std::array<CHAR, 4> &strRotated) {
  COLOR colMask = 0;
  for (INDEX p = 0; p < 4; p++) {
    if (strRotated[p] == '1' || strRotated[p] == '+') colMask |= COLOR(0xFF) << ShiftOf(p);
  }
  return colMask;
}

// Channel by channel, alpha included.
template <class F> COLOR PerChannel(COLOR a, COLOR t, F f) {
  COLOR colResult = 0;
  for (INDEX iShift = 0; iShift < 32; iShift += 8) {
    const SLONG x = SLONG((a >> iShift) & 0xFF), y = SLONG((t >> iShift) & 0xFF);
    colResult |= COLOR(std::clamp<SLONG>(f(x, y), 0, 255)) << iShift;
  }
  return colResult;
}

// Opacity o runs from 0 to 255. Shade, add and multiply apply it by drawing b towards a colour
// that hardly alters a: a colour channel of 200 becomes 198 when shaded with 0x7F, 199 when
// multiplied by 0xFF, and stays 200 when 0 is added.
COLOR Mix(MixTexturesMode eMode, COLOR a, COLOR b, INDEX o) {
  switch (eMode) {
    case MTM_BLEND: return colLerp(a, b, o);
    case MTM_SHADE:
      return PerChannel(a, colLerp(b, 0xFF7F7F7F, 255 - o), [](SLONG x, SLONG t) { return std::min(255, x * t >> 7); });
    case MTM_ADD:
      return PerChannel(a, colLerp(b, 0xFF000000, 255 - o), [](SLONG x, SLONG t) { return std::min(255, x + t); });
    case MTM_MULTIPLY:
      return PerChannel(a, colLerp(b, 0xFFFFFFFF, 255 - o), [](SLONG x, SLONG t) { return x * t >> 8; });
    case MTM_GRAYFADE:
      return PerChannel(a, colLerp(b, 0xFFFFFFFF, 255 - o), [](SLONG x, SLONG t) { return x + ((128 - x) * t >> 8); });
    case MTM_TEXTURE_2: return b;
    case MTM_TEXTURE_1: return a;
  }
  // A mode that no value names, as a stored file may hold.
  return a;
}
}  // namespace

CTextureBakerMixTextures::~CTextureBakerMixTextures() {
  bkrDeleteBaker(tb_ptbTextureBaker1);
  bkrDeleteBaker(tb_ptbTextureBaker2);
}

void CTextureBakerMixTextures::CopyFrom(const CTextureBaker &tb) {
  const CTextureBakerMixTextures *p = dynamic_cast<const CTextureBakerMixTextures *>(&tb);
  if (CODEGUARD_FAILS(p != nullptr) || p == this) return;
  tb_mtmMixMode = p->tb_mtmMixMode;
  tb_fOpacity = p->tb_fOpacity;
  tb_strSwizzle1 = p->tb_strSwizzle1;
  tb_strSwizzle2 = p->tb_strSwizzle2;
  tb_strMask = p->tb_strMask;
  // The old children go before the new clones are made, so the source must not be a baker that
  // this one owns.
  bkrDeleteBaker(tb_ptbTextureBaker1);
  bkrDeleteBaker(tb_ptbTextureBaker2);
  tb_ptbTextureBaker1 = bkrCloneBaker(p->tb_ptbTextureBaker1);
  tb_ptbTextureBaker2 = bkrCloneBaker(p->tb_ptbTextureBaker2);
}

CTextureBaker *CTextureBakerMixTextures::Clone(void) const {
  CTextureBakerMixTextures *p = new (mdGetType<CTextureBakerMixTextures>()) CTextureBakerMixTextures;
  p->CopyFrom(*this);
  return p;
}

void CTextureBakerMixTextures::Bake(CBakeTarget &bt) {
  if (bt.bt_pcolTexels == nullptr) return;
  const SQUAD ct = bt.TexelCount();
  if (tb_ptbTextureBaker1 != nullptr) {
    tb_ptbTextureBaker1->Bake(bt);
  } else {
    bkrFill(bt, COL_NO_BAKER);
  }
  // The second baker needs its own buffer because the target already holds the first result. The
  // other target fields are copied, so both children bake for the same instance, placement and UV
  // map.
  std::vector<COLOR> acolSecond(size_t(ct), 0);
  CBakeTarget btSecond = bt;
  btSecond.bt_pcolTexels = acolSecond.data();
  if (tb_ptbTextureBaker2 != nullptr) {
    tb_ptbTextureBaker2->Bake(btSecond);
  } else {
    bkrFill(btSecond, COL_NO_BAKER);
  }

  const std::array<CHAR, 4> strSwizzle1 = Rotated(tb_strSwizzle1, "RGBA");
  const std::array<CHAR, 4> strSwizzle2 = Rotated(tb_strSwizzle2, "RGBA");
  const COLOR colMask = MaskBits(Rotated(tb_strMask, "1111"));
  // 0.5 gives 127.5, rounded to 128. Negative values and not a number end up as 0, values above 1
  // as 255.
  const FLOAT fOpacity = std::round(tb_fOpacity * 255.0f);
  const INDEX o = !(fOpacity >= 0.0f) ? 0 : INDEX(std::min(fOpacity, 255.0f));
  for (SQUAD i = 0; i < ct; i++) {
    const COLOR colFirst = bt.bt_pcolTexels[i];
    const COLOR colMixed =
        Mix(tb_mtmMixMode, Swizzle(colFirst, strSwizzle1), Swizzle(acolSecond[size_t(i)], strSwizzle2), o);
    // Channels outside the mask keep the first baker's texel as it was before its swizzle.
    bt.bt_pcolTexels[i] = (colMixed & colMask) | (colFirst & ~colMask);
  }
}

// clang-format off
MD_DECLARATIONS(Engine) {
  MD_CLASS(CTextureBakerMixTextures, CTextureBaker, 3)
    MD_CAPTION("Mix textures")
    MD_MEMBER(MixTexturesMode, tb_mtmMixMode, 1, 0, "Mix mode")
    MD_MEMBER(FLOAT, tb_fOpacity, 2, 0, "Opacity")
    MD_MEMBER(CString, tb_strSwizzle1, 3, 0, "RGBA Swizzle 1")
    MD_MEMBER(CString, tb_strSwizzle2, 4, 0, "RGBA Swizzle 2")
    MD_MEMBER(CString, tb_strMask, 5, 0, "RGBA mask")
    MD_MEMBER(CTextureBaker *, tb_ptbTextureBaker1, 6, SMF_NEW | SMF_DELETE | SMF_OWNED, "Mix baker 1")
    MD_MEMBER(CTextureBaker *, tb_ptbTextureBaker2, 7, SMF_NEW | SMF_DELETE | SMF_OWNED, "Mix baker 2")
  MD_END_CLASS()
}
// clang-format on
