/*
 * Produces a set of image, texture and font files below one output folder and stops at the first
 * one that fails. Plain pictures go from a CSkinImage through WriteTga, while the icon texture and
 * the fonts become engine resources and go through SaveResource. RenderFont rasterises one font
 * with FreeType, packs its glyphs into a single texture and fills the tables that lead from a
 * character code to its place there. Failures travel back as false with a message in strError, and
 * no state is kept between files.
 */
#include "tools/skin/skin_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/errors/exception.h"
#include "core/memory/memory.h"
#include "core/meta/files/object_files.h"
#include "core/resources/meta_file_type.h"
#include "core/resources/resource_file.h"
#include "core/text/char_class.h"
#include "platform/gfx/font.h"
#include "platform/textures/base_texture.h"
#include "tests/support/tga_writer.h"
#include "tools/skin/skin_images.h"

namespace {
// Glyph rows wrap at this width, and it is also the row stride when pixels are written, so packing
// and copying must use the same value.
constexpr int FONT_TEXTURE_WIDTH = 256;

// One font to make: the output path relative to the skin folder, the source file name inside
// SKIN_DEJAVU_FOLDER, and the pixel size given to FreeType.
struct FontSpec {
  const char *fs_strFile;
  const char *fs_strSource;
  int fs_iPixels;
};

const FontSpec FONTS[] = {
    {"Fonts/Tahoma8.fnt", "DejaVuSans.ttf", 11},
    {"Fonts/Tahoma8B.fnt", "DejaVuSans-Bold.ttf", 11},
    {"Fonts/Large/Tahoma8B.fnt", "DejaVuSans-Bold.ttf", 15},
    {"Fonts/CourierNew10.fnt", "DejaVuSansMono.ttf", 13},
};

// The error code is tested rather than the return value, because create_directories also returns
// false when the folder already exists.
bool MakeFolderFor(const std::string &strPath, std::string &strError) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(strPath).parent_path(), ec);
  if (!ec) return true;
  strError = "cannot make the folder of " + strPath + ": " + ec.message();
  return false;
}

bool WriteTga(const std::string &strPath, const CSkinImage &si, std::string &strError) {
  if (!MakeFolderFor(strPath, strError)) return false;
  const std::string strBytes = tgaEncode(si.si_aulPixels, si.si_iWidth, si.si_iHeight, 32, TGA_TOP_LEFT, false);
  std::ofstream ofs(strPath, std::ios::binary | std::ios::trunc);
  ofs.write(strBytes.data(), std::streamsize(strBytes.size()));
  // Closing flushes the buffered bytes, so the test below also catches a failure that shows only
  // then. A failed open leaves the stream in a failed state and ends at the same test.
  ofs.close();
  if (ofs) return true;
  strError = "cannot write " + strPath;
  return false;
}

// Saves the resource as the file's default resource; the file takes it.
bool SaveResource(const std::string &strPath, CResource *pres, std::string &strError) {
  if (!MakeFolderFor(strPath, strError)) return false;
  const std::string strVirtual = "$" + strPath;
  CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
  prf->SetFileName(strVirtual.c_str());
  prf->AddResource(pres, -1);
  bool bSaved = true;
  try {
    mdSaveObjectToFile(strVirtual.c_str(), CMetaPointer(mdGetType<CResourceFile>(), prf));
  } catch (const QuorvelEngine::CException &ex) {
    strError = "cannot write " + strPath + ": " + ex.GetMessage();
    bSaved = false;
  }
  memDeleteObject(prf);
  return bSaved;
}

CStaticTexture *NewTexture(int iWidth, int iHeight, TexFormat eFormat, const std::vector<uint32_t> &aulPixels) {
  CStaticTexture *ptex = new (mdGetType<CStaticTexture>()) CStaticTexture;
  ptex->Create(iWidth, iHeight, eFormat, TXF_CONSTANT);
  // The cast relies on ULONG being 32 bits wide, like uint32_t.
  ptex->SetPixels(reinterpret_cast<const ULONG *>(aulPixels.data()));
  return ptex;
}

// The characters a font carries: printable ASCII and the Latin-1 letters.
std::vector<int> FontCodes(void) {
  std::vector<int> ai;
  for (int i = 32; i <= 126; i++) ai.push_back(i);
  for (int i = 160; i <= 255; i++) ai.push_back(i);
  return ai;
}

// A glyph copied out of FreeType. The alpha bytes are packed row by row, top row first, with no
// padding, so pixel (x, y) is at y * width + x. A code of -1 marks the box, which belongs to no
// character.
struct RenderedGlyph {
  int rg_iCode;
  int rg_iWidth, rg_iHeight, rg_iLeft, rg_iTop, rg_iAdvance;
  std::vector<uint8_t> rg_aubAlpha;
};

// What a character the font lacks shows as: the outline of a box in a cell
// as wide as an "M", the box an edit box draws for such a character, so that
// a name reads the same in a text box and in a page's text.
RenderedGlyph BoxGlyph(const std::vector<RenderedGlyph> &arg, int iCellHeight, int iAscender) {
  // Stays 0 if no "M" was rendered; the box is then an empty glyph.
  int iWidth = 0;
  for (const RenderedGlyph &rg : arg) {
    if (rg.rg_iCode == 'M') iWidth = rg.rg_iAdvance;
  }
  RenderedGlyph rgBox{-1, iWidth, iCellHeight, 0, iAscender, iWidth, {}};
  rgBox.rg_aubAlpha.assign(size_t(iWidth) * size_t(iCellHeight), 0);
  // The outline keeps one column free at each side and a fifth of the height above and below. A
  // cell 10 wide and 15 high gets columns 1 to 8 and rows 3 to 11.
  const int iX0 = 1, iX1 = iWidth - 2, iY0 = iCellHeight / 5, iY1 = iCellHeight - iCellHeight / 5 - 1;
  if (iX1 <= iX0 || iY1 <= iY0) return rgBox;
  for (int y = iY0; y <= iY1; y++) {
    for (int x = iX0; x <= iX1; x++) {
      if (y == iY0 || y == iY1 || x == iX0 || x == iX1) rgBox.rg_aubAlpha[size_t(y) * size_t(iWidth) + size_t(x)] = 255;
    }
  }
  return rgBox;
}

bool RenderFont(const FontSpec &fs, CFont *pfnt, std::string &strError) {
  FT_Library ftl = nullptr;
  if (FT_Init_FreeType(&ftl) != 0) {
    strError = "cannot start FreeType";
    return false;
  }
  FT_Face ftf = nullptr;
  const std::string strSource = std::string(SKIN_DEJAVU_FOLDER) + fs.fs_strSource;
  // A width of 0 tells FreeType to use the height for both. If only the size call fails, the face
  // is already open, and FT_Done_FreeType releases it along with the library.
  if (FT_New_Face(ftl, strSource.c_str(), 0, &ftf) != 0 || FT_Set_Pixel_Sizes(ftf, 0, FT_UInt(fs.fs_iPixels)) != 0) {
    FT_Done_FreeType(ftl);
    strError = "cannot read " + strSource;
    return false;
  }
  // FreeType gives these in 64ths of a pixel, so 704 becomes 11. The descender is normally
  // negative, which is why the cell height is ascender minus descender: 11 - (-3) = 14.
  const int iAscender = int(ftf->size->metrics.ascender >> 6);
  const int iDescender = int(ftf->size->metrics.descender >> 6);
  std::vector<RenderedGlyph> arg;
  for (int iCode : FontCodes()) {
    // A character that fails to load is skipped and keeps -1 in the lookup table.
    if (FT_Load_Char(ftf, FT_ULong(iCode), FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot pgs = ftf->glyph;
    RenderedGlyph rg{iCode,
                     int(pgs->bitmap.width),
                     int(pgs->bitmap.rows),
                     pgs->bitmap_left,
                     pgs->bitmap_top,
                     int(pgs->advance.x >> 6),
                     {}};
    for (int y = 0; y < rg.rg_iHeight; y++) {
      // Rows are stepped by pitch, which can be larger than the width. The copy is needed because
      // the next FT_Load_Char reuses the glyph slot.
      const unsigned char *pub = pgs->bitmap.buffer + y * pgs->bitmap.pitch;
      rg.rg_aubAlpha.insert(rg.rg_aubAlpha.end(), pub, pub + rg.rg_iWidth);
    }
    arg.push_back(std::move(rg));
  }
  FT_Done_Face(ftf);
  FT_Done_FreeType(ftl);
  // The box must be in front before places are assigned, since from here on a glyph's position in
  // arg is also its index in aPlaces and in the font's character array.
  arg.insert(arg.begin(), BoxGlyph(arg, iAscender - iDescender, iAscender));

  // Rows of glyphs one texel apart.
  int x = 0, y = 0, iRowHeight = 0;
  std::vector<std::pair<int, int>> aPlaces;
  for (const RenderedGlyph &rg : arg) {
    // A glyph may end exactly at the edge. At x = 250 a width of 6 still fits, while a width of 8
    // starts a new row below the tallest glyph of the current one.
    if (x + rg.rg_iWidth > FONT_TEXTURE_WIDTH) {
      x = 0;
      y += iRowHeight + 1;
      iRowHeight = 0;
    }
    aPlaces.push_back({x, y});
    x += rg.rg_iWidth + 1;
    iRowHeight = std::max(iRowHeight, rg.rg_iHeight);
  }
  // The height doubles until the last row fits, so 57 used rows give a texture 64 high.
  int iTextureHeight = 1;
  while (iTextureHeight < y + iRowHeight) iTextureHeight *= 2;
  // Every texel starts as white with zero alpha; glyphs change only the top byte, so an alpha of
  // 0x80 gives 0x80FFFFFF.
  std::vector<uint32_t> aulPixels(size_t(FONT_TEXTURE_WIDTH) * iTextureHeight, 0x00FFFFFF);
  pfnt->fnt_aiCharacterLUT.Clear();
  // One entry for each code from 0 to 255, so the writes by index below stay in range.
  for (int i = 0; i < 256; i++) pfnt->fnt_aiCharacterLUT.Push() = -1;
  int iFixWidth = 0;
  for (size_t i = 0; i < arg.size(); i++) {
    const RenderedGlyph &rg = arg[i];
    const auto [gx, gy] = aPlaces[i];
    for (int yy = 0; yy < rg.rg_iHeight; yy++) {
      for (int xx = 0; xx < rg.rg_iWidth; xx++) {
        aulPixels[size_t(gy + yy) * FONT_TEXTURE_WIDTH + gx + xx] =
            uint32_t(rg.rg_aubAlpha[size_t(yy) * rg.rg_iWidth + xx]) << 24 | 0x00FFFFFF;
      }
    }
    CFontCharacter &fc = pfnt->fnt_afcFontCharacters.Push();
    fc = CFontCharacter();
    fc.fc_slTexOffsetX = gx;
    fc.fc_slTexOffsetY = gy;
    fc.fc_slTexCharSizeX = rg.rg_iWidth;
    fc.fc_slTexCharSizeY = rg.rg_iHeight;
    fc.fc_slScrCellOffsetX = rg.rg_iLeft;
    // FreeType measures the top upwards from the baseline, the cell downwards from its upper edge:
    // ascender 11 and top 8 give 3. The box has its top at the ascender, so it gets 0.
    fc.fc_slScrCellOffsetY = iAscender - rg.rg_iTop;
    // Clamped before the conversion, as a negative advance would turn into a huge unsigned width.
    fc.fc_ulScrCellWidth = ULONG(std::max(rg.rg_iAdvance, 0));
    fc.fc_sbTexIndex = 0;
    // The first glyph, the box, stands for every character the font lacks.
    if (rg.rg_iCode >= 0) pfnt->fnt_aiCharacterLUT[rg.rg_iCode] = INDEX(i);
    // The advance of the digit zero serves as the fixed cell width.
    if (rg.rg_iCode == '0') iFixWidth = rg.rg_iAdvance;
  }
  // Controls (a tab, the return of a line break) take a space's room and
  // show nothing; the unit that stands for a sequence that could not be read
  // is a character not shown, a box.
  for (int iCode = 0; iCode < 32; iCode++) {
    // Has to follow the glyph loop, which fills in the entry for the space.
    if (iCode != STR_REPLACEMENT_CHAR) pfnt->fnt_aiCharacterLUT[iCode] = pfnt->fnt_aiCharacterLUT[' '];
  }
  pfnt->fnt_ptexFont = NewTexture(FONT_TEXTURE_WIDTH, iTextureHeight, TXF_A8, aulPixels);
  pfnt->fnt_pixScrCellBaseLine = iAscender;
  pfnt->fnt_pixScrCellFixWidth = iFixWidth;
  pfnt->fnt_pixScrCellHeight = iAscender - iDescender;
  pfnt->fnt_pixTexOriginalWidth = FONT_TEXTURE_WIDTH;
  return true;
}
}  // namespace

// Files written before a failure stay on disk. Paths are joined without a separator because
// SKIN_DEFAULT_FOLDER ends in a slash.
bool skinWriteAll(const std::string &strOutput, std::string &strError) {
  resCreateMetaFileType();
  const std::string strSkin = strOutput + "/" + SKIN_DEFAULT_FOLDER;
  const struct {
    const char *strFile;
    CSkinImage si;
  } aImages[] = {
      {"Cursors/Cursors.tga", skinDrawCursors()},    {"NewGuiIcons.tga", skinDrawGuiIcons()},
      {"ConsoleIcons.tga", skinDrawConsoleIcons()},  {"DirectoryPreview.tga", skinDrawDirectoryPreview()},
      {"Patterns/Pattern01.tga", skinDrawPattern()},
  };
  for (const auto &img : aImages) {
    if (!WriteTga(strSkin + img.strFile, img.si, strError)) return false;
  }
  const CSkinImage siFiles = skinDrawFileIcons();
  if (!SaveResource(strSkin + "FileIcons.tex",
                    NewTexture(siFiles.si_iWidth, siFiles.si_iHeight, TXF_RGBA8, siFiles.si_aulPixels), strError)) {
    return false;
  }
  for (const FontSpec &fs : FONTS) {
    CFont *pfnt = new (mdGetType<CFont>()) CFont;
    if (!RenderFont(fs, pfnt, strError)) {
      // The font has not been handed to SaveResource yet, so it is deleted here.
      memDeleteObject(pfnt);
      return false;
    }
    if (!SaveResource(strSkin + fs.fs_strFile, pfnt, strError)) return false;
  }
  return true;
}
