#pragma once
// Meshes: the geometry resource ("*.bmf"), a render mesh and an optional
// collision mesh under one name. Asking the metadata system for a "CMesh" by
// class name gives a unit cube.

#include "core/math/ray.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/resources/resource.h"

class CCollisionMesh;
class CRenderMesh;

// Editors' data of a mesh; nothing in the engine makes one.
class CEditMesh : public CObject {
public:
  MD_DECLARE_TYPE()
};

class CMesh : public CResource {
public:
  MD_DECLARE_TYPE()
  CRenderMesh *msh_prmRender = nullptr;        // owned; may be null
  CCollisionMesh *msh_pcmCollision = nullptr;  // owned; may be null
  CEditMesh *msh_pemEdit = nullptr;            // owned edit data

  CMesh(void) = default;
  ~CMesh() override;

  static CRenderMesh *GetRenderMesh(const CMesh *pmsh);
  // The edit-data handler's answers; without edit data or a handler: FALSE,
  // nothing, FALSE and "". Drawing or intersecting a mesh without edit data
  // is a code-guard report.
  BOOL IsBeingEdited(void) const;
  void RenderEdited(FLOAT fLODDistance);
  BOOL IntersectEdited(const Ray3f &ray);
  CString GetEditSourceText(void) const;

  // The row of "ModelRelated.csv".
  void GetUsageInfo(CResourceUsageInfo &rui) override;
  // Drops the render levels and buffers the platforms of the mask do not
  // use; refuses (with a warning) when the collision mesh is built on them.
  void Finalize(INDEX iPlatform, const CString &strName) override;
};

extern INDEX msh_iEnableCollisionMeshOnAllModels;

// The default mesh: a unit cube of 12 triangles, 24 vertices.
CResource *mdlCreateDefaultMesh(IDENT idTypeName);

// The start and stop of "Service.Mesh".
void mdlStartMeshService(void);
void mdlStopMeshService(void);
