/*
 * Holds the pointer to the running project instance, forwards messages to it and registers the run
 * parameters with the metadata.
 */
#include "engine/world/project_params.h"

#include "core/meta/types/declare.h"
#include "engine/world/placement.h"

CProjectInstance *prj_ppiCurrent = nullptr;

// Until a start position is filled in, it is the origin without rotation.
CBaseProjectParams::CBaseProjectParams(void) : bgp_qvStartPos(ASP_IDENTITYPLACEMENT) {}

void prjPostMessage(const char *strMessage, INDEX iArgument) {
  if (prj_ppiCurrent != nullptr) prj_ppiCurrent->PostMessage(strMessage, iArgument);
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CBaseProjectParams, CObject, 3)
    MD_CAPTION("CBaseTestRunParams")
    MD_MEMBER(CString, bgp_strWorld, 1, SMF_BROWSE, "World filename")
    MD_MEMBER(QuatVect, bgp_qvStartPos, 2, 0, "Start pos")
    MD_MEMBER(CString, bgp_strCommands, 3, 0, "Commands")
  MD_END_CLASS()
}
