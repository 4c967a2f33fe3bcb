/*
 * Tracks the existing shaders in one global list and registers the shader file type while its
 * service runs. Constructing a shader enters it in the list and destroying it takes it out, so the
 * list holds bare pointers and owns nothing. The service also installs the reload hook that other
 * code reaches through stb_pfReloadShaders.
 */
#include "engine/render/shader.h"

#include "core/hooks.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/resources/browse_info.h"
#include "platform/gfx/shader_streams.h"

// A non-negative mode or a set wire overlay selects the graphics library's
// diagnostic surface rendering; a non-negative count caps the primitives.
INDEX sha_iRenderingMode = -1;
BOOL sha_bWireOverlay = FALSE;
INDEX sha_ctMaxPrimitives = -1;

void CShaderArgs::CopyFrom(const CShaderArgs &) {}

// The list is built on the first call, so even a shader constructed during static initialization
// finds it ready.
CStaticStackArray<CShader *> &shaGetShaderList(void) {
  static CStaticStackArray<CShader *> apsh;
  return apsh;
}

CShader::CShader(void) {
  CStaticStackArray<CShader *> &apsh = shaGetShaderList();
  apsh.SetGrowStep(16);
  apsh.Push() = this;
}

CShader::~CShader() {
  CStaticStackArray<CShader *> &apsh = shaGetShaderList();
  for (INDEX i = 0; i < apsh.Count(); i++) {
    if (apsh[i] == this) {
      // For the last shader this is a copy onto itself, and the lower count alone drops it. Code
      // that walks the list while deleting shaders must expect another one in the current slot.
      apsh[i] = apsh[apsh.Count() - 1];
      apsh.ssa_ctUsed--;
      break;
    }
  }
}

namespace {
const char *const sha_astrShaderFileType[5] = {"CShader", "Shaders", "", "CShader", "Shader"};
}

void shaStartShaderService(void) {
  const char *const *astr = sha_astrShaderFileType;
  resRegisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]);
  stb_pfReloadShaders = &shaReloadShaders;
}

// Undoes the start in reverse order, with the same five strings that registered the type.
void shaStopShaderService(void) {
  stb_pfReloadShaders = nullptr;
  const char *const *astr = sha_astrShaderFileType;
  resUnregisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]);
}

SVC_SERVICE(Engine, sha_svcShader, "Shader", "Application", 11, 100, SST_AUTOMATIC, &shaStartShaderService,
            &shaStopShaderService)

MD_DECLARATIONS(Engine) {
  MD_CLASS(CShaderArgs, CObject, 1)
    MD_MEMBER(CShaderModifierList, sa_smlModifiers, 1, 0, "Shader modifiers")
  MD_END_CLASS()

  MD_CLASS(CShader, CResource, 1)
    MD_MEMBER(CShaderArgs *, sh_psaDefault, 1, 0)
    MD_MEMBER(CShaderArgs *, sh_psaScratch, 2, 0)
  MD_END_CLASS()

  MD_VARIABLE(INDEX, sha_iRenderingMode, MGF_COMPLETION)
  MD_VARIABLE(BOOL, sha_bWireOverlay, MGF_COMPLETION)
  MD_VARIABLE(INDEX, sha_ctMaxPrimitives, MGF_COMPLETION)
}
