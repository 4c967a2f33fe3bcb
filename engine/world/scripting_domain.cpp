/*
 * Ties a state manager's lifetime to its domain: the manager is created with the domain, made
 * current by Activate until Deactivate, and told to drop objects through RemoveObject.
 */
#include "engine/world/scripting_domain.h"

#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/objects/object.h"
#include "engine/world/entity.h"
#include "engine/world/state_manager.h"

CScriptingDomain::CScriptingDomain(void) {
  sd_aesSteppers.SetGrowStep(16);
  sd_pstmStateManager = static_cast<CStateManager *>(mdCreateObject(mdGetType<CStateManager>()).mp_pvObject);
}

CScriptingDomain::~CScriptingDomain() {
  // The manager's own destructor clears the current pointer when it still points to that manager,
  // so a domain destroyed while active leaves no dangling one.
  mdDeleteObject(mdGetType<CStateManager>(), sd_pstmStateManager);
  sd_pstmStateManager = nullptr;
  for (INDEX i = 0; i < sd_aesSteppers.Count(); i++) mdDeleteObject(mdGetType<CEntityStepper>(), sd_aesSteppers[i]);
  sd_aesSteppers.Clear();
}

void CScriptingDomain::Activate(void) { stmSetCurrentStateManager(sd_pstmStateManager); }

// Clears the pointer whichever manager is current, so the old domain has to be deactivated before
// the next one is activated.
void CScriptingDomain::Deactivate(void) { stmSetCurrentStateManager(nullptr); }

void CScriptingDomain::RemoveObject(CObject *pobj) {
  if (sd_pstmStateManager == nullptr || pobj == nullptr) return;
  sd_pstmStateManager->RemoveObject(CMetaHandle(pobj, pobj->mdGetDataType()));
}

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CEntityStepper, 1)
    MD_MEMBER(Handle<CEntity>, es_henEntity, 1, 0)
    MD_MEMBER(INDEX, es_iPrecedence, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(CScriptingDomain, 3)
    MD_MEMBER(CDynamicContainer<CEntityStepper>, sd_aesSteppers, 2, SMF_OWNED)
    MD_MEMBER(BOOL, sd_bUpdateSteppers, 3, 0)
    MD_MEMBER(CStateManager *, sd_pstmStateManager, 4, SMF_OWNED)
  MD_END_CLASS()
}
