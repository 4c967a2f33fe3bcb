#pragma once
// Terrain surfaces: how a terrain is coloured, as a tree of layers, each with
// a colour, a coverage, noise, and limits on height and slope. Evaluating the
// tree blends the layer colours; a bake evaluates it over the height field
// captured from the terrain model. Layers can be imported from a surface map
// file ("TERRAGEN" "SURFMAP2").

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/ptr.h"
#include "core/resources/resource.h"
#include "core/strings/string.h"
#include "engine/render/texture_baker.h"
#include "platform/textures/texture.h"

// One limit of a layer: a minimum or maximum of height or slope, faded over
// a band and shifted by noise.
class CTerrainLayerConstraint {
public:
  BOOL tlc_bApply = FALSE;
  FLOAT tlc_fValue = 0.0f;
  FLOAT tlc_fFade = 0.1f;
  FLOAT tlc_fNoise = 0.1f;
  FLOAT tlc_fStretch = 1.0f;
  FLOAT tlc_fRandom;  // stored with the surface; nothing reads it

  CTerrainLayerConstraint(void);
  // Scales the coverage by how far the value lies inside the limit.
  void Apply(BOOL bMinimum, FLOAT fX, FLOAT fY, FLOAT fValue, FLOAT &fCoverage) const;
};

class CTerrainLayer;
template <> struct ContainerElementType<CTerrainLayer> {
  static CDataType *Get(void) { return md_pdtTypeOf<CTerrainLayer>; }
};

class CTerrainLayer {
public:
  CString tl_strName;
  COLOR tl_colColor = 0xFFFFFFFF;
  FLOAT tl_fCoverage = 0.5f;
  FLOAT tl_fNoise = 0.5f;
  FLOAT tl_fNoiseStretch = 1.0f;
  Ptr<CTexture> tl_ptxNoise;  // null: the shared random noise
  CTerrainLayerConstraint tl_tlcMinHeight;
  CTerrainLayerConstraint tl_tlcMaxHeight;
  CTerrainLayerConstraint tl_tlcMinSlope;
  CTerrainLayerConstraint tl_tlcMaxSlope;
  CStaticStackArray<CTerrainLayer> tl_aChildren;
  FLOAT tl_fRandom;  // stored with the surface; nothing reads it

  CTerrainLayer(void);
  // Copies are deep: the children with them, the noise texture counted.
  CTerrainLayer(const CTerrainLayer &tl) = default;
  CTerrainLayer &operator=(const CTerrainLayer &tl) = default;

  // Blends the layer and its children into the colour, whose alpha is the
  // share of the point still left to paint; the alpha comes back unchanged.
  void Evaluate(FLOAT fHeight, FLOAT fSlope, FLOAT fX, FLOAT fY, COLOR &col);
};

class CTerrainSurface : public CResource {
public:
  MD_DECLARE_TYPE()
  // The editable members below are the user's view of the main layer.
  CTerrainLayer ts_tlMainTerrainLayer;
  CString ts_strSurfaceName;
  COLOR ts_colColor = 0xFFFFFFFF;
  CStaticStackArray<CTerrainLayer> ts_atlRootTerrainLayers;
  CString ps_strImportSrf;
  CString ps_strLastImportSrf;  // the file last imported, so it is imported once

  CTerrainSurface(void);
  // After every edit: the main layer takes the editable members, and a new
  // import file name is imported.
  void OnPostChange(void);
  // Replaces the main layer's children with the file's layers. A damaged or
  // foreign file is a warning and leaves the main layer without children.
  void ImportSurfaceMap(const CString &strFileName);

  // Bakes the surface's layer distribution into the target's texels, into
  // the channels that the destination names.
  static void Bake(CBakeTarget &bt, CTerrainSurface *pts, BakeDestinationChannel eDestination);
};
