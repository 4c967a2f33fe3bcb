#pragma once
// Bitmap fonts: a texture with the pictures of every glyph, where each lies
// and how it sits in its screen cell, and a look-up from character codes to
// glyphs; font instances pair a font with drawing settings.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/objects/ptr.h"
#include "core/resources/resource.h"
#include "platform/textures/texture.h"

enum FontFlags : ULONG {
  FNT_BOLD = 1,
  FNT_ITALIC = 2,
  FNT_UNDERLINE = 4,
  FNT_FIXED_WIDTH = 256,
};

class CFontCharacter {
public:
  SLONG fc_slTexOffsetX = 0;
  SLONG fc_slTexOffsetY = 0;
  SLONG fc_slTexCharSizeX = 0;
  SLONG fc_slTexCharSizeY = 0;
  SLONG fc_slScrCellOffsetX = 0;
  SLONG fc_slScrCellOffsetY = 0;
  ULONG fc_ulScrCellWidth = 0;  // the advance
  SBYTE fc_sbTexIndex = -1;
};

// Data a font editor keeps with a font; nothing outside editing has any.
class CFontEditData;

class CFont : public CResource {
public:
  MD_DECLARE_TYPE()
  PIX fnt_pixScrCellBaseLine = 0;
  PIX fnt_pixScrCellFixWidth = 0;
  PIX fnt_pixScrCellHeight = 0;
  PIX fnt_pixTexOriginalWidth = 0;
  Ptr<CTexture> fnt_ptexFont;
  CStaticStackArray<CFontCharacter> fnt_afcFontCharacters;
  CStaticStackArray<INDEX> fnt_aiCharacterLUT;  // glyph per code; -1 none
  CFontEditData *fnt_pefEdit = nullptr;

  CFont(void);
  ~CFont() override;
};

class CFontInstance : public CObject {
public:
  MD_DECLARE_TYPE()
  Ptr<CFont> fi_pfFont;
  COLOR fi_colDefault = 0xFFFFFFFF;
  FontFlags fi_ulFlags = FontFlags(0);
  FLOAT fi_fCharFixSpacing = 0.0f;
  FLOAT fi_fLineSpacing = 0.0f;
  FLOAT fi_fScale = 1.0f;
  FLOAT fi_fAspect = 1.0f;
  PIX fi_pixFixedWidth = 0;  // -1: the font's
  FLOAT fi_fSmallCapsScale = 1.0f;
  COLOR fi_colShadow = 0xFF000000;
  FLOAT fi_aShadowDirection = 0.0f;
  FLOAT fi_fShadowDistance = 0.0f;
  FLOAT fi_fShadowFactorX = 0.0f;
  FLOAT fi_fShadowFactorY = 0.0f;
  SLONG fi_slTracking = 0;
  IDENT fi_idName;

  CFontInstance(void) = default;
  // No longer the current font of the text utilities.
  ~CFontInstance() override;
  CFontInstance(const CFontInstance &) = delete;
  CFontInstance &operator=(const CFontInstance &) = delete;

  BOOL HasFlag(ULONG ulFlag) const { return (ULONG(fi_ulFlags) & ulFlag) != 0; }
  // The font in force: a replaced font resource is followed to its
  // replacement.
  CFont *GetFont(void) const;
  // The glyph of a character; the font's first glyph when it has none for
  // it. Null for a font without glyphs.
  CFontCharacter *GetCharacter(INDEX iCharacter) const;
  PIX GetFixedWidth(void) const;
  // Takes the font and defers the fixed width to it.
  void SetFont(CFont *pfnt);
};

// Delivers the data of a font editor when its font goes; none is installed
// outside a font editor.
class IFontEditDataHandler {
public:
  virtual ~IFontEditDataHandler() = default;
  virtual void Release(CFontEditData *pef) = 0;
};
extern IFontEditDataHandler *fnt_pefhEditDataHandler;

// The built-in 5 x 9 pixel font: what creating a CFont by type name makes.
CFont *fntCreateDefaultFont(void);
// Start and stop of the "Font" service: the file type, the creation of
// fonts by type name and the benchmark report's drawing.
void fntStartFontService(void);
void fntStopFontService(void);
