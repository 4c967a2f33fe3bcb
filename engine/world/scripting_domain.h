#pragma once
// The per-world scripting domain: the world's state manager, current while
// its world is, and the entity steppers.

#include "core/containers/dynamic_container.h"
#include "core/handles/typed_handle.h"
#include "core/types.h"

class CEntity;
class CObject;
class CStateManager;

class CEntityStepper {
public:
  Handle<CEntity> es_henEntity;
  INDEX es_iPrecedence = 0;
};

class CScriptingDomain {
public:
  CDynamicContainer<CEntityStepper> sd_aesSteppers;
  BOOL sd_bUpdateSteppers = FALSE;
  CStateManager *sd_pstmStateManager = nullptr;  // owned

  // Creates the state manager.
  CScriptingDomain(void);
  // Deletes the state manager and frees the steppers.
  ~CScriptingDomain();
  CScriptingDomain(const CScriptingDomain &) = delete;
  CScriptingDomain &operator=(const CScriptingDomain &) = delete;

  // Makes the domain's state manager the current one.
  void Activate(void);
  // Clears the current state manager.
  void Deactivate(void);
  // Removes the object from the state manager.
  void RemoveObject(CObject *pobj);
};
