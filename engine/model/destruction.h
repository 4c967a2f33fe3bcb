#pragma once
// Destruction holders: how a model breaks. A holder is a resource listing
// destruction configurations; each names the model to show, animations to
// play and the effects to spawn, every effect with the distribution of its
// pieces. Effects and custom data are abstract here: concrete classes are
// created by the metadata system by name.

#include "core/containers/dynamic_container.h"
#include "core/ident/ident.h"
#include "core/meta/types/target_platforms.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/objects/ptr.h"
#include "core/resources/resource.h"

class CDFXDistribution;
class CModelConfiguration;

// The base of a configuration's custom data.
class CDestructionData : public CObject {
public:
  CDataType *mdGetDataType(void) const override = 0;
};

// One destruction effect.
class CBaseDFX : public CObject {
public:
  IDENT bde_idName;
  CDFXDistribution *bde_pdepDistribution = nullptr;  // owned
  BOOL bde_bTransferVelocity = FALSE;

  ~CBaseDFX() override;
  CDataType *mdGetDataType(void) const override = 0;
};

struct CDestructionConfig {
  IDENT dc_idName = IDENT::FromText("Default");
  BOOL dc_bKeepOriginalModel = FALSE;
  Ptr<CModelConfiguration> dc_pmcModel;
  BOOL dc_bIgnoreCollisionWithOwner = FALSE;
  IDENT dc_idShakeAnimation;
  IDENT dc_idLifeAnimation;
  EPlatform dc_plaPlatform = EPlatform(-1);
  CDestructionData *dc_pdcCustomData = nullptr;  // owned
  CDynamicContainer<CBaseDFX> dc_cdeEffects;     // owned

  CDestructionConfig(void);
  // Deletes the effects, then the custom data, then lets the model go.
  ~CDestructionConfig();
  CDestructionConfig(const CDestructionConfig &) = delete;
  CDestructionConfig &operator=(const CDestructionConfig &) = delete;
};

// Editors' data of a holder; nothing in the engine makes one.
class CEdtDestructionHolder : public CObject {
public:
  MD_DECLARE_TYPE()
};

class CDestructionHolder : public CResource {
public:
  MD_DECLARE_TYPE()
  CDynamicContainer<CDestructionConfig> dh_cdcConfigs;  // owned
  CEdtDestructionHolder *dh_pedhEditData = nullptr;     // owned edit data

  CDestructionHolder(void);
  ~CDestructionHolder() override;

  // "%1 configs" with the number of configurations.
  CString mdGetName(void) const;
  // FALSE with a code-guard report for a null holder.
  static BOOL IsBeingEdited(const CDestructionHolder *pdh);
  // Deletes the configurations that have no platform of the mask.
  void Finalize(INDEX iPlatform, const CString &strFileName) override;
};

// The start and stop of "Service.Destruction".
void mdlStartDestructionService(void);
void mdlStopDestructionService(void);
