#pragma once
// Mechanism templates: an articulated physical object described once, as a
// tree of parts (a body with collision shapes, joined to its parent part by
// a joint), grouped in a holder resource kept in "*.mch" files. The classes
// are plain metadata classes: the metadata system reads, writes and copies
// them; each owns what its owned pointers name.

#include "core/containers/dynamic_container.h"
#include "core/containers/static_array.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/math/quaternion.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/objects/ptr.h"
#include "core/resources/resource.h"
#include "core/types.h"

#include <utility>
#include "engine/render/material_attributes.h"

class CBodyTemplate;
class CHullTemplate;
class CJointTemplate;

// Kind-specific settings of a part.
class CMechanismPartParameters : public CObject {
public:
  CDataType *mdGetDataType(void) const override = 0;
};

class CMechanismPartParametersWheel : public CMechanismPartParameters {
public:
  MD_DECLARE_TYPE()
  BOOL mppw_bDriving = FALSE;
  BOOL mppw_bSteering = FALSE;
  BOOL mppw_bInvertSteering = FALSE;
};

class CMechanismShapeTemplate {
public:
  BOOL mst_bVirtual = FALSE;
  FLOAT mst_fRelativeDesity = 1.0f;
  CHullTemplate *mst_phtHull = nullptr;  // owned
  Ptr<CMaterialAttributes> mst_pmaMaterial;

  CMechanismShapeTemplate(void) = default;
  ~CMechanismShapeTemplate();
  // Copies own deep copies of the hull template.
  CMechanismShapeTemplate(const CMechanismShapeTemplate &mst);
  CMechanismShapeTemplate &operator=(const CMechanismShapeTemplate &mst);
  CMechanismShapeTemplate(CMechanismShapeTemplate &&mst) noexcept { *this = std::move(mst); }
  CMechanismShapeTemplate &operator=(CMechanismShapeTemplate &&mst) noexcept;
};

class CMechanismPartTemplate {
public:
  IDENT mpt_idPartName;
  QuatVect mpt_qvRelPlacement = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
  CBodyTemplate *mpt_pbtBody = nullptr;    // owned
  CJointTemplate *mpt_pjtJoint = nullptr;  // owned
  CStaticArray<CMechanismShapeTemplate> mpt_astShapes;
  CStaticArray<CMechanismPartTemplate> mpt_aptChildren;
  BOOL mpt_bCenterOfMassInPartPosition = FALSE;
  Vector3f mpt_vMassCenterOffset = {0.0f, 0.0f, 0.0f};
  FLOAT mpt_fRelativeMass = 1.0f;
  Ptr<CMaterialAttributes> mpt_pmaMaterial;
  BOOL mpt_bDisableMotionHandler = FALSE;
  CMechanismPartParameters *mpt_pmppParameters = nullptr;  // owned

  CMechanismPartTemplate(void) = default;
  ~CMechanismPartTemplate();
  // Copies own deep copies of the body, joint and parameters.
  CMechanismPartTemplate(const CMechanismPartTemplate &mpt);
  CMechanismPartTemplate &operator=(const CMechanismPartTemplate &mpt);
  CMechanismPartTemplate(CMechanismPartTemplate &&mpt) noexcept { *this = std::move(mpt); }
  CMechanismPartTemplate &operator=(CMechanismPartTemplate &&mpt) noexcept;
};

class CMechanismTemplate {
public:
  IDENT mt_idTemplateName = IDENT::FromStaticText("Unnamed");
  FLOAT mt_fTotalMass = 100.0f;
  CMechanismPartTemplate mt_mptRoot;
  BOOL mt_bQuickSleep = FALSE;
  BOOL mt_bDamping = FALSE;
  BOOL mt_bForceSphereInertia = TRUE;
  Ptr<CMaterialAttributes> mt_pmaMaterial;
  CStaticStackArray<UBYTE> mt_aubIntercollisionTable;  // its bytes are kept as read
};

// Editor state attached to a holder by an editor.
class CEditMechanismTemplateHolder : public CObject {
public:
  CDataType *mdGetDataType(void) const override = 0;
};

class CMechanismTemplateHolder : public CResource {
public:
  MD_DECLARE_TYPE()
  CDynamicContainer<CMechanismTemplate> mts_cmtMechanisms;  // owned
  CEditMechanismTemplateHolder *mts_pemthEdit = nullptr;

  CMechanismTemplateHolder(void);
  // Hands the editor state to the installed editor interface, deletes the
  // templates.
  ~CMechanismTemplateHolder() override;
};

// The service's start and stop: the "*.mch" file type.
void phyStartMechanismTemplateService(void);
void phyStopMechanismTemplateService(void);
