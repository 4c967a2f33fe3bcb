/*
 * Supplies two preference sections for the editing tools and the commands that drive the memory
 * tracker. Each section is registered with a function that makes its object and one that receives
 * it into a file-local pointer, which the getters read and guiForgetEditorPreferences clears. The
 * lighting section owns a list of configurations, each of which owns its lights, so deletion runs
 * from the preferences down through the configurations. The tracker commands are registered from a
 * table with their captions, shortcuts and functions.
 */
#include "gui/core/settings/editor_preferences.h"

#include "core/format/print.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/memory/memory_report.h"
#include "core/meta/types/declare.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/drawing/wait_cursor_scope.h"
#include "gui/dialogs/debugger/debug_command_handler.h"

namespace {
constexpr INDEX LIGHT_CONFIGS = 10;
// A zero-based index, so it picks the fifth configuration, the one named "Configuration 4".
constexpr INDEX COLOURED_CONFIG = 4;

// Returns a reference to the pointer itself, so the same function serves for reading, setting and
// clearing. It is null until the section hands over its object.
CMacroCompileLogDlgPreferences *&CompileLog(void) {
  static CMacroCompileLogDlgPreferences *p = nullptr;
  return p;
}

CLightConfigPreferences *&LightConfig(void) {
  static CLightConfigPreferences *p = nullptr;
  return p;
}

CBasePreferences *NewCompileLogPreferences(void) {
  return new (mdGetType<CMacroCompileLogDlgPreferences>()) CMacroCompileLogDlgPreferences;
}
CBasePreferences *NewLightConfigPreferences(void) {
  return new (mdGetType<CLightConfigPreferences>()) CLightConfigPreferences;
}

// The preference sections own the objects; these only point at them.
void TakeCompileLogPreferences(CBasePreferences *pbp) {
  CompileLog() = static_cast<CMacroCompileLogDlgPreferences *>(pbp);
}
void TakeLightConfigPreferences(CBasePreferences *pbp) { LightConfig() = static_cast<CLightConfigPreferences *>(pbp); }

// Deletes the objects and then empties the container, so no dangling pointer stays behind. The
// container is left usable, with the grow step the constructor gave it.
template <class T> void DeleteAll(CDynamicContainer<T> &ct) {
  for (INDEX i = 0; i < ct.Count(); i++) memDeleteObject(ct[i]);
  ct.Clear();
  ct.SetGrowStep(16);
}

// Sets only colour and orientation; the rest keeps the class's initial values, such as a fall-off
// of 256 and a distance of 3.5. The caller takes ownership by adding the light to a configuration.
CScenePointLight *PointLight(COLOR col, const Vector3f &vOrientation) {
  CScenePointLight *pspl = new (mdGetType<CScenePointLight>()) CScenePointLight;
  pspl->spl_colColor = col;
  pspl->spl_vOrientation = vOrientation;
  return pspl;
}

// One row of the command table: the command's name, its caption, its shortcut code and the
// function it runs.
struct TrackerCommand {
  const char *tc_strCommand;
  const char *tc_strCaption;
  ULONG tc_ulShortcut;
  GuiCommandExecute tc_pfExecute;
};
}  // namespace

CSceneLightingConfig::CSceneLightingConfig(void) {
  elc_csalAmbientLights.SetGrowStep(16);
  elc_csplPointLights.SetGrowStep(16);
  elc_csclCameraLights.SetGrowStep(16);
}

// The containers hold plain pointers, so the lights must be deleted here; this is also why the
// class forbids copying, which would delete them twice.
CSceneLightingConfig::~CSceneLightingConfig(void) {
  DeleteAll(elc_csalAmbientLights);
  DeleteAll(elc_csplPointLights);
  DeleteAll(elc_csclCameraLights);
}

CLightConfigPreferences::~CLightConfigPreferences(void) {
  for (INDEX i = 0; i < lcp_aslcLightConfigs.Count(); i++) {
    CSceneLightingConfig *pslc = lcp_aslcLightConfigs[i];
    // The configurations were built by placement new in memory from memAllocate, so they are
    // released in two steps: the destructor first, which deletes the lights, then the memory
    // itself.
    pslc->~CSceneLightingConfig();
    memFree(pslc);
  }
}

// Rebuilds the whole list, so it can be called again on a filled object: the old configurations
// are released first, and edits to them are lost.
void CLightConfigPreferences::SetDefaults(void) {
  for (INDEX i = 0; i < lcp_aslcLightConfigs.Count(); i++) {
    CSceneLightingConfig *pslc = lcp_aslcLightConfigs[i];
    pslc->~CSceneLightingConfig();
    memFree(pslc);
  }
  // The pointers just freed must leave the list before new ones are added, or the destructor would
  // release them a second time.
  lcp_aslcLightConfigs.Clear();
  for (INDEX iConfig = 0; iConfig < LIGHT_CONFIGS; iConfig++) {
    CSceneLightingConfig *pslc =
        new (memAllocate(sizeof(CSceneLightingConfig), mdGetType<CSceneLightingConfig>())) CSceneLightingConfig;
    // The index goes into the name, giving "Configuration 0" to "Configuration 9".
    pslc->slc_idConfigName = IDENT::FromText(strPrintF("Configuration %1", iConfig).Text());
    // Nine of the ten get one ambient, one point and one camera light, all with their classes'
    // initial values.
    if (iConfig != COLOURED_CONFIG) {
      pslc->elc_csalAmbientLights.Add(new (mdGetType<CSceneAmbientLight>()) CSceneAmbientLight);
      pslc->elc_csplPointLights.Add(new (mdGetType<CScenePointLight>()) CScenePointLight);
      pslc->elc_csclCameraLights.Add(new (mdGetType<CSceneCameraLight>()) CSceneCameraLight);
    } else {
      // This configuration has point lights only. Their first angle advances by 90, from 45
      // through 135 and 225 to 315, while the second stays at -45, so they surround the subject
      // evenly.
      pslc->elc_csplPointLights.Add(PointLight(0xFF0000FF, {45.0f, -45.0f, 0.0f}));
      pslc->elc_csplPointLights.Add(PointLight(0xFF00FF00, {135.0f, -45.0f, 0.0f}));
      pslc->elc_csplPointLights.Add(PointLight(0xFFFF0000, {225.0f, -45.0f, 0.0f}));
      pslc->elc_csplPointLights.Add(PointLight(0xFF606060, {315.0f, -45.0f, 0.0f}));
    }
    lcp_aslcLightConfigs.Add(pslc);
  }
}

void guiRegisterMacroCompileLogPreferences(void) {
  guiRegisterPreferenceSection(IDENT::FromText("Gui/MacroCompileLog"), "DovuvaDUZ", &NewCompileLogPreferences,
                               &TakeCompileLogPreferences, nullptr);
}

void guiRegisterLightConfigPreferences(void) {
  guiRegisterPreferenceSection(IDENT::FromText("Edit/Light config"), "DovuvaDUZ", &NewLightConfigPreferences,
                               &TakeLightConfigPreferences, nullptr);
}

CMacroCompileLogDlgPreferences *guiGetMacroCompileLogPreferences(void) { return CompileLog(); }
CLightConfigPreferences *guiGetLightConfigPreferences(void) { return LightConfig(); }

void guiForgetEditorPreferences(void) {
  CompileLog() = nullptr;
  LightConfig() = nullptr;
}

ULONG guiMemTrackingSetBeginAge(void *) {
  // Logged before the mark is set, so whatever the message itself allocates comes before the
  // traced range. The end command marks first and logs afterwards, which keeps its message out at
  // the other end.
  conInfo("Setting begin age as %1\n", mmtGetAllocationAge());
  mmtSetTraceBeginAge();
  return 1;
}

ULONG guiMemTrackingSetEndAge(void *) {
  mmtSetTraceEndAge();
  conInfo("End age set as %1\n", mmtGetAllocationAge());
  return 1;
}

ULONG guiMemTrackingDumpDataTypes(void *) {
  // Lives until the function returns, so the wait cursor covers the whole dump.
  const CWaitCursorScope wcs;
  mmtDumpDataType();
  return 1;
}

ULONG guiMemTrackingDumpStackTrace(void *) {
  const CWaitCursorScope wcs;
  mmtDumpStackTrace();
  return 1;
}

void guiRegisterMemoryTrackerCommands(void) {
  CCommandHandler *pch = guiGetGuiDebugHandler();
  if (pch == nullptr) return;
  // The two dump commands share the low part of their shortcut and differ only in bit 0x40000000,
  // so that bit must stay to keep them apart.
  static const TrackerCommand atc[] = {
      {"Command.MemTracking_SetBeginAge", "Set begin age for memory tracker", 0xA0000044, &guiMemTrackingSetBeginAge},
      {"Command.MemTracking_SetEndAge", "Set end age for memory tracker", 0xA0000045, &guiMemTrackingSetEndAge},
      {"Command.MemTracking_DumpDataTypes", "Dump allocated meta objects", 0xA0000046, &guiMemTrackingDumpDataTypes},
      {"Command.MemTracking_DumpStackTrace", "Dump stack trace to allocated objects", 0xE0000046,
       &guiMemTrackingDumpStackTrace},
  };
  for (const TrackerCommand &tc : atc) {
    // The command comes first, because the shortcut refers to it by name.
    guiRegisterCommand(pch, tc.tc_strCommand, tc.tc_strCaption, "", tc.tc_pfExecute, nullptr);
    guiRegisterShortcut(pch, tc.tc_strCommand, "", tc.tc_ulShortcut, CAE_KEYPRESS, nullptr);
  }
}

// The containers are marked SMF_OWNED in agreement with the destructors above, which delete what
// they hold.
MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CMacroCompileLogDlgPreferences, CBasePreferences, 1)
    MD_MEMBER(BOOL, dlgp_bAutoShowAfterCompiling, 1, 0, "Auto show after compiling")
  MD_END_CLASS()
  MD_CLASS(CSceneAmbientLight, CObject, 1)
    MD_MEMBER(COLOR, sal_colAmbient, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CScenePointLight, CObject, 1)
    MD_MEMBER(COLOR, spl_colColor, 1, 0)
    MD_MEMBER(FLOAT, spl_fHotSpot, 2, 0)
    MD_MEMBER(FLOAT, spl_fFallOff, 3, 0)
    MD_MEMBER(BOOL, spl_bFollowView, 4, 0)
    MD_MEMBER(Vector3f, spl_vOrientation, 5, 0)
    MD_MEMBER(FLOAT, spl_fDistance, 6, 0)
  MD_END_CLASS()
  MD_CLASS(CSceneCameraLight, CObject, 1)
    MD_MEMBER(COLOR, scl_colColor, 1, 0)
    MD_MEMBER(Vector3f, scl_vOrientOffset, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(CSceneLightingConfig, 1)
    MD_MEMBER(IDENT, slc_idConfigName, 1, 0)
    MD_MEMBER(BOOL, slc_bExlusiveConfig, 2, 0)
    MD_MEMBER(CDynamicContainer<CSceneAmbientLight>, elc_csalAmbientLights, 3, SMF_OWNED)
    MD_MEMBER(CDynamicContainer<CScenePointLight>, elc_csplPointLights, 4, SMF_OWNED)
    MD_MEMBER(CDynamicContainer<CSceneCameraLight>, elc_csclCameraLights, 5, SMF_OWNED)
  MD_END_CLASS()
  MD_CLASS(CLightConfigPreferences, CBasePreferences, 1)
    MD_MEMBER(INDEX, iDefaultConfig, 1, 0)
    MD_MEMBER(CDynamicContainer<CSceneLightingConfig>, lcp_aslcLightConfigs, 2, SMF_OWNED)
  MD_END_CLASS()
  MD_CLASS(CSkeletonEditorViewSettings, CBaseEditorViewSettings, 1)
  MD_END_CLASS()
  MD_CLASS(CCollisionEditorViewSettings, CBaseEditorViewSettings, 1)
  MD_END_CLASS()
  MD_CLASS(CDestructionEditorViewSettings, CBaseEditorViewSettings, 1)
  MD_END_CLASS()
  MD_CLASS(CTextEditorViewSettings, CBaseEditorViewSettings, 1)
  MD_END_CLASS()
}
