/*
 * Draws the GUI's basic shapes into a draw port: frames, lines, fills, gradients, icons and text
 * with accelerator marks. Identifiers are turned into colours, icons and fonts, and a
 * CPrimitiveFrame then begins the port, applies the top of the shared clip stack and ends the port
 * when its scope closes. Textures and text are drawn with blending, which is switched off again
 * afterwards. Accelerated text collects its glyph quads in one shared buffer and submits them
 * together at the end.
 */
#include "gui/core/drawing/gui_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/containers/static_stack_array.h"
#include "core/errors/code_guard.h"
#include "core/math/matrix.h"
#include "core/text/utf8.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_fonts.h"
#include "gui/core/drawing/gui_icons.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/font.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/simple_shaders.h"
#include "platform/gfx/text.h"
#include "platform/textures/texture_upload.h"

namespace {
constexpr COLOR COL_WHITE = 0xFFFFFFFF;
const char *const TEXT_DISABLED = "Color.Text_Disabled";

// Boxes are kept just as they were pushed and only the top one applies. It replaces the box
// beneath instead of narrowing it, so nested clipping needs a box that is already intersected.
CStaticStackArray<Box2l> &ClipStack(void) {
  static CStaticStackArray<Box2l> abox;
  return abox;
}

// The scissor takes a corner and a size, so the box (10, 20, 110, 70) becomes 10, 20, 100, 50.
void ApplyClip(const Box2l &box) { gfx_ftAPI.SetScissor(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0); }

// Begins the port with the pixel projection and the GUI clip, and ends it
// however the drawing leaves.
class CPrimitiveFrame {
public:
  explicit CPrimitiveFrame(CDrawPort *pdp) {
    gfxBeginDrawPort(pdp, TRUE);
    const CStaticStackArray<Box2l> &abox = ClipStack();
    // The clip follows the beginning of the port, so it has the last word over any scissor set
    // there.
    if (abox.Count() > 0) ApplyClip(abox[abox.Count() - 1]);
  }
  ~CPrimitiveFrame(void) { gfxEndDrawPort(); }
  // A copy would end the same port a second time.
  CPrimitiveFrame(const CPrimitiveFrame &) = delete;
  CPrimitiveFrame &operator=(const CPrimitiveFrame &) = delete;
};

void SolidLine(FLOAT fX0, FLOAT fY0, FLOAT fX1, FLOAT fY1, COLOR col) {
  gfuDrawLine({fX0, fY0, 0.0f}, {fX1, fY1, 0.0f}, col, GFU_SOLID);
}

// The texture in force: a replaced texture resource is followed to its
// replacement.
CTexture *ResolvedTexture(CTexture *ptex) {
  if (ptex == nullptr) return nullptr;
  return static_cast<CTexture *>(static_cast<CResource *>(ptex->Resolve()));
}

// One colour on all four corners tints the texture evenly. Blending is off afterwards, whatever it
// was before.
void PutBlended(CTexture *ptex, const Box3f &boxScreen, const Box3f &boxTexture, COLOR col) {
  gfx_ftAPI.EnableBlend();
  gfuPutTexture(ptex, boxScreen, boxTexture, col, col, col, col);
  gfx_ftAPI.DisableBlend();
}

// The quads of accelerated text: positions, texture coordinates and colours
// of four vertices each, in one byte array that only grows.
std::vector<UBYTE> &TextScratch(void) {
  static std::vector<UBYTE> aub;
  return aub;
}

struct TextQuads {
  FLOAT *tq_pfPositions = nullptr;
  FLOAT *tq_pfTexCoords = nullptr;
  COLOR *tq_pcolColors = nullptr;
  INDEX tq_ctQuads = 0;

  // Lays three blocks end to end in the shared buffer. A quad takes 64 bytes of coordinates and 16
  // of colours, so for 10 quads the positions start at byte 0, the texture coordinates at 320 and
  // the colours at 640. The pointers are taken after the resize, which may move the buffer. All
  // TextQuads share this storage, so only one can be filled at a time.
  void Reserve(INDEX ctQuads) {
    const size_t sizeQuad = 8 * sizeof(FLOAT) * 2 + 4 * sizeof(COLOR);
    std::vector<UBYTE> &aub = TextScratch();
    if (aub.size() < size_t(ctQuads) * sizeQuad) aub.resize(size_t(ctQuads) * sizeQuad);
    tq_pfPositions = reinterpret_cast<FLOAT *>(aub.data());
    tq_pfTexCoords = tq_pfPositions + 8 * ctQuads;
    tq_pcolColors = reinterpret_cast<COLOR *>(tq_pfTexCoords + 8 * ctQuads);
    tq_ctQuads = 0;
  }
  // Corners (left + italic, top), (left, bottom), (right + bold, bottom),
  // (right + bold + italic, top).
  void Add(FLOAT fL, FLOAT fT, FLOAT fR, FLOAT fB, FLOAT fItalic, FLOAT fBold, const FLOAT afTex[4], COLOR col) {
    // There is no capacity check here: Reserve must have been called with at least as many quads
    // as are added.
    FLOAT *pf = tq_pfPositions + 8 * tq_ctQuads;
    const FLOAT afPos[8] = {fL + fItalic, fT, fL, fB, fR + fBold, fB, fR + fBold + fItalic, fT};
    std::memcpy(pf, afPos, sizeof(afPos));
    const FLOAT s0 = afTex[0], t0 = afTex[1], s1 = afTex[2], t1 = afTex[3];
    // The texture corners go in the same order as the positions, top left, bottom left, bottom
    // right, top right; a different order would twist or mirror the glyph.
    const FLOAT afTexCorners[8] = {s0, t0, s0, t1, s1, t1, s1, t0};
    std::memcpy(tq_pfTexCoords + 8 * tq_ctQuads, afTexCorners, sizeof(afTexCorners));
    for (INDEX i = 0; i < 4; i++) tq_pcolColors[4 * tq_ctQuads + i] = col;
    tq_ctQuads++;
  }
  void Draw(void) const {
    if (tq_ctQuads == 0) return;
    gfx_ftAPI.DisableAllArrays();
    gfuSetSimpleShader(GFU_SHD_POS_TEX_COL);
    // The arrays are given in vertices, four to a quad, with strides of 8 bytes for a coordinate
    // pair and 4 for a colour. They point straight into the shared buffer, which must stay
    // untouched until the draw call.
    gfx_ftAPI.SetArray(GFU_SSI_POS, tq_pfPositions, GFX_FLOAT2, tq_ctQuads * 4, 8);
    gfx_ftAPI.SetArray(GFU_SSI_TEX, tq_pfTexCoords, GFX_FLOAT2, tq_ctQuads * 4, 8);
    gfx_ftAPI.SetArray(GFU_SSI_COL, tq_pcolColors, GFX_COLOR, tq_ctQuads * 4, 4);
    gfx_ftAPI.DrawArrays(GFX_QUADS, tq_ctQuads, 0);
  }
};

void SetRotatedProjection(const CDrawPort *pdp) {
  const FLOAT fW = FLOAT(pdp->GetWidth()), fH = FLOAT(pdp->GetHeight());
  // Swaps the axes: clip x is 2y / W - 1 and clip y is 2x / H - 1. In a port 100 high, a pen
  // moving from x 0 to 100 at y 0 goes from (-1, -1) to (-1, 1), so the text runs along the port's
  // height.
  const Matrix44f m = {{0.0f, 2.0f / fW, 0.0f, -1.0f,  //
                        2.0f / fH, 0.0f, 0.0f, -1.0f,  //
                        0.0f, 0.0f, 2.0f, -1.0f,       //
                        0.0f, 0.0f, 0.0f, 1.0f}};
  gfx_ftAPI.SetProjection(&m);
  gfx_ulMatrixFlags = 0;
}
}  // namespace

void guiDrawFrame(CDrawPort *pdp, IDENT idColor) {
  const FLOAT fW = FLOAT(pdp->GetWidth()), fH = FLOAT(pdp->GetHeight());
  const COLOR col = guiGetColor(idColor);
  CPrimitiveFrame pf(pdp);
  // Lines pass through pixel centres: in a port 100 wide the first column is at 0.5 and the last
  // at 99.5.
  SolidLine(0.5f, 0.5f, fW - 0.5f, 0.5f, col);
  SolidLine(0.5f, 0.5f, 0.5f, fH + 0.5f, col);
  // Starts one pixel in, because the left line already runs down through the bottom-left corner.
  SolidLine(1.5f, fH - 0.5f, fW - 0.5f, fH - 0.5f, col);
  SolidLine(fW - 0.5f, 0.5f, fW - 0.5f, fH + 0.5f, col);
}

void guiDrawLine(CDrawPort *pdp, SLONG slX0, SLONG slY0, SLONG slX1, SLONG slY1, IDENT idColor) {
  const COLOR col = guiGetColor(idColor);
  CPrimitiveFrame pf(pdp);
  SolidLine(FLOAT(slX0) + 0.5f, FLOAT(slY0) + 0.5f, FLOAT(slX1) + 0.5f, FLOAT(slY1) + 0.5f, col);
}

void guiFillBox(CDrawPort *pdp, IDENT idColor, const Box2l *pbox) {
  const COLOR col = guiGetColor(idColor);
  CPrimitiveFrame pf(pdp);
  if (pbox != nullptr) {
    // The clear takes a size, not a second corner: the box (5, 5, 15, 25) clears 10 by 20 pixels.
    gfxClearRect(pbox->x0, pbox->y0, pbox->x1 - pbox->x0, pbox->y1 - pbox->y0, col);
  } else {
    gfxClearColor(col);
  }
}

void guiFillGradient(CDrawPort *pdp, IDENT idColorLeft, IDENT idColorRight, BOOL bReserved) {
  // With the flag set nothing is drawn, and the port is not even begun.
  if (bReserved) return;
  const COLOR colLeft = guiGetColor(idColorLeft), colRight = guiGetColor(idColorRight);
  const FLOAT fW = FLOAT(pdp->GetWidth()), fH = FLOAT(pdp->GetHeight());
  CPrimitiveFrame pf(pdp);
  // The corner colours alternate left and right, so the blend runs across the width and not down
  // the height.
  gfuFillRectGradient({0.0f, 0.0f, 0.0f, fW, fH, 0.0f}, colLeft, colRight, colLeft, colRight);
}

void guiDrawIcon(CDrawPort *pdp, SLONG slX, SLONG slY, IDENT idIcon) {
  const GuiIcon gi = guiGetIcon(idIcon);
  CTexture *ptex = ResolvedTexture(gi.gi_ptexTexture.Get());
  // An icon without a texture draws nothing; leaving here also comes before the texture's size is
  // read.
  if (ptex == nullptr) return;
  const FLOAT fW = FLOAT(ptex->GetWidth()), fH = FLOAT(ptex->GetHeight());
  const Box2l &r = gi.gi_boxRect;
  const FLOAT fX = FLOAT(slX), fY = FLOAT(slY);
  CPrimitiveFrame pf(pdp);
  // The icon keeps its own pixel size. The rectangle (16, 0, 32, 16) of a 64 by 64 texture reads
  // from 0.25 to 0.5 across, and drawn at (5, 5) it covers 5 to 21 both ways.
  PutBlended(ptex, {fX, fY, 0.0f, fX + FLOAT(r.x1 - r.x0), fY + FLOAT(r.y1 - r.y0), 0.0f},
             {FLOAT(r.x0) / fW, FLOAT(r.y0) / fH, 0.0f, FLOAT(r.x1) / fW, FLOAT(r.y1) / fH, 0.0f}, COL_WHITE);
}

void guiDrawIconTiled(CDrawPort *pdp, IDENT idIcon) {
  const GuiIcon gi = guiGetIcon(idIcon);
  CTexture *ptex = ResolvedTexture(gi.gi_ptexTexture.Get());
  if (ptex == nullptr) return;
  const FLOAT fTexW = FLOAT(ptex->GetWidth()), fTexH = FLOAT(ptex->GetHeight());
  const FLOAT fW = FLOAT(pdp->GetWidth()), fH = FLOAT(pdp->GetHeight());
  CPrimitiveFrame pf(pdp);
  // Repeats the whole texture and ignores the icon's own rectangle: a port 100 wide with a texture
  // 32 wide gives a right coordinate of 3.125, a little over three tiles.
  PutBlended(ptex, {0.0f, 0.0f, 0.0f, fW, fH, 0.0f}, {0.0f, 0.0f, 0.0f, fW / fTexW, fH / fTexH, 0.0f}, COL_WHITE);
}

// The source box is in texture pixels and is stretched to the destination box when their sizes
// differ. The rectangle stored in the icon is not used.
void guiDrawTextureRect(CDrawPort *pdp, const GuiIcon &gi, const Box2l &boxDestination, const Box2l &boxSource,
                        COLOR col) {
  CTexture *ptex = ResolvedTexture(gi.gi_ptexTexture.Get());
  if (ptex == nullptr) return;
  const FLOAT fW = FLOAT(ptex->GetWidth()), fH = FLOAT(ptex->GetHeight());
  const Box2l &d = boxDestination, &s = boxSource;
  CPrimitiveFrame pf(pdp);
  PutBlended(ptex, {FLOAT(d.x0), FLOAT(d.y0), 0.0f, FLOAT(d.x1), FLOAT(d.y1), 0.0f},
             {FLOAT(s.x0) / fW, FLOAT(s.y0) / fH, 0.0f, FLOAT(s.x1) / fW, FLOAT(s.y1) / fH, 0.0f}, col);
}

void guiDrawIconTexture(CDrawPort *pdp, IDENT idIcon) {
  // One box serves as source and destination, so a texture pixel covers a port pixel, counted from
  // the texture's first corner.
  const Box2l box = {0, 0, pdp->GetWidth(), pdp->GetHeight()};
  guiDrawTextureRect(pdp, guiGetIcon(idIcon), box, box, COL_WHITE);
}

void guiDrawText(CDrawPort *pdp, SLONG slX, SLONG slY, IDENT idFont, const char *strText, IDENT idColor,
                 BOOL bEnabled) {
  CFontInstance *pfi = guiGetFont(idFont);
  // The font is checked before the port is begun, so this return has nothing to end.
  if (CODEGUARD_FAILS(pfi != nullptr)) return;
  const COLOR col = guiGetColor(bEnabled ? idColor : IDENT::FromText(TEXT_DISABLED));
  CPrimitiveFrame pf(pdp);
  gfx_ftAPI.EnableBlend();
  gfuSetBlendType(GFU_BT_TRANSLUCENT);
  gfuSetFont(pfi);
  gfuPrintText(strText, {FLOAT(slX), FLOAT(slY), 0.0f}, col);
  gfx_ftAPI.DisableBlend();
}

void guiDrawAcceleratedText(CDrawPort *pdp, SLONG slX, SLONG slY, IDENT idFont, const char *strText, IDENT idColor,
                            IDENT idAccentColor, BOOL bAccelerators, BOOL bEnabled, BOOL bRotated) {
  // Handled as 16-bit characters.
  std::vector<WCHAR> awc;
  if (strText != nullptr) {
    for (INDEX iRead = 0;;) {
      // The decoder moves iRead on by itself, which is why the loop has no step; the terminating
      // zero ends it.
      const WCHAR wc = strDecodeUTF8Char(strText, iRead);
      if (wc == 0) break;
      awc.push_back(wc);
    }
  }
  CFontInstance *pfi = guiGetFont(idFont);
  if (CODEGUARD_FAILS(pfi != nullptr)) return;
  const BOOL bHighlight = bAccelerators && guiAreAcceleratorsHighlighted();
  const BOOL bUnderline = bAccelerators && guiAreAcceleratorsUnderlined();
  // Text and accent both take the disabled colour, so a disabled accelerator does not stand out by
  // colour but can still be underlined.
  if (!bEnabled) {
    idColor = IDENT::FromText(TEXT_DISABLED);
    idAccentColor = idColor;
  }
  CPrimitiveFrame pf(pdp);
  // Has to follow the frame, because beginning the port sets the plain pixel projection.
  if (bRotated) SetRotatedProjection(pdp);
  CFont *pfnt = pfi->GetFont();
  CTexture *ptex = pfnt != nullptr ? ResolvedTexture(pfnt->fnt_ptexFont.Get()) : nullptr;
  if (awc.empty() || ptex == nullptr) return;

  const FLOAT fFixed = FLOAT(pfi->GetFixedWidth());
  const FLOAT fSX = pfi->fi_fAspect * pfi->fi_fScale, fSY = pfi->fi_fScale;
  const FLOAT fCellHeight = FLOAT(pfnt->fnt_pixScrCellHeight);
  // With scale 1, a cell height of 16 and a line spacing of 0.25, lines are 20 pixels apart.
  const FLOAT fLineAdvance = fSY * fCellHeight * (pfi->fi_fLineSpacing + 1.0f);
  // Bold stretches each quad to the right by a fifth of the fixed width, 2 pixels for a width of
  // 10 at scale 1. Italic, below, shifts only the top corners.
  const FLOAT fBold = pfi->HasFlag(FNT_BOLD) ? 0.2f * fFixed * fSX : 0.0f;
  const FLOAT fItalic = pfi->HasFlag(FNT_ITALIC) ? 0.2f * fSX * fSY * fCellHeight : 0.0f;
  const FLOAT fSpacing = fSX * fFixed * pfi->fi_fCharFixSpacing;
  const BOOL bShadow = pfi->fi_fShadowDistance > 0.0f;
  const FLOAT fShadowX = pfi->fi_fShadowDistance * pfi->fi_fShadowFactorX * fFixed * fSX;
  const FLOAT fShadowY = fSY * fCellHeight * pfi->fi_fShadowDistance * pfi->fi_fShadowFactorY;
  const BOOL bFixed = pfi->HasFlag(FNT_FIXED_WIDTH);

  gfx_ftAPI.EnableBlend();
  gfuSetBlendType(GFU_BT_TRANSLUCENT);
  gfxSetTexture(0, ptex, 0);
  const FLOAT fTexW = FLOAT(ptex->GetWidth()), fTexH = FLOAT(ptex->GetHeight());
  const COLOR colText = guiGetColor(idColor);
  // Without highlighting the accent equals the text colour, so an underline also takes the text
  // colour.
  const COLOR colAccent = bHighlight ? guiGetColor(idAccentColor) : colText;

  TextQuads tq;
  // One quad per character, or two with a shadow, is an upper bound, since markers, line breaks
  // and missing glyphs add none.
  tq.Reserve(INDEX(awc.size()) * (bShadow ? 2 : 1));
  FLOAT fPen = FLOAT(slX), fY = FLOAT(slY), fTrailing = 0.0f;
  BOOL bPending = FALSE;
  // An ampersand that marked the next character: a second one right after
  // it is that character, drawn as a plain "&".
  BOOL bMarkedByAmpersand = FALSE;
  for (const WCHAR wc : awc) {
    // In "&File" the ampersand is dropped and F gets the accent. In "A&&B" the first ampersand
    // marks and the second is drawn as plain text, leaving B unmarked. An ampersand at the end of
    // the text draws nothing.
    if (wc == '&' && !bMarkedByAmpersand) {
      bPending = TRUE;
      bMarkedByAmpersand = TRUE;
      continue;
    }
    const BOOL bEscaped = wc == '&';
    bMarkedByAmpersand = FALSE;
    if (bEscaped) bPending = FALSE;
    if (wc == '\n') {
      fPen = 0.0f;
      fTrailing = 0.0f;
      fY += fLineAdvance;
      continue;
    }
    const CFontCharacter *pfc = pfi->GetCharacter(INDEX(wc));
    // A character without a glyph takes no room, and a pending mark passes on to the next one
    // drawn.
    if (pfc == nullptr) continue;
    const FLOAT fWidth = FLOAT(pfc->fc_slTexCharSizeX) * fSX;
    const FLOAT fTop = fY + FLOAT(pfc->fc_slScrCellOffsetY);
    const FLOAT fBottom = fTop + FLOAT(pfc->fc_slTexCharSizeY) * fSY;
    const FLOAT afTex[4] = {FLOAT(pfc->fc_slTexOffsetX) / fTexW, FLOAT(pfc->fc_slTexOffsetY) / fTexH,
                            FLOAT(pfc->fc_slTexOffsetX + pfc->fc_slTexCharSizeX) / fTexW,
                            FLOAT(pfc->fc_slTexOffsetY + pfc->fc_slTexCharSizeY) / fTexH};
    // In fixed width the glyph is centred in its cell: a glyph 7 wide in a cell of 10 starts 2
    // pixels in, 1.5 rounded up. Otherwise it starts after the previous cell's leftover space plus
    // its own offset.
    const FLOAT fLeft = bFixed ? fPen + std::ceil((fFixed * fSX - fWidth) * 0.5f)
                               : fPen + fTrailing + FLOAT(pfc->fc_slScrCellOffsetX) * fSX;
    const FLOAT fRight = fLeft + fWidth;
    if (bShadow) {
      // The shadow is added first so that its own glyph is painted over it.
      tq.Add(fLeft + fShadowX, fTop + fShadowY, fRight + fShadowX, fBottom + fShadowY, fItalic, fBold, afTex,
             pfi->fi_colShadow);
    }
    tq.Add(fLeft, fTop, fRight, fBottom, fItalic, fBold, afTex, bPending ? colAccent : colText);
    if (bPending && bUnderline) {
      // One row below the baseline, inside the cell: on the glyph's own last
      // row the line would merge with it ("F" would read "E").
      const FLOAT fLineRow = std::min(FLOAT(pfnt->fnt_pixScrCellBaseLine + 1), fCellHeight - 1.0f);
      // Cutting to a whole pixel and adding a half puts the line on a pixel row's centre. The line
      // is issued at once, ahead of the glyph quads, which wait for tq.Draw().
      const FLOAT fLineY = std::trunc(fY + fLineRow * fSY) + 0.5f;
      SolidLine(std::trunc(fLeft + fItalic) + 0.5f, fLineY, std::trunc(fRight + fItalic + fBold) + 0.5f, fLineY,
                colAccent);
    }
    bPending = FALSE;
    // A fixed-width pen moves by the whole cell. A proportional one stops at the glyph's right
    // edge and fTrailing carries the rest: at scale 1 without spacing, a cell of 8 with offset 1
    // and glyph width 5 leaves the pen at 6 and 2 trailing, so the next cell starts at 8.
    fPen = bFixed ? fPen + fFixed * fSX + fSpacing : fLeft + fWidth + fSpacing;
    fTrailing =
        fSX * (FLOAT(pfc->fc_ulScrCellWidth) - FLOAT(pfc->fc_slScrCellOffsetX) * fSX - FLOAT(pfc->fc_slTexCharSizeX));
  }
  tq.Draw();
  gfx_ftAPI.DisableBlend();
}

void guiPushClipRect(const Box2l &box) {
  ClipStack().Push(box);
  // Applies at once for drawing already under way; frames begun later pick the box up from the
  // stack.
  ApplyClip(box);
}

void guiPopClipRect(void) {
  CStaticStackArray<Box2l> &abox = ClipStack();
  // Popping an empty stack removes nothing. After a real pop the box now on top, if there is one,
  // is applied again below, so the enclosing clip returns.
  if (abox.Count() > 0) abox.RemoveAt(abox.Count() - 1);
  gfx_ftAPI.SetScissor(0, 0, -1, -1);
  if (abox.Count() > 0) ApplyClip(abox[abox.Count() - 1]);
}
