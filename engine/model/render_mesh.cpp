/*
 * Holds the geometry of a mesh as levels, sections and surfaces, where a surface finds its indices
 * and vertex data through element paths that name a buffer holder and a byte offset. The metadata
 * declarations at the end drive loading: after a read, sections link surfaces to their masters,
 * and the mesh turns embedded legacy buffers into holders and then checks the geometry, throwing
 * on a bad file. Master links are raw pointers into a section's surface array, so copying drops
 * them and they must be resolved again before a surface's preset or modifiers are asked for.
 * Modifier lists belong to the object that points to them and are deep-copied. Buffers and presets
 * are resolved on first use.
 */
#include "engine/model/render_mesh.h"

#include <utility>

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "engine/model/model_surface.h"
#include "engine/render/shader_modifier.h"
#include "engine/render/shader_preset.h"
#include "platform/gfx/geometry_buffers.h"
#include "platform/gfx/vertex_buffers.h"

namespace {
// Owned modifier lists are made and freed through their data type, as the
// metadata reader does with the ones it reads.
CShaderModifierList *CopyModifiers(const CShaderModifierList *psml) {
  // A missing list and an empty one both copy to null, so a copied holder with nothing to modify
  // owns no object.
  if (psml == nullptr || psml->sml_csmModifiers.Count() == 0) return nullptr;
  CMetaPointer mp = mdCreateObject(mdGetType<CShaderModifierList>());
  CShaderModifierList *psmlCopy = static_cast<CShaderModifierList *>(mp.mp_pvObject);
  *psmlCopy = *psml;
  return psmlCopy;
}

// Takes the pointer by reference and clears it, so the holder is left without a dangling pointer
// if the copy that usually follows should fail.
void DeleteModifiers(CShaderModifierList *&psml) {
  if (psml != nullptr) mdDeleteObject(mdGetType<CShaderModifierList>(), psml);
  psml = nullptr;
}

// A holder's pointer may still be a stand-in for the buffer: the first use
// puts the buffer itself in its place.
CVertexBuffer *ResolvedBuffer(CStaticArray<VBufferHolder> &avbh, INDEX i) {
  // An index outside the holders gives null instead of failing, so callers must test the result.
  if (i < 0 || i >= avbh.Count()) return nullptr;
  Ptr<CVertexBuffer> &pvb = avbh[i].vbh_vb;
  CVertexBuffer *p = pvb.Get();
  if (p != nullptr && (p->so_ulFlags & RSF_RESOLVE)) {
    // The cast gives null if the resolved object is not a vertex buffer; the holder then stays
    // null. Otherwise it keeps the real buffer, and later calls skip this step.
    pvb = dynamic_cast<CVertexBuffer *>(p->Resolve());
  }
  return pvb.Get();
}

// Appends a holder with a new buffer of slSize bytes and returns its index. That index is what an
// element path stores to refer to the buffer, in a UBYTE, so it has to fit there.
INDEX AddHolder(CStaticArray<VBufferHolder> &avbh, GfxBufferType eType, SLONG slSize) {
  CVertexBuffer *pvb = new (mdGetType<CVertexBuffer>()) CVertexBuffer;
  pvb->vb_eType = eType;
  pvb->vb_aubContent.New(slSize);
  const INDEX i = avbh.Count();
  avbh.Resize(i + 1);
  avbh[i].vbh_vb = pvb;
  return i;
}

// Legacy buffer i lands in holder i, replacing what that holder had, because the surfaces' element
// paths refer to buffers by index.
void MoveLegacyBuffers(CStaticArray<CVertexBuffer> &avbOld, CStaticArray<VBufferHolder> &avbh) {
  for (INDEX i = 0; i < avbOld.Count(); i++) {
    CVertexBuffer &vbOld = avbOld[i];
    CVertexBuffer *pvb = new (mdGetType<CVertexBuffer>()) CVertexBuffer;
    pvb->vb_eType = vbOld.vb_eType;
    // The content, the graphics buffer and its ownership flag are swapped instead of copied. The
    // old element is left with the new object's initial state, so clearing the old array below
    // cannot release what the holder now uses.
    pvb->vb_aubContent.Swap(vbOld.vb_aubContent);
    std::swap(pvb->vb_ulBuffer, vbOld.vb_ulBuffer);
    std::swap(pvb->vb_bNotOwned, vbOld.vb_bNotOwned);
    if (avbh.Count() <= i) avbh.Resize(i + 1);
    avbh[i].vbh_vb = pvb;
  }
  avbOld.Clear();
}

// Repeats overwritten by the last entry, the position tested again: the
// survivors' order is not the order of first appearance.
void RemoveRepeats(CStaticStackArray<IDENT> &aid) {
  // For example, A A B C finds the repeat at position 1, overwrites it with C and shrinks to A C
  // B. Position 1 is then tested again, since the entry moved there could be a repeat too.
  for (INDEX i = 0; i < aid.Count(); i++) {
    for (INDEX k = i + 1; k < aid.Count();) {
      if (aid[k] == aid[i]) {
        aid[k] = aid[aid.Count() - 1];
        aid.RemoveAt(aid.Count() - 1);
      } else {
        k++;
      }
    }
  }
}

// Appends to whatever aid already holds, and the repeats are removed over the whole list, so names
// passed in by the caller are merged with the new ones.
void CollectMapNames(const CStaticArray<CRenderMeshSection> &asec, CStaticStackArray<IDENT> &aid, BOOL bUV) {
  for (INDEX iSec = 0; iSec < asec.Count(); iSec++) {
    const CStaticArray<CRenderMeshSurface> &asrf = asec[iSec].rmsec_amsrfSurfaces;
    for (INDEX iSrf = 0; iSrf < asrf.Count(); iSrf++) {
      const CRenderMeshSurface &rms = asrf[iSrf];
      const INDEX ct = bUV ? rms.rms_ctUVMaps : rms.rms_ctColorMaps;
      const IDENT *aidMaps = bUV ? rms.rms_aidUVMapIDs : rms.rms_aidColorMapIDs;
      // The count comes from the file or the caller, while the name arrays have RM_MAX_MAPS
      // entries, so the second test keeps a larger count from reading past them.
      for (INDEX i = 0; i < ct && i < RM_MAX_MAPS; i++) aid.Push() = aidMaps[i];
    }
  }
  RemoveRepeats(aid);
}

// Copying a surface clears its master pointer, so the copied section links its surfaces again,
// this time to its own array.
void SectionAfterCopy(CDataType *, void *pv) { static_cast<CRenderMeshSection *>(pv)->ResolveMasterSurfaces(); }

// A master surface is another surface of the same section: a file that names
// any other is refused before the surfaces are linked.
void SectionAfterRead(CDataType *, void *pv) {
  CRenderMeshSection *prmsec = static_cast<CRenderMeshSection *>(pv);
  const INDEX ctSurfaces = prmsec->rmsec_amsrfSurfaces.Count();
  for (INDEX i = 0; i < ctSurfaces; i++) {
    const INDEX iMaster = prmsec->rmsec_amsrfSurfaces[i].rms_iMasterSurface;
    // With three surfaces, surface 1 may name 0, 2 or -1 for no master; 1, 3 or -2 is refused.
    // Throwing here differs from ResolveMasterSurfaces, which would leave the link null and load
    // on.
    if (iMaster != -1 && (iMaster < 0 || iMaster >= ctSurfaces || iMaster == i)) {
      throw QuorvelEngine::CFileException("A surface's master is not another surface of its section.",
                                          mdGetCurrentReadStreamDescription());
    }
  }
  prmsec->ResolveMasterSurfaces();
}

// Every holder of a mesh has a buffer of its own: the format shares none, and
// a holder's release must not free what another holder still uses.
void CheckBuffersNotShared(CRenderMesh &rm, const CString &strFileName) {
  // One list serves index and vertex holders together, so a buffer used once in either group is
  // also caught.
  std::vector<const CVertexBuffer *> apvb;
  for (CStaticArray<VBufferHolder> *pavbh : {&rm.rm_avbIndexBuffers, &rm.rm_avbVertexBuffers}) {
    for (INDEX i = 0; i < pavbh->Count(); i++) {
      const CVertexBuffer *pvb = (*pavbh)[i].vbh_vb.Get();
      // Empty holders are skipped, or two of them would count as sharing the null pointer.
      if (pvb == nullptr) continue;
      if (std::find(apvb.begin(), apvb.end(), pvb) != apvb.end()) {
        throw QuorvelEngine::CFileException("Two buffer holders of the mesh share one buffer.", strFileName);
      }
      apvb.push_back(pvb);
    }
  }
}

// Files of class version 5 and older embed their buffers by value.
void RenderMeshAfterRead(CDataType *pdt, void *pv) {
  CRenderMesh *prm = static_cast<CRenderMesh *>(pv);
  const CDataType *pdtStored = pdt != nullptr ? pdt->dt_pdtTwin : nullptr;
  // The conversion must come before the checks, which look at the holders and not at the legacy
  // arrays. It depends on the version of the stored type, and without a stored type nothing is
  // converted.
  if (pdtStored != nullptr && pdtStored->dt_slVersion <= 5) prm->ConvertLegacyBuffers();
  // Sharing first: a buffer shared by two holders also fails the geometry
  // check of one of them, which would name the wrong fault.
  CheckBuffersNotShared(*prm, mdGetCurrentReadStreamDescription());
  prm->CheckReadGeometry(mdGetCurrentReadStreamDescription());
}
}  // namespace

// Adds the present bit to the format, without which CheckReadGeometry would skip the path. The
// offset counts bytes from the start of the buffer.
CRenderMeshElementPath mdlMakeElementPath(UBYTE ubFormat, UBYTE ubBuffer, ULONG ulOffset) {
  CRenderMeshElementPath rmep;
  rmep.rmep_ubType = UBYTE(ubFormat | RMEP_PRESENT);
  rmep.rmep_ubIndex = ubBuffer;
  rmep.rmep_ulOffset = ulOffset;
  return rmep;
}

// ---- surfaces

CRenderMeshSurface::~CRenderMeshSurface() { DeleteModifiers(rms_psmlModifiers); }

// Goes through the assignment, so the rules for master pointers and modifier lists are kept in one
// place.
CRenderMeshSurface::CRenderMeshSurface(const CRenderMeshSurface &rms) { *this = rms; }

CRenderMeshSurface &CRenderMeshSurface::operator=(const CRenderMeshSurface &rms) {
  if (this == &rms) return *this;
  rms_idName = rms.rms_idName;
  rms_ulFlags = rms.rms_ulFlags;
  rms_ctTriangles = rms.rms_ctTriangles;
  rms_ctVertices = rms.rms_ctVertices;
  rms_ctUVMaps = rms.rms_ctUVMaps;
  rms_ctColorMaps = rms.rms_ctColorMaps;
  rms_rmepIndices = rms.rms_rmepIndices;
  rms_rmepPositions = rms.rms_rmepPositions;
  rms_rmepNormals = rms.rms_rmepNormals;
  rms_rmepTangents = rms.rms_rmepTangents;
  rms_rmepBoneWeights = rms.rms_rmepBoneWeights;
  rms_rmepBoneIndices = rms.rms_rmepBoneIndices;
  // The map arrays are copied whole, including slots past the map counts, so a count raised later
  // finds the same entries as in the source.
  for (INDEX i = 0; i < RM_MAX_MAPS; i++) {
    rms_aidUVMapIDs[i] = rms.rms_aidUVMapIDs[i];
    rms_aidColorMapIDs[i] = rms.rms_aidColorMapIDs[i];
    rms_armepUVMaps[i] = rms.rms_armepUVMaps[i];
    rms_armepColorMaps[i] = rms.rms_armepColorMaps[i];
  }
  rms_aidWeightMaps = rms.rms_aidWeightMaps;
  rms_asmmMorphs = rms.rms_asmmMorphs;
  rms_iMasterSurface = rms.rms_iMasterSurface;
  // The source's pointer leads into the source's section. The index above is kept, and the section
  // that receives the copy rebuilds the pointer from it with ResolveMasterSurfaces.
  rms_prmsMasterSurface = nullptr;
  rms_pspShaderPreset = rms.rms_pspShaderPreset;
  DeleteModifiers(rms_psmlModifiers);
  rms_psmlModifiers = CopyModifiers(rms.rms_psmlModifiers);
  return *this;
}

CRenderMeshSurface::CRenderMeshSurface(CRenderMeshSurface &&rms) noexcept { TakeFrom(rms); }

CRenderMeshSurface &CRenderMeshSurface::operator=(CRenderMeshSurface &&rms) noexcept {
  if (this != &rms) TakeFrom(rms);
  return *this;
}

// Moves the two costly parts, the morphs and the modifier list, and copies the rest through the
// normal assignment. The master pointer comes out null, as in a copy, and has to be resolved
// again.
void CRenderMeshSurface::TakeFrom(CRenderMeshSurface &rms) {
  // Both are taken out of the source first, so the assignment below finds an empty morph array and
  // no modifiers to duplicate.
  CShaderModifierList *psml = rms.rms_psmlModifiers;
  rms.rms_psmlModifiers = nullptr;
  CStaticArray<CSurfaceMorphMap> asmm;
  asmm.Swap(rms.rms_asmmMorphs);
  // Set aside because the assignment would delete it. It goes to the source at the end, whose
  // destructor then frees it.
  CShaderModifierList *psmlMine = rms_psmlModifiers;
  rms_psmlModifiers = nullptr;
  *this = static_cast<const CRenderMeshSurface &>(rms);
  rms_asmmMorphs.Swap(asmm);
  rms_psmlModifiers = psml;
  rms.rms_psmlModifiers = psmlMine;
}

// Takes the surface as an argument, so that a null one can be answered with 0 triangles.
INDEX CRenderMeshSurface::GetTriangleCount(const CRenderMeshSurface *prms) {
  if (CODEGUARD_FAILS(prms != nullptr)) return 0;
  return prms->rms_ctTriangles;
}

INDEX CRenderMeshSurface::GetVertexCount(const CRenderMeshSurface *prms) {
  if (CODEGUARD_FAILS(prms != nullptr)) return 0;
  return prms->rms_ctVertices;
}

INDEX CRenderMeshSurface::GetTangentCount(void) const {
  // Tangents are stored per vertex, so a surface with a tangent buffer has as many as it has
  // vertices and one without has none.
  return rms_rmepTangents.rmep_ubIndex != RMEP_NO_BUFFER ? rms_ctVertices : 0;
}

INDEX CRenderMeshSurface::GetWeightCount(void) const {
  return rms_rmepBoneWeights.rmep_ubIndex != RMEP_NO_BUFFER ? rms_ctVertices : 0;
}

// A surface with a master shows the master's preset and its own is ignored. Just one step is
// followed: if the master has a master itself, that one is not consulted.
CShaderPreset *CRenderMeshSurface::GetShaderPreset(void) {
  Ptr<CShaderPreset> &psp =
      rms_prmsMasterSurface != nullptr ? rms_prmsMasterSurface->rms_pspShaderPreset : rms_pspShaderPreset;
  CShaderPreset *p = psp.Get();
  // psp refers to the pointer that was chosen, so for a surface with a master the resolved preset
  // is stored in the master. A resolved object of another type leaves null there.
  if (p != nullptr && (p->so_ulFlags & RSF_RESOLVE)) psp = dynamic_cast<CShaderPreset *>(p->Resolve());
  return psp.Get();
}

CShaderModifierList *CRenderMeshSurface::GetModifiers(void) {
  return rms_prmsMasterSurface != nullptr ? rms_prmsMasterSurface->rms_psmlModifiers : rms_psmlModifiers;
}

// Changes the surface's own preset, which GetShaderPreset does not return while a master is
// linked. A null psmlSource keeps the present modifiers, while an empty list removes them.
void CRenderMeshSurface::SetShaderPreset(CShaderPreset *psp, const CShaderModifierList *psmlSource) {
  rms_pspShaderPreset = psp;
  if (psmlSource == nullptr) return;
  DeleteModifiers(rms_psmlModifiers);
  rms_psmlModifiers = CopyModifiers(psmlSource);
}

// iMapSlot and idMapName matter for UV and color maps alone. The map counts are not touched, so
// whoever fills a slot must also set rms_ctUVMaps or rms_ctColorMaps to cover it.
void CRenderMeshSurface::SetElementPath(INDEX iKind, const CRenderMeshElementPath &rmep, INDEX iMapSlot,
                                        IDENT idMapName) {
  switch (iKind) {
    case RME_INDICES: rms_rmepIndices = rmep; return;
    case RME_POSITIONS: rms_rmepPositions = rmep; return;
    case RME_NORMALS: rms_rmepNormals = rmep; return;
    case RME_TANGENTS: rms_rmepTangents = rmep; return;
    case RME_BONE_WEIGHTS: rms_rmepBoneWeights = rmep; return;
    case RME_BONE_INDICES: rms_rmepBoneIndices = rmep; return;
    case RME_UV_MAP:
      if (CODEGUARD_FAILS(iMapSlot >= 0 && iMapSlot < RM_MAX_MAPS)) return;
      rms_armepUVMaps[iMapSlot] = rmep;
      rms_aidUVMapIDs[iMapSlot] = idMapName;
      return;
    case RME_COLOR_MAP:
      if (CODEGUARD_FAILS(iMapSlot >= 0 && iMapSlot < RM_MAX_MAPS)) return;
      rms_armepColorMaps[iMapSlot] = rmep;
      rms_aidColorMapIDs[iMapSlot] = idMapName;
      return;
    default: return;  // other kinds are ignored
  }
}

// Rebuilds the pointers from the indices. They point into this array, so it must run again
// whenever surfaces are copied or the array gets new storage.
void CRenderMeshSection::ResolveMasterSurfaces(void) {
  for (INDEX i = 0; i < rmsec_amsrfSurfaces.Count(); i++) {
    CRenderMeshSurface &rms = rmsec_amsrfSurfaces[i];
    rms.rms_prmsMasterSurface = nullptr;
    const INDEX iMaster = rms.rms_iMasterSurface;
    if (iMaster == -1) continue;
    // A bad index leaves the pointer null, and the surface then uses its own preset and modifiers.
    if (CODEGUARD_FAILS(iMaster >= 0 && iMaster < rmsec_amsrfSurfaces.Count() && iMaster != i)) continue;
    rms.rms_prmsMasterSurface = &rmsec_amsrfSurfaces[iMaster];
  }
}

// ---- levels

CRenderMeshLOD::~CRenderMeshLOD() { DeleteModifiers(rml_psmlModifiers); }

CRenderMeshLOD::CRenderMeshLOD(const CRenderMeshLOD &rml) { *this = rml; }

CRenderMeshLOD &CRenderMeshLOD::operator=(const CRenderMeshLOD &rml) {
  if (this == &rml) return *this;
  rml_ulFlags = rml.rml_ulFlags;
  rml_idName = rml.rml_idName;
  rml_fMaxDistance = rml.rml_fMaxDistance;
  rml_plaPlatform = rml.rml_plaPlatform;
  rml_boxBoundingBox = rml.rml_boxBoundingBox;
  DeleteModifiers(rml_psmlModifiers);
  rml_psmlModifiers = CopyModifiers(rml.rml_psmlModifiers);
  rml_armsecSections = rml.rml_armsecSections;
  // Assigning the surfaces cleared their master pointers, and a plain assignment does not run the
  // metadata's after-copy operation, so the links are restored here.
  for (INDEX i = 0; i < rml_armsecSections.Count(); i++) rml_armsecSections[i].ResolveMasterSurfaces();
  return *this;
}

CRenderMeshLOD::CRenderMeshLOD(CRenderMeshLOD &&rml) noexcept { *this = std::move(rml); }

CRenderMeshLOD &CRenderMeshLOD::operator=(CRenderMeshLOD &&rml) noexcept {
  if (this == &rml) return *this;
  rml_ulFlags = rml.rml_ulFlags;
  rml_idName = rml.rml_idName;
  rml_fMaxDistance = rml.rml_fMaxDistance;
  rml_plaPlatform = rml.rml_plaPlatform;
  rml_boxBoundingBox = rml.rml_boxBoundingBox;
  // The swap gives this level's old list to the source, which frees it when it is destroyed; the
  // sections are handled the same way.
  std::swap(rml_psmlModifiers, rml.rml_psmlModifiers);
  // The sections' storage moves whole, so master pointers stay valid.
  rml_armsecSections.Swap(rml.rml_armsecSections);
  return *this;
}

void CRenderMeshLOD::CollectUVMapNames(CStaticStackArray<IDENT> &aidNames) const {
  CollectMapNames(rml_armsecSections, aidNames, TRUE);
}

void CRenderMeshLOD::CollectColorMapNames(CStaticStackArray<IDENT> &aidNames) const {
  CollectMapNames(rml_armsecSections, aidNames, FALSE);
}

// ---- mesh

CRenderMesh::CRenderMesh(void) = default;

CRenderMesh::~CRenderMesh() { DeleteModifiers(rm_psmlModifiers); }

// Picks the level with the smallest maximum distance that is still above fDistance, whatever order
// the levels are in. With maxima 10, 30 and 100, distance 15 gives the level of 30, and so does
// 10, as the limit itself is excluded. At 100 or beyond the result is null. Of two equal maxima
// the later level wins.
CRenderMeshLOD *CRenderMesh::GetLODForDistance(FLOAT fDistance) {
  CRenderMeshLOD *prml = nullptr;
  FLOAT fBest = 3e38f;
  for (INDEX i = 0; i < rm_aMeshLODs.Count(); i++) {
    const FLOAT fMax = rm_aMeshLODs[i].rml_fMaxDistance;
    if (fDistance < fMax && fMax <= fBest) {
      prml = &rm_aMeshLODs[i];
      fBest = fMax;
    }
  }
  return prml;
}

CVertexBuffer *CRenderMesh::GetIndexBuffer(INDEX i) { return ResolvedBuffer(rm_avbIndexBuffers, i); }

CVertexBuffer *CRenderMesh::GetVertexBuffer(INDEX i) { return ResolvedBuffer(rm_avbVertexBuffers, i); }

INDEX CRenderMesh::AddVertexBuffer(SLONG slSize) { return AddHolder(rm_avbVertexBuffers, GFX_STATIC, slSize); }

INDEX CRenderMesh::AddIndexBuffer(SLONG slSize, GfxBufferType eIndexFormat) {
  // The index format is a flag of the buffer type and is combined with the static usage.
  return AddHolder(rm_avbIndexBuffers, GfxBufferType(GFX_STATIC | eIndexFormat), slSize);
}

void CRenderMesh::RemoveLOD(INDEX iLOD) {
  if (CODEGUARD_FAILS(iLOD >= 0 && iLOD < rm_aMeshLODs.Count())) return;
  CStaticArray<CRenderMeshLOD> aml;
  aml.New(rm_aMeshLODs.Count() - 1);
  for (INDEX i = 0, j = 0; i < rm_aMeshLODs.Count(); i++) {
    // j trails i by one once the removed level is passed, so the others keep their order. Moving
    // swaps their section storage, which keeps master pointers valid and copies no geometry.
    if (i != iLOD) aml[j++] = std::move(rm_aMeshLODs[i]);
  }
  rm_aMeshLODs.Swap(aml);
}

void CRenderMesh::ConvertLegacyBuffers(void) {
  MoveLegacyBuffers(rm_aIB_OLD, rm_avbIndexBuffers);
  MoveLegacyBuffers(rm_aVB_OLD, rm_avbVertexBuffers);
}

// Throws on the first fault found. The order of the checks matters: buffer indices are tested
// before spans, which use them to index the holders, and negative counts before the spans computed
// from them.
void CRenderMesh::CheckReadGeometry(const CString &strFileName) const {
  const auto CheckPath = [&](const CRenderMeshElementPath &rmep, INDEX ctHolders) {
    // With two holders, buffer 0 or 1 passes and 2 throws. Paths that are absent or name no buffer
    // are accepted, since a surface need not have every kind of element.
    if (rmep.IsPresent() && rmep.rmep_ubIndex != RMEP_NO_BUFFER && INDEX(rmep.rmep_ubIndex) >= ctHolders) {
      throw QuorvelEngine::CFileException("A surface refers to a buffer the mesh does not have.", strFileName);
    }
  };
  // The elements a count spans, in 64 bits, against the bytes of the buffer
  // when they are at hand (a buffer still to come from another file is
  // checked when it is locked); a path of no elements reads nothing.
  const auto CheckSpan = [&](const CRenderMeshElementPath &rmep, const CStaticArray<VBufferHolder> &avbh,
                             SQUAD ctElements) {
    SLONG slSize;
    GfxUsageType eFormat;
    if (ctElements == 0 || !rmep.IsPresent() || rmep.rmep_ubIndex == RMEP_NO_BUFFER ||
        !mdlGetElementFormat(rmep, slSize, eFormat)) {
      return;
    }
    const CVertexBuffer *pvb = avbh[rmep.rmep_ubIndex].vbh_vb.Get();
    if (pvb == nullptr || (pvb->so_ulFlags & RSF_RESOLVE)) return;
    // The bytes in memory are counted if there are some, else the length of the graphics buffer.
    // If both are zero the size is unknown and the span is not checked.
    const SQUAD sqBytes = pvb->vb_aubContent.Count() > 0 ? SQUAD(pvb->vb_aubContent.Count())
                                                         : SQUAD(gfxGetBufferLength(pvb->vb_ulBuffer));
    if (sqBytes == 0) return;
    // Elements lie back to back. For example, 100 elements of 12 bytes at offset 16 end at byte
    // 1216, so a buffer of 1216 bytes passes and one of 1215 throws.
    if (SQUAD(rmep.rmep_ulOffset) + ctElements * slSize > sqBytes) {
      throw QuorvelEngine::CFileException("A surface's elements run past the end of their buffer.", strFileName);
    }
  };
  const INDEX ctVB = rm_avbVertexBuffers.Count();
  for (INDEX iLOD = 0; iLOD < rm_aMeshLODs.Count(); iLOD++) {
    const CStaticArray<CRenderMeshSection> &asec = rm_aMeshLODs[iLOD].rml_armsecSections;
    for (INDEX iSec = 0; iSec < asec.Count(); iSec++) {
      const CStaticArray<CRenderMeshSurface> &asrf = asec[iSec].rmsec_amsrfSurfaces;
      for (INDEX iSrf = 0; iSrf < asrf.Count(); iSrf++) {
        const CRenderMeshSurface &rms = asrf[iSrf];
        CheckPath(rms.rms_rmepIndices, rm_avbIndexBuffers.Count());
        CheckPath(rms.rms_rmepPositions, ctVB);
        CheckPath(rms.rms_rmepNormals, ctVB);
        CheckPath(rms.rms_rmepTangents, ctVB);
        CheckPath(rms.rms_rmepBoneWeights, ctVB);
        CheckPath(rms.rms_rmepBoneIndices, ctVB);
        for (INDEX i = 0; i < RM_MAX_MAPS; i++) {
          CheckPath(rms.rms_armepUVMaps[i], ctVB);
          CheckPath(rms.rms_armepColorMaps[i], ctVB);
        }
        // A negative count would make the span end before its offset and so pass the test against
        // the buffer size.
        if (rms.rms_ctVertices < 0 || rms.rms_ctTriangles < 0) {
          throw QuorvelEngine::CFileException("A surface's vertex or triangle count is negative.", strFileName);
        }
        const SQUAD ctVertices = rms.rms_ctVertices;
        // Three indices per triangle; the count is widened before multiplying, so a large one
        // cannot overflow.
        CheckSpan(rms.rms_rmepIndices, rm_avbIndexBuffers, SQUAD(rms.rms_ctTriangles) * 3);
        for (const CRenderMeshElementPath *prmep : {&rms.rms_rmepPositions, &rms.rms_rmepNormals, &rms.rms_rmepTangents,
                                                    &rms.rms_rmepBoneWeights, &rms.rms_rmepBoneIndices}) {
          CheckSpan(*prmep, rm_avbVertexBuffers, ctVertices);
        }
        for (INDEX i = 0; i < RM_MAX_MAPS; i++) {
          CheckSpan(rms.rms_armepUVMaps[i], rm_avbVertexBuffers, ctVertices);
          CheckSpan(rms.rms_armepColorMaps[i], rm_avbVertexBuffers, ctVertices);
        }
        for (INDEX iMorph = 0; iMorph < rms.rms_asmmMorphs.Count(); iMorph++) {
          const CSurfaceMorphMap &smm = rms.rms_asmmMorphs[iMorph];
          const INDEX ct = smm.smm_aulIndices.Count();
          // The four arrays run in parallel: entry i of the positions, normals and tangents
          // belongs to the vertex named by index i, so unequal lengths would lead to reads past
          // the shorter one.
          if (smm.smm_avPositions.Count() != ct || smm.smm_avNormals.Count() != ct ||
              smm.smm_avTangents.Count() != ct) {
            throw QuorvelEngine::CFileException("A morph map's arrays differ in length.", strFileName);
          }
          for (INDEX i = 0; i < ct; i++) {
            // Valid vertices run from 0 to the count less one. A surface without vertices
            // therefore accepts only morph maps with no entries.
            if (SQUAD(smm.smm_aulIndices[i]) >= ctVertices) {
              throw QuorvelEngine::CFileException("A morph map names a vertex the surface does not have.", strFileName);
            }
          }
        }
      }
    }
  }
}

// Tells the metadata system which members are stored and which functions run after a read or copy.
// The master surface pointer is marked temporary because it is rebuilt from rms_iMasterSurface,
// and the modifier lists are marked owned, matching the destructors. The legacy buffer arrays stay
// declared so that files embedding their buffers can still be read and converted.
MD_DECLARATIONS(Engine) {
  MD_ENUM(MeshSurfaceFlags, 1)
    MD_VALUE(RMSF_DYNAMIC, "Dynamic")
    MD_VALUE(RMSF_SUBSRF, "Sub-surface")
  MD_END_ENUM()

  MD_ENUM(MeshLODFlags, 1)
    MD_VALUE(RMLODF_FACEFORWARD, "Face forward")
  MD_END_ENUM()

  MD_STRUCT(CRenderMeshElementPath, 1)
    MD_MEMBER(UBYTE, rmep_ubType, 1, 0)
    MD_MEMBER(UBYTE, rmep_ubIndex, 2, 0)
    MD_MEMBER(ULONG, rmep_ulOffset, 3, 0)
  MD_END_CLASS()

  MD_STRUCT(VBufferHolder, 1)
    MD_MEMBER(Ptr<CVertexBuffer>, vbh_vb, 1, 0)
  MD_END_CLASS()

  MD_STRUCT(CSurfaceMorphMap, 1)
    MD_MEMBER(IDENT, smm_idMorphMap, 1, 0)
    MD_MEMBER(BOOL, smm_bRelative, 2, 0)
    MD_MEMBER(CStaticArray<ULONG>, smm_aulIndices, 3, 0)
    MD_MEMBER(CStaticArray<Vector3f>, smm_avPositions, 4, 0)
    MD_MEMBER(CStaticArray<Vector3f>, smm_avNormals, 5, 0)
    MD_MEMBER(CStaticArray<Vector4f>, smm_avTangents, 6, 0)
  MD_END_CLASS()

  MD_STRUCT(CRenderMeshSurface, 6)
    MD_MEMBER(IDENT, rms_idName, 23, 0)
    MD_MEMBER(MeshSurfaceFlags, rms_ulFlags, 1, 0)
    MD_MEMBER(INDEX, rms_ctTriangles, 2, 0)
    MD_MEMBER(INDEX, rms_ctVertices, 3, 0)
    MD_MEMBER(INDEX, rms_ctUVMaps, 4, 0)
    MD_MEMBER(INDEX, rms_ctColorMaps, 5, 0)
    MD_MEMBER(CRenderMeshElementPath, rms_rmepIndices, 6, 0)
    MD_MEMBER(CRenderMeshElementPath, rms_rmepPositions, 7, 0)
    MD_MEMBER(CRenderMeshElementPath, rms_rmepNormals, 8, 0)
    MD_MEMBER(CRenderMeshElementPath, rms_rmepTangents, 9, 0)
    MD_MEMBER(CRenderMeshElementPath, rms_rmepBoneWeights, 10, 0)
    MD_MEMBER(CRenderMeshElementPath, rms_rmepBoneIndices, 11, 0)
    MD_MEMBER(IDENT[8], rms_aidUVMapIDs, 12, 0)
    MD_MEMBER(IDENT[8], rms_aidColorMapIDs, 13, 0)
    MD_MEMBER(CRenderMeshElementPath[8], rms_armepUVMaps, 14, 0)
    MD_MEMBER(CRenderMeshElementPath[8], rms_armepColorMaps, 15, 0)
    MD_MEMBER(CStaticStackArray<IDENT>, rms_aidWeightMaps, 18, 0)
    MD_MEMBER(CStaticArray<CSurfaceMorphMap>, rms_asmmMorphs, 22, 0)
    MD_MEMBER(INDEX, rms_iMasterSurface, 20, 0)
    MD_MEMBER(CRenderMeshSurface *, rms_prmsMasterSurface, 21, SMF_TEMPORARY)
    MD_MEMBER(Ptr<CShaderPreset>, rms_pspShaderPreset, 16, 0)
    MD_MEMBER(CShaderModifierList *, rms_psmlModifiers, 17, SMF_OWNED)
  MD_END_CLASS()

  MD_STRUCT(CRenderMeshSection, 1)
    MD_MEMBER(CStaticArray<CRenderMeshSurface>, rmsec_amsrfSurfaces, 1, 0)
    MD_OPERATION(MDF_AFTERREAD, &SectionAfterRead)
    MD_OPERATION(MDF_AFTERCOPY, &SectionAfterCopy)
  MD_END_CLASS()

  MD_STRUCT(CRenderMeshLOD, 4)
    MD_MEMBER(MeshLODFlags, rml_ulFlags, 1, 0)
    MD_MEMBER(IDENT, rml_idName, 8, 0)
    MD_MEMBER(FLOAT, rml_fMaxDistance, 6, 0)
    MD_MEMBER(EPlatform, rml_plaPlatform, 7, 0)
    MD_MEMBER(Box3f, rml_boxBoundingBox, 3, 0)
    MD_MEMBER(CShaderModifierList *, rml_psmlModifiers, 4, SMF_OWNED)
    MD_MEMBER(CStaticArray<CRenderMeshSection>, rml_armsecSections, 5, 0)
  MD_END_CLASS()

  MD_STRUCT(CRenderMesh, 6)
    MD_MEMBER(ULONG, rm_ulExternIndexBuffers, 1, 0)
    MD_MEMBER(ULONG, rm_ulExternVertexBuffers, 2, 0)
    MD_MEMBER(CStaticArray<CVertexBuffer>, rm_aIB_OLD, 3, 0)
    MD_MEMBER(CStaticArray<CVertexBuffer>, rm_aVB_OLD, 4, 0)
    MD_MEMBER(CStaticArray<VBufferHolder>, rm_avbIndexBuffers, 12, 0)
    MD_MEMBER(CStaticArray<VBufferHolder>, rm_avbVertexBuffers, 13, 0)
    MD_MEMBER(CStaticArray<CRenderMeshLOD>, rm_aMeshLODs, 5, 0)
    MD_MEMBER(CShaderModifierList *, rm_psmlModifiers, 6, SMF_OWNED)
    MD_MEMBER(FLOAT, rm_fFadeOutStart, 7, 0)
    MD_MEMBER(FLOAT, rm_fFadeOutEnd, 8, 0)
    MD_MEMBER(FLOAT, rm_fCullDistance, 9, 0)
    MD_MEMBER(FLOAT, rm_fFadeLength, 11, 0)
    MD_OPERATION(MDF_AFTERREAD, &RenderMeshAfterRead)
  MD_END_CLASS()
}
