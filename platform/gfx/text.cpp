/*
 * Measures UTF-8 text and draws it as textured quads, using one font instance that gfuSetFont
 * selects and the measuring functions fall back on. Measuring adds up unscaled cell widths and
 * scales the sum at the end, while printing scales each step as the pen moves. Printing collects
 * quads in the static arrays and hands them to the graphics API a batch at a time. The arrays and
 * their counter are shared by all prints, so two prints must not overlap.
 */
#include "platform/gfx/text.h"

#include <cmath>
#include <cstring>

#include "core/text/utf8.h"
#include "platform/gfx/font.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/simple_shaders.h"
#include "platform/swr/swr_backend.h"
#include "platform/textures/texture_upload.h"

namespace {
CFontInstance *gfu_pfiCurrent = nullptr;

// Scratch vertices of one batch, reused by every print.
constexpr INDEX CT_BATCH_VERTICES = GFU_TEXT_BATCH_QUADS * 4;
FLOAT _afPositions[CT_BATCH_VERTICES * 3];
FLOAT _afTexCoords[CT_BATCH_VERTICES * 2];
COLOR _acolVertices[CT_BATCH_VERTICES];
// Quads waiting in the arrays; quad n owns vertices 4n to 4n + 3.
INDEX _ctQuads = 0;

// The strides are the bytes of three floats, two floats and one colour. Arrays are set per vertex,
// but the draw call takes the number of quads.
void FlushQuads(void) {
  if (_ctQuads == 0) return;
  gfx_ftAPI.DisableAllArrays();
  gfx_ftAPI.SetArray(GFU_SSI_POS, _afPositions, GFX_FLOAT3, _ctQuads * 4, 12);
  gfx_ftAPI.SetArray(GFU_SSI_TEX, _afTexCoords, GFX_FLOAT2, _ctQuads * 4, 8);
  gfx_ftAPI.SetArray(GFU_SSI_COL, _acolVertices, GFX_COLOR, _ctQuads * 4, 4);
  gfx_ftAPI.DrawArrays(GFX_QUADS, _ctQuads, 0);
  _ctQuads = 0;
}

struct GlyphQuad {
  FLOAT gq_fLeft, gq_fTop, gq_fRight, gq_fBottom, gq_fZ;
  FLOAT gq_fS0, gq_fT0, gq_fS1, gq_fT1;
};

// Corners go top left, bottom left, bottom right, top right, in step with the texture coordinates.
// Italic moves only the top edge and so slants the glyph; bold moves only the right edge and so
// stretches it. There is no bounds check here, so the caller must flush in time.
void AddQuad(const GlyphQuad &gq, FLOAT fDX, FLOAT fDY, FLOAT fItalic, FLOAT fBold, COLOR col) {
  const FLOAT fL = gq.gq_fLeft + fDX, fR = gq.gq_fRight + fDX, fT = gq.gq_fTop + fDY, fB = gq.gq_fBottom + fDY;
  const FLOAT afPos[12] = {fL + fItalic,         fT, gq.gq_fZ, fL, fB, gq.gq_fZ, fR + fBold, fB, gq.gq_fZ,
                           fR + fBold + fItalic, fT, gq.gq_fZ};
  const FLOAT afTex[8] = {gq.gq_fS0, gq.gq_fT0, gq.gq_fS0, gq.gq_fT1, gq.gq_fS1, gq.gq_fT1, gq.gq_fS1, gq.gq_fT0};
  std::memcpy(_afPositions + _ctQuads * 12, afPos, sizeof(afPos));
  std::memcpy(_afTexCoords + _ctQuads * 8, afTex, sizeof(afTex));
  for (INDEX i = 0; i < 4; i++) _acolVertices[_ctQuads * 4 + i] = col;
  _ctQuads++;
}

FLOAT CellWidth(const CFontCharacter *pfc) { return pfc != nullptr ? FLOAT(pfc->fc_ulScrCellWidth) : 0.0f; }

// The width of the widest line from its cells (bold extras included) and its
// character count.
FLOAT WidthOfLine(const CFontInstance *pfi, FLOAT fWidest, INDEX ctWidest) {
  FLOAT fWidth = (FLOAT(ctWidest - 1) * FLOAT(pfi->fi_slTracking) + fWidest + pfi->fi_fShadowFactorX) *
                 pfi->fi_fAspect * pfi->fi_fScale;
  if (pfi->HasFlag(FNT_ITALIC)) fWidth += FLOAT(pfi->GetFixedWidth()) * pfi->fi_fAspect * pfi->fi_fScale * 0.2f;
  return fWidth;
}
}  // namespace

void gfuSetFont(CFontInstance *pfi) { gfu_pfiCurrent = pfi; }

CFontInstance *gfuGetFont(void) { return gfu_pfiCurrent; }

Vector2f gfuGetTextExtent(const char *strText, CFontInstance *pfi) {
  if (strText == nullptr) return {0.0f, 0.0f};
  if (pfi == nullptr) pfi = gfu_pfiCurrent;
  if (pfi == nullptr) return {0.0f, 0.0f};
  const FLOAT fFixed = FLOAT(pfi->GetFixedWidth());
  const FLOAT fBold = pfi->HasFlag(FNT_BOLD) ? 0.2f * fFixed : 0.0f;
  FLOAT fLine = 0.0f, fWidest = 0.0f;
  INDEX ct = 0, ctWidest = 0, ctLines = 1;
  INDEX iRead = 0;
  for (;;) {
    const WCHAR wc = strDecodeUTF8Char(strText, iRead);
    if (wc == 0) break;
    const FLOAT fCell = CellWidth(pfi->GetCharacter(INDEX(wc)));
    fLine += fCell + fBold;
    ct++;
    if (wc != 10) continue;
    ctLines++;
    // The line feed's own cell is not part of its line; its bold extra is.
    const FLOAT fCandidate = fLine - fCell;
    // The comparison is strict, so among equally wide lines the first one supplies the character
    // count.
    if (fCandidate > fWidest) {
      fWidest = fCandidate;
      ctWidest = ct;
    }
    fLine = 0.0f;
    ct = 0;
  }
  if (fLine > fWidest) {
    fWidest = fLine;
    ctWidest = ct;
  }
  const size_t sizeText = std::strlen(strText);
  // A line feed at the very end opens no further line: "ab\n" has the height of one line.
  if (sizeText > 0 && strText[sizeText - 1] == '\n') ctLines--;
  const FLOAT fWidth = WidthOfLine(pfi, fWidest, ctWidest);
  CFont *pfnt = pfi->GetFont();
  const FLOAT fCellHeight = pfnt != nullptr ? FLOAT(pfnt->fnt_pixScrCellHeight) : 0.0f;
  const FLOAT fHeight =
      (FLOAT(ctLines - 1) * pfi->fi_fLineSpacing + fCellHeight * FLOAT(ctLines) * pfi->fi_fScale) * pfi->fi_fAspect +
      pfi->fi_fShadowFactorY;
  return {fWidth, fHeight};
}

FLOAT gfuGetTextWidth(const char *strText, CFontInstance *pfi) { return gfuGetTextExtent(strText, pfi).x; }

INDEX gfuGetFittingLength(const char *strText, CFontInstance *pfi, SLONG slMaxWidth) {
  if (strText == nullptr) return 0;
  if (pfi == nullptr) pfi = gfu_pfiCurrent;
  const FLOAT fBold = pfi != nullptr && pfi->HasFlag(FNT_BOLD) ? 0.2f * FLOAT(pfi->GetFixedWidth()) : 0.0f;
  // Each head is measured from the one before it, by the sums the extent
  // itself adds up, so a long text costs one pass.
  FLOAT fLine = 0.0f;
  INDEX ct = 0, iRead = 0, iFitting = 0;
  for (;;) {
    const WCHAR wc = strDecodeUTF8Char(strText, iRead);
    if (wc == 0 || wc == 10) break;
    if (pfi != nullptr) {
      fLine += CellWidth(pfi->GetCharacter(INDEX(wc))) + fBold;
      ct++;
      // A line of no width counts no characters, as in the extent.
      if (SLONG(WidthOfLine(pfi, fLine, fLine > 0.0f ? ct : 0)) > slMaxWidth) break;
    }
    // Moves on only after the character has passed the test, so the result never splits a UTF-8
    // sequence. With cells of 10, tracking 1 and a limit of 25 the widths run 10, 21, 32, and two
    // characters fit. Without a font no width is tested and the whole line fits.
    iFitting = iRead;
  }
  return iFitting;
}

FLOAT gfuGetTextHeight(const char *strText, CFontInstance *pfi) { return gfuGetTextExtent(strText, pfi).y; }

void gfuPrintText(const char *strText, const Vector3f &vPos, COLOR col) {
  CFontInstance *pfi = gfu_pfiCurrent;
  if (gfxGetCurrentDrawPort() == nullptr || strText == nullptr || strText[0] == 0 || pfi == nullptr) return;
  CFont *pfnt = pfi->GetFont();
  if (pfnt == nullptr || pfnt->fnt_ptexFont.Get() == nullptr) return;
  CTexture *ptex = static_cast<CTexture *>(static_cast<CResource *>(pfnt->fnt_ptexFont->Resolve()));
  if (ptex == nullptr) return;

  // Text is always drawn blended.
  const BOOL bNoBlending = gfx_bNoAlphaBlending;
  // The flag is global, so it is put back after the last flush. The early returns stand above this
  // point and cannot leave it changed.
  if (bNoBlending) {
    gfx_bNoAlphaBlending = FALSE;
    gfx_ftAPI.EnableBlend();
  }
  const FLOAT fSX = pfi->fi_fScale * pfi->fi_fAspect, fSY = pfi->fi_fScale;
  const FLOAT fFixed = FLOAT(pfi->GetFixedWidth());
  const FLOAT fCellHeight = FLOAT(pfnt->fnt_pixScrCellHeight);
  const FLOAT fLineAdvance = (pfi->fi_fLineSpacing + 1.0f) * fCellHeight * fSY;
  const FLOAT fBold = pfi->HasFlag(FNT_BOLD) ? 0.2f * fFixed * fSX : 0.0f;
  const FLOAT fItalic = pfi->HasFlag(FNT_ITALIC) ? 0.2f * fFixed * fSX : 0.0f;
  const BOOL bShadow = pfi->fi_fShadowDistance > 0.0f;
  const FLOAT fShadowX = pfi->fi_fShadowFactorX * pfi->fi_fShadowDistance * fFixed * fSX;
  const FLOAT fShadowY = pfi->fi_fShadowFactorY * pfi->fi_fShadowDistance * fCellHeight * fSY;
  // The shadow fades with the text: alpha 128 under text of alpha 255 gives (129 * 255) >> 8 =
  // 128. Adding 1 makes a full shadow alpha of 255 keep the text's alpha exactly.
  const COLOR colShadow = (pfi->fi_colShadow & 0x00FFFFFF) | ((((pfi->fi_colShadow >> 24) + 1) * (col >> 24)) >> 8)
                                                                 << 24;
  const BOOL bFixed = pfi->HasFlag(FNT_FIXED_WIDTH);

  gfxSetTexture(0, ptex, 0);
  gfuSetSimpleShader(GFU_SHD_POS_TEX_COL);
  const FLOAT fW = FLOAT(ptex->GetWidth()), fH = FLOAT(ptex->GetHeight());

  FLOAT fPen = vPos.x, fY = vPos.y, fTrailing = 0.0f;
  const INDEX ctBytes = INDEX(std::strlen(strText));
  INDEX iRead = 0;
  _ctQuads = 0;
  while (iRead < ctBytes) {
    const WCHAR wc = strDecodeUTF8Char(strText, iRead);
    if (wc == 10) {
      fY += fLineAdvance;
      fPen = vPos.x;
      fTrailing = 0.0f;
      continue;
    }
    const CFontCharacter *pfc = pfi->GetCharacter(INDEX(wc));
    if (pfc == nullptr) continue;
    const FLOAT fSizeX = FLOAT(pfc->fc_slTexCharSizeX);
    const FLOAT fTrack = FLOAT(pfi->fi_slTracking);
    FLOAT fLeft, fAdvance;
    if (!bFixed) {
      // The blank right of the previous glyph is added only now, when another glyph follows on the
      // line. A cell of 12 with offset 1 and a glyph of 8 leaves 12 - 1 - 8 = 3 before the next
      // glyph's own offset.
      fLeft = fPen + fTrailing + FLOAT(pfc->fc_slScrCellOffsetX) * fSX;
      fPen = fLeft;
      fAdvance = (fSizeX + fTrack) * fSX;
    } else {
      // Centres the glyph in the fixed cell: width 16, glyph 10, tracking 0 and scale 1 put it 3
      // pixels in. The pen itself stays at the cell's start.
      fLeft = fPen + std::ceil((fFixed * fSX - (fSizeX + fTrack) * fSX) * 0.5f);
      fAdvance = fFixed * fSX * (1.0f + pfi->fi_fCharFixSpacing);
    }
    GlyphQuad gq;
    gq.gq_fLeft = fLeft;
    gq.gq_fRight = fLeft + fSizeX * fSX;
    gq.gq_fTop = fY + FLOAT(pfc->fc_slScrCellOffsetY);
    gq.gq_fBottom = gq.gq_fTop + FLOAT(pfc->fc_slTexCharSizeY) * fSY;
    gq.gq_fZ = vPos.z;
    gq.gq_fS0 = FLOAT(pfc->fc_slTexOffsetX) / fW;
    gq.gq_fS1 = FLOAT(pfc->fc_slTexOffsetX + pfc->fc_slTexCharSizeX) / fW;
    gq.gq_fT0 = FLOAT(pfc->fc_slTexOffsetY) / fH;
    gq.gq_fT1 = FLOAT(pfc->fc_slTexOffsetY + pfc->fc_slTexCharSizeY) / fH;
    // The shadow goes in first so that the text is drawn over it.
    if (bShadow) AddQuad(gq, fShadowX, fShadowY, fItalic, fBold, colShadow);
    AddQuad(gq, 0.0f, 0.0f, fItalic, fBold, col);
    fPen = (bFixed ? fPen : fLeft) + fAdvance + fBold;
    fTrailing = FLOAT(SLONG(pfc->fc_ulScrCellWidth) - pfc->fc_slScrCellOffsetX - pfc->fc_slTexCharSizeX) * fSX;
    // Tested once per character, which adds one quad or, with a shadow, two. The arrays hold
    // exactly one batch, so GFU_TEXT_BATCH_QUADS must stay even or a shadowed pair could run past
    // their end.
    if (_ctQuads >= GFU_TEXT_BATCH_QUADS) FlushQuads();
  }
  FlushQuads();
  if (bNoBlending) {
    gfx_bNoAlphaBlending = TRUE;
    gfx_ftAPI.DisableBlend();
  }
}
