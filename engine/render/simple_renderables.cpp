/*
 * Collects, draws and ray-tests three kinds of small shape: coloured primitives, extruded ring
 * sectors and textured rectangles. Collect makes a command with a sort key, and Render later reads
 * the placement back from that command, sets draw states and draws. For primitives and ring
 * sectors the colour's alpha picks both the sort key and the states, through the same test, so the
 * two agree. Where a shape can be hit, the ray is tested in local space and its entry point is
 * offered to the query.
 */
#include "engine/render/simple_renderables.h"

#include "core/math/ray_shapes.h"
#include "core/meta/types/declare.h"
#include "engine/render/object_culling.h"
#include "engine/render/resolve_in_place.h"
#include "engine/render/shape_drawing.h"
#include "engine/render/view_settings.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"

namespace {
constexpr FLOAT REN_DEGREES_TO_RADIANS = 0.017453292f;

// Alpha sits in the top byte; 0xFE already counts as translucent.
BOOL IsOpaque(COLOR col) { return (col >> 24) == 0xFF; }

BOOL EditorModelsShown(void) { return ren_rs.HasFlags(RSF_EDITORMODELS); }

// The ray's entry into a local shape, offered to the query.
BOOL OfferEntry(const Box1f &tt) { return !tt.IsEmpty() && CRenderable::AcceptRayHit(tt.x0); }
}  // namespace

void renSetModelMatrix(const QuatVect &qvPlacement) { gfxSetModelMatrix(renPlacementToMatrix(qvPlacement)); }

void renSetOpaqueStates(void) {
  gfx_ftAPI.EnableDepthTest();
  gfx_ftAPI.DisableAlphaTest();
  gfx_ftAPI.EnableDepthWrite();
  gfx_ftAPI.DisableBlend();
}

void renSetTranslucentStates(void) {
  gfx_ftAPI.EnableDepthTest();
  gfx_ftAPI.DisableAlphaTest();
  // With writes off, a translucent shape does not hide another that lies behind it and is drawn
  // later.
  gfx_ftAPI.DisableDepthWrite();
  gfx_ftAPI.EnableBlend();
  gfx_ftAPI.BlendFunc(GFX_SRC_ALPHA, GFX_INV_SRC_ALPHA);
}

CRenderableRenCmd *renCollectByColor(CRenderable *pre, COLOR col) {
  CRenderableRenCmd *prc = pre->CreateRenCmd(3.0e38f, TRUE);
  if (prc == nullptr) return nullptr;
  if (IsOpaque(col)) {
    prc->SetSortKey(0x30000);
  } else {
    prc->SetSortKey(0x80000);
    // Negated so that the farther command comes first: depths 5 and 20 become -5 and -20. Blending
    // needs that order, as each shape mixes with what is already drawn.
    prc->rc_fDepth = -prc->rc_fDepth;
  }
  return prc;
}

// ---- primitives

Box3f CPrimitiveRenderable::GetLocalBox(void) { return re_pdPrimitive.GetBox(); }

void CPrimitiveRenderable::Collect(void) { renCollectByColor(this, re_colColor); }

void CPrimitiveRenderable::Render(CRenderableRenCmd *prc) {
  renSetModelMatrix(prc->rrc_qvPlacement);
  if (IsOpaque(re_colColor)) {
    renSetOpaqueStates();
  } else {
    renSetTranslucentStates();
  }
  gfuDrawPrimitive(re_pdPrimitive, re_colColor, re_bDoubleSided);
}

BOOL CPrimitiveRenderable::TestRay(void) {
  // A fully transparent shape cannot be hit, while an alpha of 1 is enough for a hit.
  if ((re_colColor >> 24) == 0) return FALSE;
  return OfferEntry(mthIntersectRayPrimitive(GetLocalQueryRay(), re_pdPrimitive));
}

// Render has no check of its own: without a command from here there is nothing to draw.
void CEditorPrimitiveRenderable::Collect(void) {
  if (EditorModelsShown()) CPrimitiveRenderable::Collect();
}

BOOL CEditorPrimitiveRenderable::TestRay(void) { return EditorModelsShown() ? CPrimitiveRenderable::TestRay() : FALSE; }

// ---- pie slices

Box3f CPieSliceRenderable::GetLocalBox(void) { return {-re_fRMax, 0.0f, -re_fRMax, re_fRMax, re_fHeight, re_fRMax}; }

void CPieSliceRenderable::Collect(void) {
  if (EditorModelsShown()) renCollectByColor(this, re_colColor);
}

void CPieSliceRenderable::Render(CRenderableRenCmd *prc) {
  // Drawn in world coordinates, in the plane of the placement's x and z axes.
  gfxSetModelMatrix(MTH_IDENTITY34);
  if (IsOpaque(re_colColor)) {
    renSetOpaqueStates();
  } else {
    renSetTranslucentStates();
  }
  // Column 3 is the position, columns 0 and 2 the x and z axes. The slice is extruded along V x U,
  // here z x x = y, which agrees with the local box running from 0 to re_fHeight in y.
  const Matrix34f m = renPlacementToMatrix(prc->rrc_qvPlacement);
  gfuDrawPieSlice(m.Column(3), m.Column(0), m.Column(2), re_fRMin, re_fRMax, re_fStartAngle * REN_DEGREES_TO_RADIANS,
                  re_fEndAngle * REN_DEGREES_TO_RADIANS, re_fHeight, re_colColor);
}

BOOL CPieSliceRenderable::TestRay(void) { return FALSE; }

// ---- billboards

Box3f CBillboardRenderable::GetLocalBox(void) {
  return {-re_fSizeX * 0.5f, -re_fSizeY * 0.5f, 0.0f, re_fSizeX * 0.5f, re_fSizeY * 0.5f, 0.0f};
}

void CBillboardRenderable::Collect(void) {
  CRenderableRenCmd *prc = CreateRenCmd(3.0e38f, TRUE);
  if (prc != nullptr) prc->SetSortKey(0x30000);
}

void CBillboardRenderable::Render(CRenderableRenCmd *prc) {
  renSetModelMatrix(prc->rrc_qvPlacement);
  // Culling is off for this draw so that the rectangle shows from behind too, then back on for the
  // draws that follow.
  gfx_ftAPI.CullFace(GFX_NONE);
  gfuPutTexture(renResolveInPlace(re_ptxTexture), GetLocalBox(), {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f}, re_colColor,
                re_colColor, re_colColor, re_colColor);
  gfx_ftAPI.CullFace(GFX_BACK);
}

// The box has no thickness in z, so a hit anywhere in the rectangle counts, whatever the texture
// shows there.
BOOL CBillboardRenderable::TestRay(void) { return OfferEntry(mthIntersectRayBox(GetLocalQueryRay(), GetLocalBox())); }

MD_DECLARATIONS(Engine) {
  MD_CLASS(CPrimitiveRenderable, CRenderable, 2)
    MD_MEMBER(CPrimitiveDesc, re_pdPrimitive, 1, 0)
    MD_MEMBER(COLOR, re_colColor, 2, 0)
    MD_MEMBER(BOOL, re_bDoubleSided, 3, 0)
  MD_END_CLASS()

  MD_CLASS(CEditorPrimitiveRenderable, CPrimitiveRenderable, 1)
  MD_END_CLASS()

  MD_CLASS(CPieSliceRenderable, CRenderable, 1)
    MD_MEMBER(FLOAT, re_fRMin, 1, 0)
    MD_MEMBER(FLOAT, re_fRMax, 2, 0)
    MD_MEMBER(FLOAT, re_fStartAngle, 3, 0)
    MD_MEMBER(FLOAT, re_fEndAngle, 4, 0)
    MD_MEMBER(FLOAT, re_fHeight, 5, 0)
    MD_MEMBER(COLOR, re_colColor, 6, 0)
  MD_END_CLASS()

  MD_CLASS(CBillboardRenderable, CRenderable, 1)
    MD_MEMBER(Ptr<CTexture>, re_ptxTexture, 1, 0)
    MD_MEMBER(COLOR, re_colColor, 2, 0)
    MD_MEMBER(FLOAT, re_fSizeX, 3, 0)
    MD_MEMBER(FLOAT, re_fSizeY, 4, 0)
  MD_END_CLASS()
}
