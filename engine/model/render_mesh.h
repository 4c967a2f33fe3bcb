#pragma once
// Render meshes: the drawable geometry of a mesh. Shared vertex and index
// buffers, and levels of detail divided into sections of surfaces. A surface
// copies no geometry: element paths say where each of its vertex elements
// lies in the mesh's buffers, and it carries a material or borrows the one of
// a master surface in its section.

#include "core/containers/static_array.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/math/box.h"
#include "core/math/vector.h"
#include "core/meta/types/target_platforms.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/objects/ptr.h"
#include "core/strings/string.h"
#include "platform/gfx/gfx_types.h"

class CShaderModifierList;
class CShaderPreset;
class CVertexBuffer;

enum MeshSurfaceFlags : ULONG {
  RMSF_DYNAMIC = 1,
  RMSF_SUBSRF = 2,
};

enum MeshLODFlags : ULONG {
  RMLODF_FACEFORWARD = 1,
};

constexpr INDEX RM_MAX_MAPS = 8;
constexpr UBYTE RMEP_PRESENT = 0x80;
constexpr UBYTE RMEP_NO_BUFFER = 255;

// Where one vertex element (or a surface's indices) lies.
struct CRenderMeshElementPath {
  UBYTE rmep_ubType = 0;  // bit 7: present; bits 0-6: the element format
  UBYTE rmep_ubIndex = RMEP_NO_BUFFER;
  ULONG rmep_ulOffset = 0xFFFFFFFFu;  // byte offset in the buffer; all bits: none

  BOOL IsPresent(void) const { return (rmep_ubType & RMEP_PRESENT) != 0; }
};

// A present path of that format, buffer and offset.
CRenderMeshElementPath mdlMakeElementPath(UBYTE ubFormat, UBYTE ubBuffer, ULONG ulOffset);

// One shared buffer; the pointer may hold a stand-in until first use.
struct VBufferHolder {
  Ptr<CVertexBuffer> vbh_vb;
};

struct CSurfaceMorphMap {
  IDENT smm_idMorphMap;
  BOOL smm_bRelative = FALSE;  // the values are offsets from the base vertices
  CStaticArray<ULONG> smm_aulIndices;
  CStaticArray<Vector3f> smm_avPositions;
  CStaticArray<Vector3f> smm_avNormals;
  CStaticArray<Vector4f> smm_avTangents;
};

// The kinds of SetElementPath.
enum RenderMeshElement : INDEX {
  RME_INDICES = 0,
  RME_POSITIONS = 1,
  RME_NORMALS = 2,
  RME_TANGENTS = 3,
  RME_BONE_WEIGHTS = 4,
  RME_BONE_INDICES = 5,
  RME_UV_MAP = 6,
  RME_COLOR_MAP = 7,
};

class CRenderMeshSurface {
public:
  IDENT rms_idName;
  MeshSurfaceFlags rms_ulFlags = MeshSurfaceFlags(0);
  INDEX rms_ctTriangles = 0;
  INDEX rms_ctVertices = 0;
  INDEX rms_ctUVMaps = 0;     // at most RM_MAX_MAPS
  INDEX rms_ctColorMaps = 0;  // at most RM_MAX_MAPS
  CRenderMeshElementPath rms_rmepIndices;
  CRenderMeshElementPath rms_rmepPositions;
  CRenderMeshElementPath rms_rmepNormals;
  CRenderMeshElementPath rms_rmepTangents;
  CRenderMeshElementPath rms_rmepBoneWeights;
  CRenderMeshElementPath rms_rmepBoneIndices;
  IDENT rms_aidUVMapIDs[RM_MAX_MAPS];
  IDENT rms_aidColorMapIDs[RM_MAX_MAPS];
  CRenderMeshElementPath rms_armepUVMaps[RM_MAX_MAPS];
  CRenderMeshElementPath rms_armepColorMaps[RM_MAX_MAPS];
  CStaticStackArray<IDENT> rms_aidWeightMaps;  // the bones the bone indices name
  CStaticArray<CSurfaceMorphMap> rms_asmmMorphs;
  INDEX rms_iMasterSurface = -1;                        // in the same section; -1: none
  CRenderMeshSurface *rms_prmsMasterSurface = nullptr;  // resolved after read and copy
  Ptr<CShaderPreset> rms_pspShaderPreset;
  CShaderModifierList *rms_psmlModifiers = nullptr;  // owned

  CRenderMeshSurface(void) = default;
  ~CRenderMeshSurface();
  // A copy owns copies of the modifiers and has no master until resolved.
  CRenderMeshSurface(const CRenderMeshSurface &rms);
  CRenderMeshSurface &operator=(const CRenderMeshSurface &rms);
  // A move takes the modifiers along, so each list is deleted once.
  CRenderMeshSurface(CRenderMeshSurface &&rms) noexcept;
  CRenderMeshSurface &operator=(CRenderMeshSurface &&rms) noexcept;

  // A null surface is a code-guard report and 0.
  static INDEX GetTriangleCount(const CRenderMeshSurface *prms);
  static INDEX GetVertexCount(const CRenderMeshSurface *prms);
  // The vertex count when the path has a buffer, else 0.
  INDEX GetTangentCount(void) const;
  INDEX GetWeightCount(void) const;
  // The master's when a master is set.
  CShaderPreset *GetShaderPreset(void);
  CShaderModifierList *GetModifiers(void);
  // Replaces the material; a source list, when given, is copied as the
  // surface's modifiers (an empty one gives none).
  void SetShaderPreset(CShaderPreset *psp, const CShaderModifierList *psmlSource);
  void SetElementPath(INDEX iKind, const CRenderMeshElementPath &rmep, INDEX iMapSlot, IDENT idMapName);

private:
  void TakeFrom(CRenderMeshSurface &rms);
};

class CRenderMeshSection {
public:
  CStaticArray<CRenderMeshSurface> rmsec_amsrfSurfaces;

  INDEX GetSurfaceCount(void) const { return rmsec_amsrfSurfaces.Count(); }
  CRenderMeshSurface *GetSurface(INDEX i) { return &rmsec_amsrfSurfaces[i]; }
  // Points every surface at its master; a surface naming itself or a surface
  // outside the section is a code-guard report and gets none.
  void ResolveMasterSurfaces(void);
};

class CRenderMeshLOD {
public:
  MeshLODFlags rml_ulFlags = MeshLODFlags(0);
  IDENT rml_idName;
  FLOAT rml_fMaxDistance = 3e38f;
  EPlatform rml_plaPlatform = EPlatform(-1);
  Box3f rml_boxBoundingBox = {};                     // set by the file or the creator
  CShaderModifierList *rml_psmlModifiers = nullptr;  // owned
  CStaticArray<CRenderMeshSection> rml_armsecSections;

  CRenderMeshLOD(void) = default;
  ~CRenderMeshLOD();
  CRenderMeshLOD(const CRenderMeshLOD &rml);
  CRenderMeshLOD &operator=(const CRenderMeshLOD &rml);
  CRenderMeshLOD(CRenderMeshLOD &&rml) noexcept;
  CRenderMeshLOD &operator=(CRenderMeshLOD &&rml) noexcept;

  INDEX GetSectionCount(void) const { return rml_armsecSections.Count(); }
  CRenderMeshSection *GetSection(INDEX i) { return &rml_armsecSections[i]; }
  // Appends the names of the maps every surface uses, then removes repeats.
  void CollectUVMapNames(CStaticStackArray<IDENT> &aidNames) const;
  void CollectColorMapNames(CStaticStackArray<IDENT> &aidNames) const;
};

class CRenderMesh {
public:
  ULONG rm_ulExternIndexBuffers = 0;
  ULONG rm_ulExternVertexBuffers = 0;
  CStaticArray<CVertexBuffer> rm_aIB_OLD;  // embedded by files of version 5 and older
  CStaticArray<CVertexBuffer> rm_aVB_OLD;
  CStaticArray<VBufferHolder> rm_avbIndexBuffers;
  CStaticArray<VBufferHolder> rm_avbVertexBuffers;
  CStaticArray<CRenderMeshLOD> rm_aMeshLODs;
  CShaderModifierList *rm_psmlModifiers = nullptr;  // owned
  FLOAT rm_fFadeOutStart = 3e38f;
  FLOAT rm_fFadeOutEnd = 3e38f;
  FLOAT rm_fCullDistance = -1.0f;
  FLOAT rm_fFadeLength = 10.0f;

  CRenderMesh(void);
  ~CRenderMesh();
  CRenderMesh(const CRenderMesh &) = delete;
  CRenderMesh &operator=(const CRenderMesh &) = delete;

  INDEX GetLODCount(void) const { return rm_aMeshLODs.Count(); }
  CRenderMeshLOD *GetLOD(INDEX i) { return &rm_aMeshLODs[i]; }
  // The level with the smallest maximum distance above the distance (the
  // later of equal ones), or null.
  CRenderMeshLOD *GetLODForDistance(FLOAT fDistance);
  // The buffer of a holder, resolved on first use; null outside the array.
  CVertexBuffer *GetIndexBuffer(INDEX i);
  CVertexBuffer *GetVertexBuffer(INDEX i);
  // Appends a holder with a new buffer of that many bytes; its index.
  INDEX AddVertexBuffer(SLONG slSize);
  INDEX AddIndexBuffer(SLONG slSize, GfxBufferType eIndexFormat);
  // Destroys the level; later ones move down with all they own.
  void RemoveLOD(INDEX iLOD);
  // Moves the buffers that old files embed into holders.
  void ConvertLegacyBuffers(void);
  // Throws a file exception naming the file when a path or a morph map
  // would make drawing read outside the mesh's buffers or vertices.
  void CheckReadGeometry(const CString &strFileName) const;
};
