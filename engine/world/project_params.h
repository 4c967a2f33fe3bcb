#pragma once
// The parameters of a project run, and the project instance that receives
// application messages. Nothing in this system creates a project instance.

#include "core/math/quaternion.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/strings/string.h"

class CBaseProjectParams : public CObject {
public:
  MD_DECLARE_TYPE()
  CString bgp_strWorld;
  QuatVect bgp_qvStartPos;
  CString bgp_strCommands;

  CBaseProjectParams(void);
};

// The running project: receives the messages posted to the application.
class CProjectInstance {
public:
  virtual ~CProjectInstance() = default;
  virtual void PostMessage(const char *strMessage, INDEX iArgument) = 0;
};

// Set by a project while it runs; null otherwise.
extern CProjectInstance *prj_ppiCurrent;

// Passes the message and its argument to the current project instance, when
// there is one.
void prjPostMessage(const char *strMessage, INDEX iArgument);
