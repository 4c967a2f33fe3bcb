#pragma once
// The editing tools' preference sections ("Gui/MacroCompileLog": the macro
// compile log dialog's option; "Edit/Light config": the lighting
// configurations that light previews), the memory-tracker commands, and the
// editors' view-settings classes. Data only; the tools use them.

#include "core/color/color.h"
#include "core/containers/dynamic_container.h"
#include "core/containers/element_type.h"
#include "core/ident/ident.h"
#include "core/math/vector.h"
#include "core/meta/types/type_variable.h"
#include "gui/core/settings/preferences.h"
#include "gui/dialogs/devenv/base_editor_view_settings.h"

class CMacroCompileLogDlgPreferences : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
  BOOL dlgp_bAutoShowAfterCompiling = FALSE;
};

class CSceneAmbientLight : public CObject {
public:
  MD_DECLARE_TYPE()
  COLOR sal_colAmbient = 0xFF202020;
};

class CScenePointLight : public CObject {
public:
  MD_DECLARE_TYPE()
  COLOR spl_colColor = 0xFF606060;
  FLOAT spl_fHotSpot = 0.0f;
  FLOAT spl_fFallOff = 256.0f;
  BOOL spl_bFollowView = FALSE;
  Vector3f spl_vOrientation = {0.0f, -45.0f, 0.0f};
  FLOAT spl_fDistance = 3.5f;
};

class CSceneCameraLight : public CObject {
public:
  MD_DECLARE_TYPE()
  COLOR scl_colColor = 0xFF606060;
  Vector3f scl_vOrientOffset = {10.0f, 0.0f, 0.0f};
};

template <> struct ContainerElementType<CSceneAmbientLight> {
  static CDataType *Get(void) { return md_pdtTypeOf<CSceneAmbientLight>; }
};
template <> struct ContainerElementType<CScenePointLight> {
  static CDataType *Get(void) { return md_pdtTypeOf<CScenePointLight>; }
};
template <> struct ContainerElementType<CSceneCameraLight> {
  static CDataType *Get(void) { return md_pdtTypeOf<CSceneCameraLight>; }
};

class CSceneLightingConfig {
public:
  IDENT slc_idConfigName;
  BOOL slc_bExlusiveConfig = FALSE;
  CDynamicContainer<CSceneAmbientLight> elc_csalAmbientLights;  // owned
  CDynamicContainer<CScenePointLight> elc_csplPointLights;      // owned
  CDynamicContainer<CSceneCameraLight> elc_csclCameraLights;    // owned

  CSceneLightingConfig(void);
  ~CSceneLightingConfig(void);
  CSceneLightingConfig(const CSceneLightingConfig &) = delete;
  CSceneLightingConfig &operator=(const CSceneLightingConfig &) = delete;
};

class CLightConfigPreferences : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
  INDEX iDefaultConfig = 6;
  CDynamicContainer<CSceneLightingConfig> lcp_aslcLightConfigs;  // owned

  ~CLightConfigPreferences(void) override;
  // Ten configurations; the default number stays.
  void SetDefaults(void) override;
};

// The editors' view settings: nothing beyond the base.
class CSkeletonEditorViewSettings : public CBaseEditorViewSettings {
public:
  MD_DECLARE_TYPE()
};
class CCollisionEditorViewSettings : public CBaseEditorViewSettings {
public:
  MD_DECLARE_TYPE()
};
class CDestructionEditorViewSettings : public CBaseEditorViewSettings {
public:
  MD_DECLARE_TYPE()
};
class CTextEditorViewSettings : public CBaseEditorViewSettings {
public:
  MD_DECLARE_TYPE()
};

// Each registers at GUI start-up.
void guiRegisterMacroCompileLogPreferences(void);
void guiRegisterLightConfigPreferences(void);
// Into "CommandHandler.Debug"; nothing while there is no debugger handler.
void guiRegisterMemoryTrackerCommands(void);
// The current objects, or null; GUI shut-down forgets them (their sections
// own them).
CMacroCompileLogDlgPreferences *guiGetMacroCompileLogPreferences(void);
CLightConfigPreferences *guiGetLightConfigPreferences(void);
void guiForgetEditorPreferences(void);
// The four memory-tracker commands (the tracker is not part of the system:
// each says so); each answers 1.
ULONG guiMemTrackingSetBeginAge(void *pvContext);
ULONG guiMemTrackingSetEndAge(void *pvContext);
ULONG guiMemTrackingDumpDataTypes(void *pvContext);
ULONG guiMemTrackingDumpStackTrace(void *pvContext);
