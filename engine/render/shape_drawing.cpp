/*
 * Draws simple solids, boxes, sectors, rectangles and pie slices for immediate display. Round
 * solids are built from a 16-step sine table into a static vertex batch with shading baked into
 * the colours, then drawn in one call between a pair of culling helpers. Sectors and pie slices
 * step through 32 parts of their angle range and turn white when it runs backwards. The static
 * batches and the pie slice's static array are refilled on each call, so these functions must not
 * run on two threads at once.
 */
#include "engine/render/shape_drawing.h"

#include <cmath>

#include "platform/gfx/draw_2d.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/simple_shaders.h"

namespace {
// A full circle takes 16 steps of 22.5 degrees, so four steps make the quarter turn from a
// hemisphere's rim to its pole. The primitive counts passed to Draw (256, 64, 32, 288) rest on
// this number.
constexpr INDEX SEGMENTS = 16;
constexpr INDEX ARC_STEPS = 32;
constexpr FLOAT PI = 3.14159265358979f;
constexpr COLOR DEFAULT_PRIMITIVE_COLOR = 0xFFC87878;

struct SineTable {
  FLOAT afSin[SEGMENTS];
  FLOAT afCos[SEGMENTS];
  SineTable(void) {
    for (INDEX i = 0; i < SEGMENTS; i++) {
      // 0.3926991 is 2 pi / 16, one segment in radians.
      afSin[i] = std::sin(FLOAT(i) * 0.3926991f);
      afCos[i] = std::cos(FLOAT(i) * 0.3926991f);
    }
  }
};

const SineTable &Sines(void) {
  // Built on first use, so there is no dependence on the order in which static objects are
  // initialised.
  static const SineTable st;
  return st;
}

// The remainder closes the circle: index 16 gives exactly the value of index 0, so the last
// segment meets the first without a gap. Indices must not be negative.
FLOAT Sin(INDEX i) { return Sines().afSin[i % SEGMENTS]; }
FLOAT Cos(INDEX i) { return Sines().afCos[i % SEGMENTS]; }

// The side light: brighter where the sine of the circle's angle is high.
COLOR Shaded(COLOR col, INDEX i) {
  // The grey runs from 121 (index 12) through 185 (index 0) to 249 (index 4), so it fits a byte,
  // and multiplying by 0x010101 repeats it in three channels.
  const ULONG g = ULONG(INDEX(64.0f * Sin(i) + 185.0f));
  return colMultiply(0xFF000000 + g * 0x010101, col);
}

// Vertices with colours, drawn as one list of triangles.
class CShapeBatch {
public:
  // Room for the largest shape, the capsule: 32 triangles of tube and 128 for each cap make 288.
  // Add does not check the limit, so a finer shape needs a larger number here.
  static constexpr INDEX MAX_VERTICES = 3 * 288;
  Vector3f sb_av[MAX_VERTICES];
  COLOR sb_acol[MAX_VERTICES];
  INDEX sb_ct = 0;

  void Add(const Vector3f &v, COLOR col) {
    sb_av[sb_ct] = v;
    sb_acol[sb_ct] = col;
    sb_ct++;
  }
  void Triangle(const Vector3f &a, COLOR colA, const Vector3f &b, COLOR colB, const Vector3f &c, COLOR colC) {
    Add(a, colA);
    Add(b, colB);
    Add(c, colC);
  }
  // The number of primitives has to agree with the vertices added: three for each triangle, four
  // for each quad. The strides 12 and 4 are the bytes of one position and one colour.
  void Draw(GfxPrimitive ePrimitive, INDEX ctPrimitives) const {
    gfx_ftAPI.DisableAllArrays();
    gfx_ftAPI.SetArray(GFU_SSI_POS, sb_av, GFX_FLOAT3, sb_ct, 12);
    gfx_ftAPI.SetArray(GFU_SSI_COL, sb_acol, GFX_COLOR, sb_ct, 4);
    gfuSetSimpleShader(GFU_SHD_POS_COL);
    gfx_ftAPI.DrawArrays(ePrimitive, ctPrimitives, 0);
  }
};

void BeginShape(BOOL bTwoSided) {
  // A one-sided shape is drawn with whatever culling is already set; only the two-sided case
  // changes it.
  if (bTwoSided) gfx_ftAPI.CullFace(GFX_NONE);
}
// Back-face culling is set after one-sided shapes too, so it is the state in force after each
// batched shape.
void EndShape(void) { gfx_ftAPI.CullFace(GFX_BACK); }

// The minus on z makes rising indices run counterclockwise seen from +y: index 0 is at (r, y, 0)
// and index 4 at (0, y, -r). The winding of the caps and sides depends on this direction.
Vector3f CirclePoint(FLOAT r, FLOAT y, INDEX i) { return {r * Cos(i), y, -r * Sin(i)}; }

// A hemisphere of four bands, up (y sign 1) or down (-1), its flat side at
// y0; its pole vertices are darker.
void AddHemisphere(CShapeBatch &sb, FLOAT rx, FLOAT ry, FLOAT rz, FLOAT y0, FLOAT fSign, COLOR col) {
  const COLOR colPole = colMultiply(col, 0xFFBFBFBF);
  // k is the height step, from the rim at 0 to the pole at 4, and i the step around. The rim lies
  // at y0 with the full radii, so it meets a tube of the same radius without a gap.
  const auto Point = [&](INDEX k, INDEX i) -> Vector3f {
    const FLOAT fCosPhi = Cos(k), fSinPhi = Sin(k);
    return {rx * fCosPhi * Cos(i), y0 + fSign * ry * fSinPhi, -rz * fCosPhi * Sin(i)};
  };
  const auto Colour = [&](INDEX k, INDEX i) { return k == 4 ? colPole : Shaded(col, i); };
  // Each of the 4 x 16 cells gives two triangles, 128 in all. At the pole c and d coincide, so the
  // second triangle there has no area, but it is still added and keeps the count regular.
  for (INDEX k = 0; k < 4; k++) {
    for (INDEX i = 0; i < SEGMENTS; i++) {
      const Vector3f a = Point(k, i), b = Point(k, i + 1), c = Point(k + 1, i), d = Point(k + 1, i + 1);
      const COLOR ca = Colour(k, i), cb = Colour(k, i + 1), cc = Colour(k + 1, i), cd = Colour(k + 1, i + 1);
      // Outward faces wind the same way on both halves.
      if (fSign > 0) {
        sb.Triangle(a, ca, b, cb, c, cc);
        sb.Triangle(b, cb, d, cd, c, cc);
      } else {
        sb.Triangle(a, ca, c, cc, b, cb);
        sb.Triangle(b, cb, c, cc, d, cd);
      }
    }
  }
}

// The side of a cylinder between two heights.
void AddTube(CShapeBatch &sb, FLOAT r, FLOAT y0, FLOAT y1, COLOR col) {
  // Two triangles a segment, 32 in all. They face outwards when y1 is above y0; the other way
  // round they face inwards.
  for (INDEX i = 0; i < SEGMENTS; i++) {
    const Vector3f a = CirclePoint(r, y0, i), b = CirclePoint(r, y0, i + 1);
    const Vector3f c = CirclePoint(r, y1, i), d = CirclePoint(r, y1, i + 1);
    const COLOR ca = Shaded(col, i), cb = Shaded(col, i + 1);
    sb.Triangle(a, ca, b, cb, c, ca);
    sb.Triangle(b, cb, d, cb, c, ca);
  }
}

void DrawLines(const Vector3f *av, INDEX ct, COLOR col) {
  // Joins neighbouring points only, so a closed outline must repeat its first point at the end.
  for (INDEX i = 0; i + 1 < ct; i++) gfuDrawLine(av[i], av[i + 1], col, GFU_SOLID);
}

struct SectorArc {
  Vector3f sa_av[ARC_STEPS + 1];
  COLOR sa_col;
};

// The arc's points, and the colour: white when the arc runs backwards.
SectorArc MakeArc(const Vector3f &vCentre, const Vector3f &vU, const Vector3f &vV, FLOAT a, FLOAT b, FLOAT fStart,
                  FLOAT fEnd, COLOR col) {
  SectorArc sa;
  sa.sa_col = fEnd < fStart ? 0xFFFFFFFF : col;
  // The arc has 33 points for 32 steps, which includes both ends. A backward range gives a
  // negative step and is still drawn.
  const FLOAT fStep = (fEnd - fStart) / FLOAT(ARC_STEPS);
  for (INDEX i = 0; i <= ARC_STEPS; i++) {
    const FLOAT f = fStart + fStep * FLOAT(i);
    // The angle starts at vU and turns towards -vV: at a quarter turn the point is vCentre - b *
    // vV. Different radii give an elliptical arc, and they are true lengths only if vU and vV are
    // unit vectors.
    sa.sa_av[i] = vCentre + (a * std::cos(f)) * vU - (b * std::sin(f)) * vV;
  }
  return sa;
}

void DrawArcWithRadii(const Vector3f &vCentre, const SectorArc &sa) {
  DrawLines(sa.sa_av, ARC_STEPS + 1, sa.sa_col);
  gfuDrawLine(vCentre, sa.sa_av[0], sa.sa_col, GFU_SOLID);
  gfuDrawLine(vCentre, sa.sa_av[ARC_STEPS], sa.sa_col, GFU_SOLID);
}

void FillArc(const Vector3f &vCentre, const SectorArc &sa) {
  for (INDEX i = 0; i < ARC_STEPS; i++) {
    // Each step is a triangle from the centre, drawn by its own call with its three corners in a
    // local array.
    const Vector3f av[3] = {vCentre, sa.sa_av[i], sa.sa_av[i + 1]};
    // The winding depends on the direction of the sweep and on the two axes, so culling is turned
    // off to show the sector from both sides.
    gfx_ftAPI.CullFace(GFX_NONE);
    gfuSetBlendType(GFU_BT_TRANSLUCENT);
    gfx_ftAPI.DisableAllArrays();
    gfx_ftAPI.SetArray(GFU_SSI_POS, av, GFX_FLOAT3, 3, 12);
    gfuSetSimpleShader(GFU_SHD_POS);
    gfuSetColor(sa.sa_col);
    gfx_ftAPI.DrawArrays(GFX_TRIANGLES, 1, 0);
    gfx_ftAPI.DisableBlend();
  }
}

void DrawPlainQuads(const Vector3f *av, INDEX ctQuads, COLOR col) {
  // Blending and culling are left as the caller set them. Four vertices are read for each quad.
  gfx_ftAPI.DisableAllArrays();
  gfx_ftAPI.SetArray(GFU_SSI_POS, av, GFX_FLOAT3, 4 * ctQuads, 12);
  gfuSetSimpleShader(GFU_SHD_POS);
  gfuSetColor(col);
  gfx_ftAPI.DrawArrays(GFX_QUADS, ctQuads, 0);
}
}  // namespace

void gfuDrawPrimitive(const CPrimitiveDesc &pd, COLOR col, BOOL bTwoSided) {
  // Sizes are full extents, so radii are halves. A sphere uses only X; capsule, cylinder and cone
  // take their diameter from X and their height from Y.
  const FLOAT x = pd.pd_fSizeX, y = pd.pd_fSizeY, z = pd.pd_fSizeZ;
  switch (pd.pd_prtType) {
    case PRT_SPHERE: gfuDrawEllipsoid(x / 2, x / 2, x / 2, col, bTwoSided); return;
    case PRT_BOX: gfuDrawShapeBox(col, x, y, z, bTwoSided); return;
    case PRT_CAPSULE: gfuDrawCapsule(x / 2, y, col, bTwoSided); return;
    case PRT_CYLINDER: gfuDrawCylinder(col, x / 2, y, bTwoSided); return;
    case PRT_CONE: gfuDrawCone(x / 2, y, col, bTwoSided); return;
    case PRT_ELLIPSOID: gfuDrawEllipsoid(x / 2, y / 2, z / 2, col, bTwoSided); return;
  }
  // A type this build does not know still shows where the primitive is.
  gfuDrawEllipsoid(1.0f, 1.0f, 1.0f, DEFAULT_PRIMITIVE_COLOR, bTwoSided);
}

void gfuDrawShapeBox(COLOR col, FLOAT fSizeX, FLOAT fSizeY, FLOAT fSizeZ, BOOL bTwoSided) {
  const FLOAT x = fSizeX / 2, y = fSizeY / 2, z = fSizeZ / 2;
  static CShapeBatch sb;
  // The static batch still holds the count of the last call, so it must start again at zero or the
  // vertices would pile up past its end.
  sb.sb_ct = 0;
  const COLOR colX = colMultiply(col, 0xFFBFBFBF), colY = colMultiply(col, 0xFF7F7F7F);
  // Faces come in pairs, front and back, right and left, top and bottom, each with its corners
  // counterclockwise seen from outside.
  const Vector3f aFaces[6][4] = {
      {{-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}}, {{x, -y, -z}, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}},
      {{x, -y, z}, {x, -y, -z}, {x, y, -z}, {x, y, z}}, {{-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z}},
      {{-x, y, z}, {x, y, z}, {x, y, -z}, {-x, y, -z}}, {{-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}},
  };
  // One colour for each face makes the edges visible without lighting: the z faces keep the given
  // colour, the x faces are darker and the y faces darkest.
  const COLOR acol[6] = {col, col, colX, colX, colY, colY};
  for (INDEX f = 0; f < 6; f++) {
    for (INDEX v = 0; v < 4; v++) sb.Add(aFaces[f][v], acol[f]);
  }
  BeginShape(bTwoSided);
  sb.Draw(GFX_QUADS, 6);
  EndShape();
}

void gfuDrawEllipsoid(FLOAT fRadiusX, FLOAT fRadiusY, FLOAT fRadiusZ, COLOR col, BOOL bTwoSided) {
  static CShapeBatch sb;
  sb.sb_ct = 0;
  AddHemisphere(sb, fRadiusX, fRadiusY, fRadiusZ, 0.0f, 1.0f, col);
  AddHemisphere(sb, fRadiusX, fRadiusY, fRadiusZ, 0.0f, -1.0f, col);
  BeginShape(bTwoSided);
  // Two hemispheres of 128 triangles that share the rim at y = 0.
  sb.Draw(GFX_TRIANGLES, 256);
  EndShape();
}

void gfuDrawCylinder(COLOR col, FLOAT fRadius, FLOAT fHeight, BOOL bTwoSided) {
  static CShapeBatch sb;
  sb.sb_ct = 0;
  const FLOAT h = fHeight / 2;
  AddTube(sb, fRadius, -h, h, col);
  const Vector3f vTop = {0, h, 0}, vBottom = {0, -h, 0};
  for (INDEX i = 0; i < SEGMENTS; i++) {
    // Each cap is a fan around its centre. The bottom one takes the two rim points in the opposite
    // order so that it faces down.
    sb.Triangle(vTop, col, CirclePoint(fRadius, h, i), col, CirclePoint(fRadius, h, i + 1), col);
    sb.Triangle(vBottom, col, CirclePoint(fRadius, -h, i + 1), col, CirclePoint(fRadius, -h, i), col);
  }
  BeginShape(bTwoSided);
  sb.Draw(GFX_TRIANGLES, 64);
  EndShape();
}

void gfuDrawCone(FLOAT fRadius, FLOAT fHeight, COLOR col, BOOL bTwoSided) {
  static CShapeBatch sb;
  sb.sb_ct = 0;
  const FLOAT h = fHeight / 2;
  const Vector3f vApex = {0, h, 0}, vBase = {0, -h, 0};
  for (INDEX i = 0; i < SEGMENTS; i++) {
    const Vector3f a = CirclePoint(fRadius, -h, i), b = CirclePoint(fRadius, -h, i + 1);
    // The side is shaded around the rim, while the apex and the base keep the plain colour. The
    // shape is centred on half its height, not on its base.
    sb.Triangle(vApex, col, a, Shaded(col, i), b, Shaded(col, i + 1));
    sb.Triangle(vBase, col, b, col, a, col);
  }
  BeginShape(bTwoSided);
  sb.Draw(GFX_TRIANGLES, 32);
  EndShape();
}

void gfuDrawCapsule(FLOAT fRadius, FLOAT fLength, COLOR col, BOOL bTwoSided) {
  static CShapeBatch sb;
  sb.sb_ct = 0;
  // Shorter than its two caps, the straight part runs backwards and the
  // caps overlap.
  const FLOAT h = fLength / 2 - fRadius;
  AddTube(sb, fRadius, -h, h, col);
  AddHemisphere(sb, fRadius, fRadius, fRadius, h, 1.0f, col);
  AddHemisphere(sb, fRadius, fRadius, fRadius, -h, -1.0f, col);
  BeginShape(bTwoSided);
  sb.Draw(GFX_TRIANGLES, 288);
  EndShape();
}

void gfuDrawAlignedBox(const Box3f &box, COLOR colFill, COLOR colEdges) {
  static const UWORD auwTriangles[36] = {1, 3, 0, 0, 3, 2, 6, 7, 4, 4, 7, 5, 2, 6, 0, 0, 6, 4,
                                         7, 3, 5, 5, 3, 1, 0, 4, 1, 1, 4, 5, 3, 7, 2, 2, 7, 6};
  static const UWORD auwEdges[24] = {0, 1, 1, 3, 3, 2, 2, 0, 4, 5, 5, 7, 7, 6, 6, 4, 0, 4, 2, 6, 1, 5, 3, 7};
  Vector3f av[8];
  for (INDEX i = 0; i < 8; i++) {
    // The bits of a corner's index choose its sides: 4 for x1, 2 for y0, 1 for z0. Corner 5 is
    // thus (x1, y1, z0). The index tables above depend on this, and each edge joins two corners
    // that differ in one bit.
    av[i] = {(i & 4) ? box.x1 : box.x0, (i & 2) ? box.y0 : box.y1, (i & 1) ? box.z0 : box.z1};
  }
  gfx_ftAPI.DisableAllArrays();
  gfx_ftAPI.SetArray(GFU_SSI_POS, av, GFX_FLOAT3, 8, 12);
  gfuSetSimpleShader(GFU_SHD_POS);
  // A colour of 0 leaves out that part, so the fill and the edges can be drawn separately from the
  // same corners.
  if (colFill != 0) {
    gfuSetColor(colFill);
    gfx_ftAPI.SetIndexArray(auwTriangles, 36, GFX_UWORD);
    gfx_ftAPI.DrawElements(GFX_TRIANGLES, 12, 8, 0);
  }
  if (colEdges != 0) {
    gfuSetColor(colEdges);
    gfx_ftAPI.SetIndexArray(auwEdges, 24, GFX_UWORD);
    gfx_ftAPI.DrawElements(GFX_LINES, 12, 8, 0);
  }
}

void gfuDrawSolidBox(const Matrix34f &mPlacement, const Box3f &box, COLOR col) {
  // Scales by the box's size and moves to its centre, which takes a cube from -0.5 to 0.5 onto the
  // box: for x from 2 to 6 the scale is 4 and the centre 4, so -0.5 goes to 2 and 0.5 to 6.
  const Matrix34f mBox = {{box.x1 - box.x0, 0, 0, (box.x0 + box.x1) / 2,  //
                           0, box.y1 - box.y0, 0, (box.y0 + box.y1) / 2,  //
                           0, 0, box.z1 - box.z0, (box.z0 + box.z1) / 2}};
  // The box matrix acts first and the placement after it, so the box is given in the placement's
  // own space. The model matrix stays set on return.
  gfxSetModelMatrix(mPlacement * mBox);
  gfx_ftAPI.DisableAllArrays();
  gfx_ftAPI.SetArrayFromBuffer(GFU_SSI_POS, gfx_ulUnitCubeVertices, GFX_FLOAT3, 0, 8, 12);
  gfuSetSimpleShader(GFU_SHD_POS);
  // Here 0 does not skip the drawing, as it does for the aligned box, but keeps the colour set
  // before.
  if (col != 0) gfuSetColor(col);
  gfx_ftAPI.SetIndexBuffer(gfx_ulUnitCubeIndices, 0);
  gfx_ftAPI.DrawElements(GFX_TRIANGLES, 12, 8, 0);
}

void gfuDrawSector(const Vector3f &vCentre, const Vector3f &vU, const Vector3f &vV, FLOAT fRadiusU, FLOAT fRadiusV,
                   FLOAT fStart, FLOAT fEnd, COLOR col) {
  DrawArcWithRadii(vCentre, MakeArc(vCentre, vU, vV, fRadiusU, fRadiusV, fStart, fEnd, col));
}

void gfuFillSector(const Vector3f &vCentre, const Vector3f &vU, const Vector3f &vV, FLOAT fRadiusU, FLOAT fRadiusV,
                   FLOAT fStart, FLOAT fEnd, COLOR col) {
  FillArc(vCentre, MakeArc(vCentre, vU, vV, fRadiusU, fRadiusV, fStart, fEnd, col));
}

void gfuDrawOffsetSector(const Vector3f &vCentre, const Vector3f &vU, const Vector3f &vV, FLOAT fRadiusU,
                         FLOAT fRadiusV, FLOAT fOffset, FLOAT fStart, FLOAT fEnd, COLOR col) {
  const Vector3f vDisplaced = vCentre + fOffset * mthCross(vU, vV);
  // Only the arc is displaced, along the normal vU x vV. The two radii still start at the given
  // centre, so with an offset they slope up to the arc like the sides of a cone.
  DrawArcWithRadii(vCentre, MakeArc(vDisplaced, vU, vV, fRadiusU, fRadiusV, fStart, fEnd, col));
}

void gfuFillOffsetSector(const Vector3f &vCentre, const Vector3f &vU, const Vector3f &vV, FLOAT fRadiusU,
                         FLOAT fRadiusV, FLOAT fOffset, FLOAT fStart, FLOAT fEnd, COLOR col) {
  const Vector3f vDisplaced = vCentre + fOffset * mthCross(vU, vV);
  // The fan's centre is displaced together with the arc, so the filled sector stays flat and
  // parallel to the plane of vU and vV.
  FillArc(vDisplaced, MakeArc(vDisplaced, vU, vV, fRadiusU, fRadiusV, fStart, fEnd, col));
}

namespace {
void RectangleCorners(Vector3f av[5], const Vector3f &vCentre, const Vector3f &vU, const Vector3f &vV, FLOAT fSizeU,
                      FLOAT fSizeV) {
  const Vector3f u = (fSizeU / 2) * vU, v = (fSizeV / 2) * vV;
  av[0] = vCentre - u - v;
  av[1] = vCentre + u - v;
  av[2] = vCentre + u + v;
  av[3] = vCentre - u + v;
  // The repeated first corner closes the outline when the points are joined as lines; the filled
  // form reads just the first four.
  av[4] = av[0];
}
}  // namespace

void gfuDrawRectangle(const Vector3f &vCentre, const Vector3f &vU, const Vector3f &vV, FLOAT fSizeU, FLOAT fSizeV,
                      COLOR col) {
  Vector3f av[5];
  RectangleCorners(av, vCentre, vU, vV, fSizeU, fSizeV);
  DrawLines(av, 5, col);
}

void gfuFillRectangle(const Vector3f &vCentre, const Vector3f &vU, const Vector3f &vV, FLOAT fSizeU, FLOAT fSizeV,
                      COLOR col) {
  Vector3f av[5];
  RectangleCorners(av, vCentre, vU, vV, fSizeU, fSizeV);
  gfuSetBlendType(GFU_BT_TRANSLUCENT);
  DrawPlainQuads(av, 1, col);
}

void gfuDrawPieSlice(const Vector3f &vCentre, const Vector3f &vU, const Vector3f &vV, FLOAT fInnerRadius,
                     FLOAT fOuterRadius, FLOAT fStart, FLOAT fEnd, FLOAT fHeight, COLOR col) {
  if (fEnd < fStart) col = 0xFFFFFFFF;
  // The height goes along vV x vU, the opposite of the normal used for offset sectors; a negative
  // height turns it round.
  const Vector3f vUp = fHeight * mthCross(vV, vU);
  const FLOAT fStep = (fEnd - fStart) / FLOAT(ARC_STEPS);
  const auto Point = [&](INDEX i, FLOAT r) {
    const FLOAT f = fStart + fStep * FLOAT(i);
    // Angles are counted differently from the sectors: 0 points along -vV and a quarter turn along
    // vU.
    return vCentre + r * (std::sin(f) * vU - std::cos(f) * vV);
  };
  // Room for 130 quads: four for each of the 32 steps, plus the two end faces.
  static Vector3f av[4 * 130];
  INDEX ct = 0;
  const auto Quad = [&](const Vector3f &a, const Vector3f &b, const Vector3f &c, const Vector3f &d) {
    av[ct++] = a;
    av[ct++] = b;
    av[ct++] = c;
    av[ct++] = d;
  };
  for (INDEX i = 0; i < ARC_STEPS; i++) {
    const Vector3f o0 = Point(i, fOuterRadius), o1 = Point(i + 1, fOuterRadius);
    const Vector3f i0 = Point(i, fInnerRadius), i1 = Point(i + 1, fInnerRadius);
    // In order: the outer wall, the inner wall, the top and the bottom. With an inner radius of 0
    // the inner wall shrinks to no area, but its quads are still written, so the count stays 130.
    Quad(o0, o1, o1 + vUp, o0 + vUp);
    Quad(i1, i0, i0 + vUp, i1 + vUp);
    Quad(o0 + vUp, o1 + vUp, i1 + vUp, i0 + vUp);
    Quad(i0, i1, o1, o0);
  }
  const Vector3f s0 = Point(0, fInnerRadius), s1 = Point(0, fOuterRadius);
  const Vector3f e0 = Point(ARC_STEPS, fInnerRadius), e1 = Point(ARC_STEPS, fOuterRadius);
  // The faces at the start and end angles close the slice; their corners run in opposite
  // directions because they look opposite ways.
  Quad(s0, s1, s1 + vUp, s0 + vUp);
  Quad(e1, e0, e0 + vUp, e1 + vUp);
  DrawPlainQuads(av, 130, col);
}
