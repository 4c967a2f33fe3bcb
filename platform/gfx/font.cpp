/*
 * Gives fonts and font instances their glyph look-up, fixed width and clean-up, and connects fonts
 * to the rest of the engine. An instance reaches its font through GetFont, which follows a
 * replaced resource, and GetCharacter then goes from character code to look-up entry to glyph. The
 * service start registers the file type, the creation callback and the drawing functions of the
 * benchmark report, and the stop takes them back in reverse order. The declarations at the end
 * describe the types and their members to the metadata system.
 */
#include "platform/gfx/font.h"

#include "core/meta/types/create_by_name.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/profiler/benchmark_overlay.h"
#include "core/resources/browse_info.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/text.h"

IFontEditDataHandler *fnt_pefhEditDataHandler = nullptr;

CFont::CFont(void) {
  fnt_afcFontCharacters.SetGrowStep(16);
  fnt_aiCharacterLUT.SetGrowStep(16);
}

CFont::~CFont() {
  // Edit data can only be given back through a handler; without one the pointer is left untouched.
  if (fnt_pefhEditDataHandler != nullptr && fnt_pefEdit != nullptr) {
    fnt_pefhEditDataHandler->Release(fnt_pefEdit);
    fnt_pefEdit = nullptr;
  }
  fnt_aiCharacterLUT.Clear();
  fnt_afcFontCharacters.Clear();
  fnt_ptexFont.Reset();
}

CFontInstance::~CFontInstance() {
  // The text utilities refer to the current instance by pointer, which would otherwise outlive the
  // object.
  if (gfuGetFont() == this) gfuSetFont(nullptr);
}

CFont *CFontInstance::GetFont(void) const {
  CFont *pfnt = fi_pfFont.Get();
  if (pfnt == nullptr || !(pfnt->so_ulFlags & RSF_RESOLVE)) return pfnt;
  // The replacement is not stored back in fi_pfFont, so callers should use GetFont rather than the
  // member. The cast is unchecked: a font's replacement must itself be a CFont.
  return static_cast<CFont *>(static_cast<CResource *>(pfnt->Resolve()));
}

// With 95 glyphs, a look-up entry of 33 gives glyph 33, while an entry of -1, an entry of 95 or a
// code beyond the table gives glyph 0. The pointer leads into the font's own array, so it is good
// only while that array is unchanged.
CFontCharacter *CFontInstance::GetCharacter(INDEX iCharacter) const {
  CFont *pfnt = GetFont();
  if (pfnt == nullptr || pfnt->fnt_afcFontCharacters.Count() == 0) return nullptr;
  CStaticStackArray<INDEX> &aiLUT = pfnt->fnt_aiCharacterLUT;
  CStaticStackArray<CFontCharacter> &afc = pfnt->fnt_afcFontCharacters;
  if (iCharacter >= 0 && iCharacter < aiLUT.Count()) {
    const INDEX iGlyph = aiLUT[iCharacter];
    // A file's look-up may name a glyph it does not have: the first one
    // stands in, as for characters without an entry.
    if (iGlyph >= 0 && iGlyph < afc.Count()) return &afc[iGlyph];
  }
  return &afc[0];
}

PIX CFontInstance::GetFixedWidth(void) const {
  // Only -1 defers to the font; 0 is a width like any other. For a font of width 8, -1 answers 8,
  // 12 answers 12 and 0 answers 0.
  if (fi_pixFixedWidth != -1) return fi_pixFixedWidth;
  CFont *pfnt = GetFont();
  return pfnt != nullptr ? pfnt->fnt_pixScrCellFixWidth : 0;
}

void CFontInstance::SetFont(CFont *pfnt) {
  fi_pfFont = pfnt;
  // Deferring means that a later change of the font's width is seen too, unlike the copy that
  // FontInstanceAfterChange stores.
  fi_pixFixedWidth = -1;
}

namespace {
// The name is ignored: whatever is asked for, the built-in font is made.
CResource *CreateFontByName(IDENT) { return fntCreateDefaultFont(); }

ULONG FontInstanceAfterChange(CDataType *, void *pvObject, CDataType *, void *pvMember) {
  // The pointer arrives as that of the CObject base, so it is cast to that first; the second cast
  // then adjusts to the derived class.
  CFontInstance *pfi = static_cast<CFontInstance *>(static_cast<CObject *>(pvObject));
  // The changed member is recognised by its address; only a new font makes the stored width out of
  // date.
  if (pvMember != &pfi->fi_pfFont) return 0;
  CFont *pfnt = pfi->GetFont();
  pfi->fi_pixFixedWidth = pfnt != nullptr ? pfnt->fnt_pixScrCellFixWidth : 0;
  return 0;
}

BOOL BenchmarkHasTarget(CDrawPort *pdp) { return pdp != nullptr && pdp->dp_pcvCanvas != nullptr; }
void BenchmarkPrepare2D(void) { gfx_ftAPI.DisableAlphaTest(); }
void BenchmarkOpaqueBlending(void) { gfuSetBlendType(GFU_BT_OPAQUE); }
void BenchmarkPrintText(const char *strText, FLOAT fX, FLOAT fY, FLOAT fZ, COLOR col) {
  gfuPrintText(strText, {fX, fY, fZ}, col);
}
// Lets the benchmark overlay in core draw through function pointers. The entries are matched by
// position, so their order must follow the members of BenchmarkGraphics.
const BenchmarkGraphics _bgBenchmark = {&BenchmarkHasTarget, &BenchmarkPrepare2D, &BenchmarkOpaqueBlending,
                                        &gfxBeginDrawPort,   &BenchmarkPrintText, &gfxEndDrawPort};
}  // namespace

void fntStartFontService(void) {
  resRegisterFileType("CFont", "Font", "*.fnt", "CFont", "Font");
  mdRegisterCreateCallback(IDENT::FromText("CFont"), &CreateFontByName);
  bmkSetGraphics(&_bgBenchmark);
}

void fntStopFontService(void) {
  // The drawing functions go first, and the unregistering calls repeat the arguments of the start
  // so that they match the same entries.
  bmkSetGraphics(nullptr);
  mdUnregisterCreateCallback(IDENT::FromText("CFont"), &CreateFontByName);
  resUnregisterFileType("CFont", "Font", "*.fnt", "CFont", "Font");
}

SVC_SERVICE(Engine, fnt_svcFont, "Font", "Application", 11, 100, SST_AUTOMATIC, &fntStartFontService,
            &fntStopFontService)

// Nothing in this system edits fonts: the editor's data holds nothing here,
// and the member only keeps its place in the font's metadata.
class CFontEditData {};

// The change notification on CFontInstance is what ties FontInstanceAfterChange to edits of its
// members.
MD_DECLARATIONS(Engine) {
  MD_ENUM(FontFlags, 1)
    MD_VALUE(FNT_BOLD, "Bold")
    MD_VALUE(FNT_ITALIC, "Italic")
    MD_VALUE(FNT_UNDERLINE, "Underlined")
    MD_VALUE(FNT_FIXED_WIDTH, "Fixed width")
  MD_END_ENUM()

  MD_STRUCT(CFontCharacter, 1)
    MD_MEMBER(SLONG, fc_slTexOffsetX, 1, 0)
    MD_MEMBER(SLONG, fc_slTexOffsetY, 2, 0)
    MD_MEMBER(SLONG, fc_slTexCharSizeX, 3, 0)
    MD_MEMBER(SLONG, fc_slTexCharSizeY, 4, 0)
    MD_MEMBER(SLONG, fc_slScrCellOffsetX, 5, 0)
    MD_MEMBER(SLONG, fc_slScrCellOffsetY, 6, 0)
    MD_MEMBER(ULONG, fc_ulScrCellWidth, 7, 0)
    MD_MEMBER(SBYTE, fc_sbTexIndex, 8, 0)
  MD_END_CLASS()

  MD_STRUCT(CFontEditData, 1)
  MD_END_CLASS()

  MD_CLASS(CFont, CResource, 1)
    MD_MEMBER(PIX, fnt_pixScrCellBaseLine, 1, 0)
    MD_MEMBER(PIX, fnt_pixScrCellFixWidth, 2, 0)
    MD_MEMBER(PIX, fnt_pixScrCellHeight, 3, 0)
    MD_MEMBER(PIX, fnt_pixTexOriginalWidth, 4, 0)
    MD_MEMBER(Ptr<CTexture>, fnt_ptexFont, 5, 0)
    MD_MEMBER(CStaticStackArray<CFontCharacter>, fnt_afcFontCharacters, 6, 0)
    MD_MEMBER(CStaticStackArray<INDEX>, fnt_aiCharacterLUT, 7, 0)
    MD_MEMBER(CFontEditData *, fnt_pefEdit, 10, SMF_DONTSAVE)
  MD_END_CLASS()

  MD_CLASS(CFontInstance, CObject, 3)
    MD_MEMBER(Ptr<CFont>, fi_pfFont, 1, 0, "Font")
    MD_MEMBER(COLOR, fi_colDefault, 2, 0, "Color")
    MD_MEMBER(FontFlags, fi_ulFlags, 3, 0, "Flags")
    MD_MEMBER(FLOAT, fi_fCharFixSpacing, 4, 0, "Char fix spacing")
    MD_MEMBER(FLOAT, fi_fLineSpacing, 5, 0, "Line spacing")
    MD_MEMBER(FLOAT, fi_fScale, 6, 0, "Scale")
    MD_MEMBER(FLOAT, fi_fAspect, 7, 0, "Aspect")
    MD_MEMBER(PIX, fi_pixFixedWidth, 8, 0, "Fixed width")
    MD_MEMBER(FLOAT, fi_fSmallCapsScale, 9, 0, "Small caps scale")
    MD_MEMBER(COLOR, fi_colShadow, 10, 0, "Shadow color")
    MD_MEMBER(FLOAT, fi_aShadowDirection, 11, 0, "Shadow direction")
    MD_MEMBER(FLOAT, fi_fShadowDistance, 12, 0, "Shadow distance")
    MD_MEMBER(FLOAT, fi_fShadowFactorX, 13, 0)
    MD_MEMBER(FLOAT, fi_fShadowFactorY, 14, 0)
    MD_MEMBER(IDENT, fi_idName, 15, 0, "Name")
    MD_MEMBER(SLONG, fi_slTracking, 16, 0, "Tracking")
    MD_OPERATION(MDF_CHANGENOTIFY, &FontInstanceAfterChange)
  MD_END_CLASS()
}
