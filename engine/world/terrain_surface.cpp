/*
 * Colours a terrain through a tree of layers and bakes the result into texels. A bake captures the
 * terrain's depths as a grid, derives a height and a slope for each texel and passes them to the
 * main layer, where each layer blends its colour over what is there and hands its children the
 * share it covered. The tree is edited by hand or read from a chunked surface map, whose reader
 * moves one cursor and checks it against the enclosing chunk. Only the main layer is evaluated, so
 * edits count once OnPostChange has copied them into it; an import fills the main layer first and
 * copies the other way.
 */
#include "engine/world/terrain_surface.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "engine/model/model_instance.h"
#include "engine/render/resolve_in_place.h"
#include "engine/world/height_map.h"
#include "platform/textures/noise_texture.h"

namespace {
// The stored random values are drawn as a 15-bit generator would give them,
// whatever the C library's range is.
FLOAT RandomValue(void) { return FLOAT(rand() & 0x7FFF) / 32767.0f; }

FLOAT Noise(FLOAT fX, FLOAT fY, FLOAT fStretch, CTexture *ptex) { return texSampleNoise(fX, fY, 0, fStretch, ptex); }
}  // namespace

CTerrainLayerConstraint::CTerrainLayerConstraint(void) : tlc_fRandom(RandomValue()) {}

// The noise is centred, so a sample of 0.5 leaves the limit where it is. It is added for a minimum
// and subtracted for a maximum, so a sample above 0.5 loosens both kinds of limit when tlc_fNoise
// is positive.
void CTerrainLayerConstraint::Apply(BOOL bMinimum, FLOAT fX, FLOAT fY, FLOAT fValue, FLOAT &fCoverage) const {
  if (!tlc_bApply) return;
  const FLOAT fNoise = (Noise(fX, fY, tlc_fStretch, nullptr) - 0.5f) * tlc_fNoise;
  if (bMinimum) {
    const FLOAT t = fValue + fNoise;
    // The fade of a minimum lies above the limit. With a limit of 0.4 and a fade of 0.1, a value
    // of 0.425 keeps a quarter of the coverage and 0.5 keeps it whole. A fade of 0 never reaches
    // the division, since no value is both above the limit and below it.
    if (!(t > tlc_fValue)) {
      fCoverage = 0.0f;
    } else if (t < tlc_fValue + tlc_fFade) {
      fCoverage *= (t - tlc_fValue) / tlc_fFade;
    }
  } else {
    const FLOAT t = fValue - fNoise;
    // The fade of a maximum lies below the limit, so coverage is already gone at the limit itself.
    // With a limit of 0.6 and a fade of 0.1, a value of 0.575 keeps a quarter. Here too a fade of
    // 0 skips the division.
    if (!(t > tlc_fValue - tlc_fFade)) {
      // Below the fade: the limit does not reach here.
    } else if (t < tlc_fValue) {
      fCoverage *= (tlc_fValue - t) / tlc_fFade;
    } else {
      fCoverage = 0.0f;
    }
  }
}

// A new layer draws five values from rand(), four in its constraints and one of its own, and so
// advances the sequence for other users of rand(). Copies draw none.
CTerrainLayer::CTerrainLayer(void) : tl_fRandom(RandomValue()) { tl_aChildren.SetGrowStep(16); }

void CTerrainLayer::Evaluate(FLOAT fHeight, FLOAT fSlope, FLOAT fX, FLOAT fY, COLOR &col) {
  const FLOAT fAlpha = FLOAT(col >> 24) / 255.0f;
  // With no share left to paint, the whole subtree is skipped. This also ends the descent below a
  // layer that a limit has cut to nothing, because its children receive an alpha of 0.
  if (fAlpha == 0.0f) return;
  CTexture *ptexNoise = renResolveInPlace(tl_ptxNoise);
  const FLOAT fNoise = Noise(fX, fY, tl_fNoiseStretch, ptexNoise);
  // A noise sample of 0.25 gives back the plain coverage, and larger samples raise it. With
  // coverage 0.5, noise 0.5 and a sample of 0.5 the sum is 0.25 + 0.5 = 0.75. It can pass 1, hence
  // the clamp before the limits scale it.
  FLOAT fCoverage = tl_fCoverage * (1.0f - tl_fNoise) + 4.0f * tl_fNoise * tl_fCoverage * fNoise;
  fCoverage = std::clamp(fCoverage, 0.0f, 1.0f);
  tl_tlcMinHeight.Apply(TRUE, fX, fY, fHeight, fCoverage);
  tl_tlcMaxHeight.Apply(FALSE, fX, fY, fHeight, fCoverage);
  tl_tlcMinSlope.Apply(TRUE, fX, fY, fSlope, fCoverage);
  tl_tlcMaxSlope.Apply(FALSE, fX, fY, fSlope, fCoverage);
  // Scaling by the incoming alpha comes last, so a child's coverage is a fraction of its parent's,
  // whatever its own settings say.
  fCoverage *= fAlpha;
  COLOR colCurrent = colLerp(col, tl_colColor, INDEX(std::lround(fCoverage * 255.0f)));
  // A child paints only the share this layer covers.
  const COLOR colShare = COLOR(SLONG(fCoverage * 255.0f)) << 24;
  for (INDEX i = 0; i < tl_aChildren.Count(); i++) {
    // Every child starts with the same share, not with what its siblings left, and paints over
    // their result. Order therefore matters: a later child with full coverage hides the earlier
    // ones.
    COLOR colChild = (colCurrent & 0x00FFFFFF) | colShare;
    tl_aChildren[i].Evaluate(fHeight, fSlope, fX, fY, colChild);
    colCurrent = colChild;
  }
  // The caller's alpha is put back because it is the caller's share, and colCurrent carries this
  // layer's share or a blended alpha by now.
  col = (col & 0xFF000000) | (colCurrent & 0x00FFFFFF);
}

CTerrainSurface::CTerrainSurface(void) {
  // Full coverage without noise makes the main layer an even base colour under all the others.
  ts_tlMainTerrainLayer.tl_colColor = 0xFFFFFFFF;
  ts_tlMainTerrainLayer.tl_fCoverage = 1.0f;
  ts_tlMainTerrainLayer.tl_fNoise = 0.0f;
  ts_atlRootTerrainLayers.SetGrowStep(16);
}

// Copies the editable members into the main layer before any import, so that a colour or name the
// file leaves out keeps the edited value. The file name is recorded even when the import ends in a
// warning, so a bad file is not tried again at each edit; it takes a different name to trigger
// another import.
void CTerrainSurface::OnPostChange(void) {
  ts_tlMainTerrainLayer.tl_strName = ts_strSurfaceName;
  ts_tlMainTerrainLayer.tl_aChildren = ts_atlRootTerrainLayers;
  ts_tlMainTerrainLayer.tl_colColor = ts_colColor;
  if (ps_strImportSrf != ps_strLastImportSrf) {
    ImportSurfaceMap(ps_strImportSrf);
    ps_strLastImportSrf = ps_strImportSrf;
  }
}

// ---- surface map import

namespace {
// Layers nest this deep at most: a file that claims more is damaged.
constexpr INDEX SRF_MAX_DEPTH = 64;

// Compares exactly four bytes, with case, so the caller must have taken that many.
BOOL IsChunk(const UBYTE *pub, const char *strID) { return std::memcmp(pub, strID, 4) == 0; }
// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
SLONG Padded(SLONG sl) { return (sl + 3) & ~3; }

// Reads the file's bytes; every chunk is measured against what is left of
// its parent, so that no size in the file leads a read past its end.
class CSurfaceMapReader {
public:
  explicit CSurfaceMapReader(std::vector<UBYTE> &&aub) : smr_aub(std::move(aub)) {}

  void ReadFile(CTerrainLayer &tlMain) {
    const SLONG slEnd = SLONG(smr_aub.size());
    // Each length test comes before its signature test, because SignatureIs reads eight bytes
    // without a check of its own.
    if (slEnd < 8 || !SignatureIs(0, "TERRAGEN")) excThrowF("Can import only terragen surface type.");
    if (slEnd < 16 || !SignatureIs(8, "SURFMAP2")) excThrowF("Can't import surfaces that are not of SURFMAP2 type.");
    smr_slPos = 16;
    while (smr_slPos < slEnd) {
      const UBYTE *pubID = Take(4, slEnd);
      const SLONG slSize = ReadSize(slEnd);
      if (IsChunk(pubID, "SRFL")) {
        // A top-level layer is read into the main layer itself, not into a child; the layers
        // nested in it become the children.
        ReadLayerBody(tlMain, slSize, slEnd, 1);
      } else {
        Take(slSize, slEnd);
      }
    }
  }

private:
  // Never resized after construction, so the pointers that Take returns stay valid while the
  // reader lives.
  std::vector<UBYTE> smr_aub;
  SLONG smr_slPos = 0;

  BOOL SignatureIs(SLONG slAt, const char *strSignature) const {
    for (INDEX i = 0; i < 8; i++) {
      UBYTE ub = smr_aub[size_t(slAt + i)];
      // Only the file's letters are raised to upper case, so the signature passed in must already
      // be upper case.
      if (ub >= 'a' && ub <= 'z') ub = UBYTE(ub - 'a' + 'A');
      if (ub != UBYTE(strSignature[i])) return FALSE;
    }
    return TRUE;
  }
  [[noreturn]] static void Damaged(void) { excThrowF("The surface map is damaged: a chunk runs past its end."); }
  // The next bytes, which must lie before the end.
  const UBYTE *Take(SLONG ct, SLONG slEnd) {
    // Comparing with the remaining length, rather than adding the count to the position, cannot
    // overflow on a huge count. The position never passes the end, so the difference is not
    // negative.
    if (ct < 0 || ct > slEnd - smr_slPos) Damaged();
    const UBYTE *pub = smr_aub.data() + smr_slPos;
    smr_slPos += ct;
    return pub;
  }
  ULONG ReadULong(SLONG slEnd) {
    const UBYTE *pub = Take(4, slEnd);
    // Lowest byte first, whatever the machine's order: 2C 01 00 00 reads as 300.
    return ULONG(pub[0]) | ULONG(pub[1]) << 8 | ULONG(pub[2]) << 16 | ULONG(pub[3]) << 24;
  }
  SLONG ReadSize(SLONG slEnd) {
    const ULONG ul = ReadULong(slEnd);
    // A size no file of ours can hold.
    if (ul > 0x7FFFFFFFu) Damaged();
    return SLONG(ul);
  }
  FLOAT ReadFloat(SLONG slEnd) {
    const ULONG ul = ReadULong(slEnd);
    FLOAT f;
    std::memcpy(&f, &ul, sizeof(f));
    return f;
  }
  // A value of the sub-chunk that the layer can use: a number, inside the
  // range the sub-chunk's meaning allows. Anything else would reach the
  // coverage as NaN or infinity and from there the colour's integer bytes.
  FLOAT ReadValue(SLONG slEnd, const UBYTE *pubID, FLOAT fMin, FLOAT fMax, const char *strRange) {
    const FLOAT f = ReadFloat(slEnd);
    // The finite test is needed besides the range, since NaN compares false with both bounds and
    // would slip through.
    if (!std::isfinite(f) || f < fMin || f > fMax) {
      // The chunk name has no terminator in the file, so its length is given.
      excThrowF("The surface map holds an invalid value: %1 is %2 (%3).",
                std::string(reinterpret_cast<const char *>(pubID), 4).c_str(), f, strRange);
    }
    return f;
  }
  SWORD ReadWord(SLONG slEnd) {
    const UBYTE *pub = Take(2, slEnd);
    // Goes through the unsigned word to keep the sign: FF FF reads as -1.
    return SWORD(UWORD(pub[0] | pub[1] << 8));
  }
  // A chunk whose size says what follows its header: the end of its body,
  // which must lie inside the parent.
  SLONG BodyEnd(SLONG slSize, SLONG slParentEnd) const {
    if (slSize > slParentEnd - smr_slPos) Damaged();
    return smr_slPos + slSize;
  }
  // Skips the rest of a sub-chunk of the size up to the next multiple of 4.
  void SkipPadded(SLONG slStart, SLONG slEnd) {
    // The count runs from the start of the sub-chunk, its 8-byte header included. A name of 5
    // bytes ends at 13, is rounded to 16, and 3 bytes are skipped. Padding must also fit in the
    // parent, or the file counts as damaged.
    const SLONG slCount = Padded(smr_slPos - slStart);
    Take(slCount - (smr_slPos - slStart), slEnd);
  }

  // Fills the layer from its sub-chunks and calls itself for nested layers. Since no read may pass
  // slEnd, the loop stops with the cursor exactly there, ready for the parent's next chunk. Each
  // round takes at least the 8 header bytes, so even empty sub-chunks cannot stall it.
  void ReadLayerBody(CTerrainLayer &tl, SLONG slSize, SLONG slParentEnd, INDEX iDepth) {
    if (iDepth > SRF_MAX_DEPTH) excThrowF("The surface map is damaged: its layers nest deeper than %1.", SRF_MAX_DEPTH);
    if (slSize == 0) return;
    const SLONG slEnd = BodyEnd(slSize, slParentEnd);
    while (smr_slPos < slEnd) {
      const SLONG slStart = smr_slPos;
      const UBYTE *pubID = Take(4, slEnd);
      const SLONG slSubSize = ReadSize(slEnd);
      if (IsChunk(pubID, "SRFL")) {
        // The child is filled in place. Nothing more is pushed to this array until the call
        // returns, so the reference stays good while the child's own array grows.
        ReadLayerBody(tl.tl_aChildren.Push(), slSubSize, slEnd, iDepth + 1);
      } else if (IsChunk(pubID, "NAME")) {
        const UBYTE *pubText = Take(slSubSize, slEnd);
        // The text may fill its chunk without a terminator, so the search for one stops at the
        // chunk's size.
        const size_t ctChars = strnlen(reinterpret_cast<const char *>(pubText), size_t(slSubSize));
        tl.tl_strName = CString(std::string(reinterpret_cast<const char *>(pubText), ctChars).c_str());
        SkipPadded(slStart, slEnd);
      } else if (IsChunk(pubID, "TERM")) {
        ReadMaterialBody(tl, slSubSize, slEnd);
      } else if (IsChunk(pubID, "DENS")) {
        ReadDensityBody(tl, slSubSize, slEnd);
      } else {
        Take(slSubSize, slEnd);
        SkipPadded(slStart, slEnd);
      }
    }
  }

  void ReadMaterialBody(CTerrainLayer &tl, SLONG slSize, SLONG slParentEnd) {
    if (slSize == 0) return;
    const SLONG slEnd = BodyEnd(slSize, slParentEnd);
    while (smr_slPos < slEnd) {
      const SLONG slStart = smr_slPos;
      const UBYTE *pubID = Take(4, slEnd);
      const SLONG slSubSize = ReadSize(slEnd);
      if (IsChunk(pubID, "DIFC")) {
        // Three words whatever the size says.
        const SLONG slR = std::clamp<SLONG>(ReadWord(slEnd), 0, 255);
        const SLONG slG = std::clamp<SLONG>(ReadWord(slEnd), 0, 255);
        const SLONG slB = std::clamp<SLONG>(ReadWord(slEnd), 0, 255);
        // The words were clamped to a byte each, so none spills into its neighbour: 300, 128 and
        // -5 give 0xFFFF8000.
        tl.tl_colColor = 0xFF000000u | ULONG(slR) << 16 | ULONG(slG) << 8 | ULONG(slB);
      } else {
        Take(slSubSize, slEnd);
      }
      SkipPadded(slStart, slEnd);
    }
  }

  // Turns a gradient into the 0 to 1 scale of the slope limits: 1 gives 0.785 * 0.716, about 0.56.
  // Negative gradients become 0, and very steep ones are cut at 1.
  static FLOAT Slope(FLOAT fGradient) { return std::clamp(std::atan(fGradient) * 0.7161972f, 0.0f, 1.0f); }

  void ReadDensityBody(CTerrainLayer &tl, SLONG slSize, SLONG slParentEnd) {
    if (slSize == 0) return;
    const SLONG slEnd = BodyEnd(slSize, slParentEnd);
    while (smr_slPos < slEnd) {
      const SLONG slStart = smr_slPos;
      const UBYTE *pubID = Take(4, slEnd);
      // The listed sub-chunks hold one or two values whatever their size
      // says.
      const SLONG slSubSize = ReadSize(slEnd);
      // The branches with fixed values need no padding: with the header they take 12 or 16 bytes,
      // already multiples of 4. A variance of 0.25 becomes a noise of 0.25, its root 0.5 halved.
      if (IsChunk(pubID, "VARI")) {
        // A variance: its square root is the noise.
        tl.tl_fNoise = std::sqrt(ReadValue(slEnd, pubID, 0.0f, FLT_MAX, "a number of 0 or more")) * 0.5f;
      } else if (IsChunk(pubID, "COVR")) {
        // A share of the ground.
        tl.tl_fCoverage = ReadValue(slEnd, pubID, 0.0f, 1.0f, "a number from 0 to 1");
      } else if (IsChunk(pubID, "ALTE") || IsChunk(pubID, "ALTL") || IsChunk(pubID, "ALTF") || IsChunk(pubID, "SLPE") ||
                 IsChunk(pubID, "SLPL") || IsChunk(pubID, "SLPF")) {
        const FLOAT fA = ReadValue(slEnd, pubID, -FLT_MAX, FLT_MAX, "a number");
        const FLOAT fB = ReadValue(slEnd, pubID, -FLT_MAX, FLT_MAX, "a number");
        // The first letter tells height from slope and the last one what the pair sets: E the
        // switches, L the limits, F the fades. The first value of a pair goes to the minimum, the
        // second to the maximum.
        const BOOL bHeight = pubID[0] == 'A';
        CTerrainLayerConstraint &tlcMin = bHeight ? tl.tl_tlcMinHeight : tl.tl_tlcMinSlope;
        CTerrainLayerConstraint &tlcMax = bHeight ? tl.tl_tlcMaxHeight : tl.tl_tlcMaxSlope;
        const CHAR chKind = CHAR(pubID[3]);
        if (chKind == 'E') {
          tlcMin.tlc_bApply = fA > 0.5f;
          tlcMax.tlc_bApply = fB > 0.5f;
        } else {
          // Heights map linearly, -4 to 0, 14 to 0.5 and 32 to 1.
          const FLOAT fMin = bHeight ? (fA + 4.0f) / 36.0f : Slope(fA);
          const FLOAT fMax = bHeight ? (fB + 4.0f) / 36.0f : Slope(fB);
          FLOAT &fMinField = chKind == 'L' ? tlcMin.tlc_fValue : tlcMin.tlc_fFade;
          FLOAT &fMaxField = chKind == 'L' ? tlcMax.tlc_fValue : tlcMax.tlc_fFade;
          fMinField = fMin;
          fMaxField = fMax;
        }
      } else {
        Take(slSubSize, slEnd);
        SkipPadded(slStart, slEnd);
      }
    }
  }
};
}  // namespace

void CTerrainSurface::ImportSurfaceMap(const CString &strFileName) {
  CTerrainLayer &tlMain = ts_tlMainTerrainLayer;
  // Reading appends children, so the old ones must go first.
  tlMain.tl_aChildren.Clear();
  try {
    std::vector<UBYTE> aub;
    {
      CStream strm;
      strm.Open(strFileName.Text(), "r");
      const SLONG slSize = strm.GetSize();
      aub.resize(size_t(std::max<SLONG>(slSize, 0)));
      // An empty file skips the read and is then turned down by the signature test.
      if (!aub.empty() && strm.Read(aub.data(), SLONG(aub.size())) != SLONG(aub.size())) {
        strm.Throw("Cannot read the surface map.");
      }
    }
    CSurfaceMapReader smr(std::move(aub));
    smr.ReadFile(tlMain);
    // The editable members are written only after the whole file was read, so an exception leaves
    // them as they were. Without this copy the next OnPostChange would overwrite the imported
    // layers with the old ones.
    ts_colColor = tlMain.tl_colColor;
    ts_atlRootTerrainLayers = tlMain.tl_aChildren;
    ts_strSurfaceName = tlMain.tl_strName;
    // The file's outermost layer may bring its own density, which would thin the base colour; the
    // constructor's values are restored.
    tlMain.tl_fCoverage = 1.0f;
    tlMain.tl_fNoise = 0.0f;
  } catch (const QuorvelEngine::CException &ex) {
    conWarning("%1\n", ex.GetMessage());
  }
}

// ---- baking

namespace {
// How upright the ground is at a texel: the average vertical share of the
// normals of the four triangles around it, in [0, 1].
FLOAT VerticalShare(const std::vector<FLOAT> &afDepths, INDEX iRow, INDEX iColumn, INDEX ctWidth, INDEX ctHeight,
                    const Vector3f &vSize) {
  const auto Point = [&](INDEX iDX, INDEX iDY) {
    // Neighbours beyond the border are clamped to the grid, which keeps the index inside the
    // depths.
    const INDEX j = std::clamp<INDEX>(iColumn + iDX, 0, ctWidth - 1);
    const INDEX i = std::clamp<INDEX>(iRow + iDY, 0, ctHeight - 1);
    // Scaling by the box size gives the triangles the terrain's real proportions; the angles would
    // be wrong on the bare grid.
    return Vector3f{FLOAT(j) / FLOAT(ctWidth) * vSize.x, afDepths[size_t(i) * size_t(ctWidth) + size_t(j)] * vSize.y,
                    FLOAT(i) / FLOAT(ctHeight) * vSize.z};
  };
  const Vector3f vC = Point(0, 0), vL = Point(-1, 0), vU = Point(0, -1), vR = Point(1, 0), vD = Point(0, 1);
  const auto Minus = [](const Vector3f &a, const Vector3f &b) { return Vector3f{a.x - b.x, a.y - b.y, a.z - b.z}; };
  const auto Up = [](const Vector3f &a, const Vector3f &b) {
    const Vector3f n = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const FLOAT fLength = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // The guard avoids 0 / 0 for a triangle collapsed to a line. Depths serve as well as heights
    // here, since y enters only the other two parts of the normal, and those are squared.
    return fLength > 0.0f ? n.y / fLength : 0.0f;
  };
  // The edges of each pair are ordered so that level ground gives a positive share; swapping one
  // pair would subtract its triangle.
  const FLOAT fSum = Up(Minus(vC, vU), Minus(vC, vL)) + Up(Minus(vC, vR), Minus(vC, vU)) +
                     Up(Minus(vC, vD), Minus(vC, vR)) + Up(Minus(vC, vL), Minus(vC, vD));
  return std::clamp(fSum / 4.0f, 0.0f, 1.0f);
}

// A single channel takes the red of the evaluated colour and keeps the other three, so several
// bakes can share one texture. Red AB written to G turns 0x11223344 into 0x1122AB44.
COLOR WriteTexel(COLOR colTexel, COLOR colEvaluated, BakeDestinationChannel eDestination) {
  const COLOR colRed = (colEvaluated >> 16) & 0xFF;
  switch (eDestination) {
    case BDC_RGB: return colEvaluated | 0xFF000000;
    case BDC_R: return (colTexel & 0xFF00FFFF) | colRed << 16;
    case BDC_G: return (colTexel & 0xFFFF00FF) | colRed << 8;
    case BDC_B: return (colTexel & 0xFFFFFF00) | colRed;
    case BDC_A: return (colTexel & 0x00FFFFFF) | colRed << 24;
  }
  return colTexel;
}
}  // namespace

void CTerrainSurface::Bake(CBakeTarget &bt, CTerrainSurface *pts, BakeDestinationChannel eDestination) {
  const INDEX ctWidth = bt.bt_pixWidth, ctHeight = bt.bt_pixHeight;
  if (pts == nullptr || bt.bt_pcolTexels == nullptr || ctWidth < 1 || ctHeight < 1) return;
  // Layers without a texture of their own, and all constraints, sample the shared noise, so it is
  // loaded before the first Evaluate.
  texLoadRandomNoise();
  const Box3f box = mdlGetModelInstanceBox(bt.bt_pmiInstance);
  // Without a model there is no terrain to lay the surface over.
  if (!(box.x0 <= box.x1 && box.y0 <= box.y1 && box.z0 <= box.z1)) return;
  std::vector<FLOAT> afDepths(size_t(ctWidth) * size_t(ctHeight));
  // The whole grid is captured before the loop, because the slope of a texel also reads its
  // neighbours.
  terBakeHeightMap(bt.bt_mPlacement, ctWidth, ctHeight, box, afDepths.data());
  const Vector3f vSize = {box.x1 - box.x0, box.y1 - box.y0, box.z1 - box.z0};
  for (INDEX i = 0; i < ctHeight; i++) {
    for (INDEX j = 0; j < ctWidth; j++) {
      const size_t iTexel = size_t(i) * size_t(ctWidth) + size_t(j);
      // Depth counts downward, so a depth of 0.25 is a height of 0.75. Slope is 0 on level ground
      // and about 0.29 at 45 degrees, where the vertical share is 0.71.
      const FLOAT fHeight = 1.0f - afDepths[iTexel];
      const FLOAT fSlope = 1.0f - VerticalShare(afDepths, i, j, ctWidth, ctHeight, vSize);
      // Full alpha gives the main layer the whole point to paint.
      COLOR col = 0xFFFFFFFF;
      pts->ts_tlMainTerrainLayer.Evaluate(fHeight, fSlope, FLOAT(j) / FLOAT(ctWidth), FLOAT(i) / FLOAT(ctHeight), col);
      bt.bt_pcolTexels[iTexel] = WriteTexel(bt.bt_pcolTexels[iTexel], col, eDestination);
    }
  }
}

namespace {
// Registered below as the change notification of CTerrainSurface, which is why the cast from the
// bare pointer holds.
ULONG SurfaceAfterChange(CDataType *, void *pvObject, CDataType *, void *) {
  static_cast<CTerrainSurface *>(pvObject)->OnPostChange();
  return 0;
}
}  // namespace

// clang-format off
MD_DECLARATIONS(Engine) {
  // The members without a caption, such as tlc_fRandom, ts_tlMainTerrainLayer and
  // ps_strLastImportSrf, are filled by the code above and not by the user.
  MD_STRUCT(CTerrainLayerConstraint, 2)
    MD_MEMBER(BOOL, tlc_bApply, 1, 0, "Apply")
    MD_MEMBER(FLOAT, tlc_fValue, 2, 0, "Value")
    MD_MEMBER(FLOAT, tlc_fFade, 3, 0, "Fade")
    MD_MEMBER(FLOAT, tlc_fNoise, 4, 0, "Noise")
    MD_MEMBER(FLOAT, tlc_fStretch, 6, 0, "Noise stretch")
    MD_MEMBER(FLOAT, tlc_fRandom, 5, 0)
  MD_END_CLASS()

  MD_STRUCT(CTerrainLayer, 3)
    MD_MEMBER(CString, tl_strName, 8, 0, "Name")
    MD_MEMBER(COLOR, tl_colColor, 2, 0, "Color")
    MD_MEMBER(FLOAT, tl_fCoverage, 10, 0, "Coverage")
    MD_MEMBER(FLOAT, tl_fNoise, 11, 0, "Noise")
    MD_MEMBER(FLOAT, tl_fNoiseStretch, 12, 0, "Noise stretch")
    MD_MEMBER(Ptr<CTexture>, tl_ptxNoise, 13, SMF_NEW | SMF_NONE | SMF_BROWSE, "Noise texture")
    MD_MEMBER(CTerrainLayerConstraint, tl_tlcMinHeight, 3, 0, "Min height")
    MD_MEMBER(CTerrainLayerConstraint, tl_tlcMaxHeight, 4, 0, "Max height")
    MD_MEMBER(CTerrainLayerConstraint, tl_tlcMinSlope, 5, 0, "Min slope")
    MD_MEMBER(CTerrainLayerConstraint, tl_tlcMaxSlope, 6, 0, "Max slope")
    MD_MEMBER(CStaticStackArray<CTerrainLayer>, tl_aChildren, 1, SMF_NEW | SMF_DELETE | SMF_RESIZE | SMF_REARRANGE,
              "Child layers")
    MD_MEMBER(FLOAT, tl_fRandom, 14, 0)
  MD_END_CLASS()

  MD_CLASS(CTerrainSurface, CResource, 4)
    MD_MEMBER(CTerrainLayer, ts_tlMainTerrainLayer, 1, 0)
    MD_MEMBER(CString, ts_strSurfaceName, 4, 0, "Surface name")
    MD_MEMBER(COLOR, ts_colColor, 3, 0, "Base color")
    MD_MEMBER(CStaticStackArray<CTerrainLayer>, ts_atlRootTerrainLayers, 2,
              SMF_NEW | SMF_DELETE | SMF_RESIZE | SMF_REARRANGE, "Child layers")
    MD_MEMBER(CString, ps_strImportSrf, 5, SMF_BROWSE, "Import .srf")
    MD_MEMBER(CString, ps_strLastImportSrf, 6, 0)
    MD_OPERATION(MDF_CHANGENOTIFY, &SurfaceAfterChange)
  MD_END_CLASS()
}
// clang-format on
