/*
 * Describes textures for people: a short text, a row of a usage table, and warnings about doubtful
 * content. The description and the row ask the texture through its virtual methods and measure
 * memory by a metadata walk. The content report runs during reading and picks one group of checks
 * by tex_iReportAnomalies; the two highest settings look at the pixels themselves, loading them
 * for the occasion if needed. Warnings go to the console and do not stop the read.
 */
#include "platform/textures/texture_report.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/color/color.h"
#include "core/errors/exception.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/walk/walker.h"
#include "platform/textures/base_texture.h"
#include "platform/textures/texture_content.h"
#include "platform/textures/texture_upload.h"

namespace {
BOOL IsCompressed(TexFormat eFormat) { return eFormat == TXF_RGBc || eFormat == TXF_RGBcA || eFormat == TXF_RGBAc; }

// The object's memory with what it owns; a failing walk is reported and
// counts as the largest size.
SQUAD MemoryOf(CTexture *ptex) {
  try {
    return mdGetObjectMemoryUsage(ptex);
  } catch (const QuorvelEngine::CException &ex) {
    conWarning("%1\n", ex.GetMessage());
    return 0x7FFFFFFF;
  }
}

// The size that stands for a failed walk, 0x7FFFFFFF, shows up as 2097152.0 KB, which just fills
// the nine characters of the usage table's first column.
DOUBLE KiloBytes(SQUAD sq) { return DOUBLE(sq) / 1024.0; }

void ReportCoverage(CBaseTexture *ptex, const CString &strName, const ULONG *pul, SQUAD ctPixels) {
  // The clamped threshold is written back to the setting. Its bounds keep it above 0 and below 1,
  // so a texture of one flat colour still exceeds it.
  tex_fLowCoverageThreshold = std::clamp(tex_fLowCoverageThreshold, 0.01f, 0.99f);
  const FLOAT fThreshold = tex_fLowCoverageThreshold;
  FLOAT fAlpha = 0.0f;
  if (ptex->HasAlpha()) {
    SQUAD ctClear = 0;
    // Alpha values 0 to 3 count as clear, so slight noise in an empty area does not hide it.
    for (SQUAD i = 0; i < ctPixels; i++) ctClear += (pul[i] >> 24) < 4 ? 1 : 0;
    fAlpha = FLOAT(ctClear) / FLOAT(ctPixels);
  }
  std::vector<INDEX> actCells(64 * 64 * 64, 0);
  INDEX ctLargest = 0;
  for (SQUAD i = 0; i < ctPixels; i++) {
    const ULONG ul = pul[i];
    // Each colour channel is cut to its top six bits, giving 64 x 64 x 64 cells; colours that
    // differ only in the lowest two bits of a channel share one. Channels of 128 each become 32,
    // and the cell is 32 * 4096 + 32 * 64 + 32 = 133152. The fullest cell is taken as the unused
    // background.
    const INDEX iCell = INDEX(((ul >> 18) & 63) * 4096 + ((ul >> 10) & 63) * 64 + ((ul >> 2) & 63));
    ctLargest = std::max(ctLargest, ++actCells[size_t(iCell)]);
  }
  const FLOAT fColor = FLOAT(ctLargest) / FLOAT(ctPixels);
  const INDEX iColor = INDEX(fColor * 100.0f), iAlpha = INDEX(fAlpha * 100.0f);
  if (fColor > fThreshold && fAlpha > fThreshold) {
    conWarning("Texture \"%1\" has %2%% unused space in color and %3%% in alpha channel!\n", strName, iColor, iAlpha);
  } else if (fColor > fThreshold) {
    conWarning("Texture \"%1\" has %2%% unused space in color channels!\n", strName, iColor);
  } else if (fAlpha > fThreshold) {
    conWarning("Texture \"%1\" has %2%% unused space in alpha channel!\n", strName, iAlpha);
  }
}

void ReportColors(CBaseTexture *ptex, const CString &strName, const ULONG *pul, SQUAD ctPixels) {
  // The comparison includes alpha. A texture of one value ends the report here, as the checks
  // below would only repeat the same finding in other words.
  if (std::all_of(pul, pul + ctPixels, [&](ULONG ul) { return ul == pul[0]; })) {
    conWarning("Texture \"%1\" has only one color; is it really needed?\n", strName);
    return;
  }
  const INDEX ct = INDEX(ctPixels);
  if (ptex->HasAlpha() && !colHasTranslucentAlpha(pul, ct)) {
    conWarning("Texture \"%1\" is translucent but alpha channel is all black or all white!\n", strName);
  }
  if (!colAllGray(pul, ct)) return;
  // Near black and near white come before the format advice, so a gray texture gets one of these
  // three warnings at most.
  if (colAllNearBlack(pul, ct)) {
    conWarning("Texture \"%1\" is almost black; come on!?!?!\n", strName);
  } else if (colAllNearWhite(pul, ct)) {
    conWarning("Texture \"%1\" is almost white; WTF!?!?!\n", strName);
  } else if (ptex->GetFormat() != TXF_LA8 && ptex->GetFormat() != TXF_L8) {
    conWarning("Texture \"%1\" is should be in one of grayscale formats!\n", strName);
  }
}
}  // namespace

CString texGetDescription(CTexture *ptex) {
  CString str =
      strPrintF("%1x%2 (%3 KB)", ptex->GetWidth(), ptex->GetHeight(), strFmt(KiloBytes(MemoryOf(ptex)), ".1f"));
  if (ptex->HasAlpha()) str = str + ", A";
  if (IsCompressed(ptex->GetFormat())) str = str + ", C";
  if (!ptex->HasMipmaps()) str = str + ", NoMips";
  if (ptex->IsCubeMap()) str = str + ", Cube";
  if (ptex->IsConstant()) str = str + ", Const";
  if (ptex->IsResident()) str = str + ", Resident";
  return str;
}

void texGetUsageInfo(CTexture *ptex, CResourceUsageInfo &rui) {
  rui.rui_strCSVFile = "TextureRelated.csv";
  rui.rui_strHeader =
      strPrintF("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10", strFmt("Size [KB]", "9"), strFmt("Width", "6"), strFmt("Height", "7"),
                strFmt("Alpha", "8"), strFmt("Compr", "8"), strFmt("MipMaps", "8"), strFmt("Frames", "7"),
                strFmt("CubeMap", "9"), strFmt("Constant", "10"), strFmt("Resident", "10"));
  // Values are padded to the widths of the header's columns, and the fixed words for alpha,
  // compression, mipmaps, cube map and constant carry their padding in the text. A change of width
  // has to be made in both places.
  CString str = strPrintF("%1,", strFmt(KiloBytes(MemoryOf(ptex)), "9.1f"));
  str = str + strPrintF("%1,", strFmt(ptex->GetWidth(), "6"));
  str = str + strPrintF("%1,", strFmt(ptex->GetHeight(), "7"));
  str = str + (ptex->HasAlpha() ? "   Alpha," : " NoAlpha,");
  str = str + (IsCompressed(ptex->GetFormat()) ? "   Compr," : " NoCompr,");
  str = str + (ptex->HasMipmaps() ? "    Mips," : "  NoMips,");
  // A texture has one frame; the column is formatted as the others are.
  str = str + strPrintF("%1,", strFmt(1, "7"));
  str = str + (ptex->IsCubeMap() ? "     Cube," : " Non-Cube,");
  str = str + (ptex->IsConstant() ? "     Const," : " Non-Const,");
  str = str + (ptex->IsResident() ? "  Rsdnt" : " Non-Rsndt");
  rui.rui_strValues = str;
}

void texReportContent(CBaseTexture *ptex, const CString &strName) {
  tex_iReportAnomalies = std::clamp<INDEX>(tex_iReportAnomalies, 0, 7);
  const INDEX iLevel = tex_iReportAnomalies;
  const PIX pixW = ptex->tx_pixWidth, pixH = ptex->tx_pixHeight;
  // The levels do not add up: each runs its own checks, and levels 1 to 3 return even when they
  // found nothing. Level 0 falls through to the test below and reports nothing. At level 1, 7x9 is
  // 63 texels and is reported, while 8x8 is not.
  switch (iLevel) {
    case 1:
      if (SQUAD(pixW) * pixH < 64) {
        conWarning("Texture \"%1\" is very very small (%2x%3); is something wrong with it?\n", strName, pixW, pixH);
      } else if (ptex->tx_txfDefault == TXF_RGB5 || ptex->tx_txfDefault == TXF_RGBA4) {
        conWarning("Texture \"%1\" is in 16-bit format; probable gradient banding!\n", strName);
      }
      return;
    case 2:
      if (ptex->IsConstant())
        conWarning("Texture \"%1\" is constant and cannot be downscaled; is this intentional?\n", strName);
      if (ptex->IsResident()) {
        conWarning("Texture \"%1\" is resident and consumes at least 2x(!) more memory; should it be?\n", strName);
      }
      return;
    case 3:
      if (!ptex->HasMipmaps()) {
        conWarning("Texture \"%1\" doesn't have mipmaps; 99%% of textures need mipmaps - is this the 1%% case?!\n",
                   strName);
      }
      return;
    default: break;
  }
  if (iLevel < 4 || ptex->IsLightMap()) return;
  if (iLevel == 4) {
    if (SQUAD(pixW) * pixH > 65536 && !texIsBlockFormat(texGetContentFormat(ptex->tx_txfDefault))) {
      conWarning("Texture \"%1\" is in too big (%2x%3) to be uncompressed; does it look crappy when compressed?\n",
                 strName, pixW, pixH);
    }
    return;
  }
  if (iLevel == 5) {
    // The version was noted by BaseTextureRead from the class stored in the file.
    if (ptex->tx_iReadVersion == 5) conWarning("Texture \"%1\" is in old format; please recreate!\n", strName);
    return;
  }
  // Levels 6 and 7 look at the pixels: every face's top level (the whole
  // top level of a texture that is no cube map).
  const BOOL bHadPixels = ptex->tx_pulPixels != nullptr;
  if (!bHadPixels) texLoadPixels(ptex);
  if (ptex->tx_pulPixels != nullptr) {
    const SQUAD ctPixels = SQUAD(pixW) * pixH * ptex->GetFaceCount();
    if (iLevel == 7) {
      ReportCoverage(ptex, strName, ptex->tx_pulPixels, ctPixels);
    } else {
      ReportColors(ptex, strName, ptex->tx_pulPixels, ctPixels);
    }
  }
  // Pixels loaded just for the report are freed again, so the texture leaves as it came; a buffer
  // that was there before is left alone, since it may hold edits.
  if (!bHadPixels) {
    memFreeRaw(ptex->tx_pulPixels);
    ptex->tx_pulPixels = nullptr;
  }
}
