#include "engine/core/engine_startup.h"

#include "core/errors/exception.h"
#include "core/files/file_settings.h"
#include "core/format/translate.h"
#include "core/handles/handles.h"
#include "core/log/console.h"
#include "core/meta/data_type.h"
#include "core/meta/type_registry.h"
#include "core/modules/module_loader.h"
#include "core/modules/service.h"
#include "core/resources/resource_file.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/engine_metadata.h"
#include "engine/core/system_report.h"
#include "engine/script/script_vm.h"

void (*eng_pfRegisterScriptModuleFile)(void) = nullptr;
void (*eng_pfRegisterTGALoader)(void) = nullptr;
void (*eng_pfRegisterWaveLoader)(void) = nullptr;
void (*eng_pfRegisterMP3Loader)(void) = nullptr;
void (*eng_pfInitDefaultMaterialAttributes)(void) = nullptr;
void (*eng_pfCreateDefaultInputDevices)(void) = nullptr;
void (*eng_pfStartGraphicsAPI)(SLONG slAPI) = nullptr;
void (*eng_pfStartSound)(SLONG slBackEnd) = nullptr;
BOOL (*eng_pfStartForceFeedback)(void *&pvInstance, ULONG &ulOut) = nullptr;
CString (*eng_pfGetForceFeedbackProjectForDevice)(void) = nullptr;
BOOL (*eng_pfLoadForceFeedbackProject)(const CString &strProject) = nullptr;
void (*eng_pfShutdownForceFeedback)(void) = nullptr;

namespace {
using QuorvelEngine::CException;

CoreMainFunction *eng_pfApplicationMain = nullptr;
// Holds a reference to the engine's own beacon from start-up until the
// engine goes down. A plain pointer: a process that ends on a fatal error
// keeps it, rather than releasing it while the heap is torn down.
CModuleBeacon *eng_pmbEngineBeacon = nullptr;

constexpr const CHAR *ENG_DEFAULT_FORCE_FEEDBACK_PROJECT = "Data/Default.ifr";

void CallHook(void (*pfHook)(void)) {
  if (pfHook != nullptr) pfHook();
}

IDENT ApplicationGroup(void) { return IDENT::FromText("Group.Application"); }

// The engine is a module like any other, but its file exists
// only in the stock, so that asking for the beacon of "Bin/Engine.module"
// finds the running engine instead of loading a file.
void CreateEngineModuleFile(void) {
  CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile();
  prf->SetFileName(ENG_MODULE_FILE_NAME);
  eng_pmbEngineBeacon = modCreateModuleBeacon();
  CSmartObject::AddRef(eng_pmbEngineBeacon);
  prf->AddNamedResource(MOD_BEACON_ID, MOD_BEACON_NAME, modCreateModuleBeacon());
}

void RegisterEngineFileTypes(void) {
  CallHook(eng_pfRegisterScriptModuleFile);
  CallHook(eng_pfRegisterTGALoader);
  engRegisterTextFileType();
  CallHook(eng_pfRegisterWaveLoader);
  CallHook(eng_pfRegisterMP3Loader);
}

void StartBuiltInBackEnds(void) {
  try {
    if (eng_pfStartGraphicsAPI != nullptr) eng_pfStartGraphicsAPI(0);
    if (eng_pfStartSound != nullptr) eng_pfStartSound(0);
  } catch (const CException &ex) {
    conFatalError("%1\n", ex.GetMessage());
  }
}
}  // namespace

void engStartForceFeedback(void) {
  if (eng_pfStartForceFeedback == nullptr) return;
  void *pvInstance = nullptr;
  ULONG ulOut = 0;
  if (!eng_pfStartForceFeedback(pvInstance, ulOut)) return;
  CString strProject;
  if (eng_pfGetForceFeedbackProjectForDevice != nullptr) strProject = eng_pfGetForceFeedbackProjectForDevice();
  if (strProject.Length() == 0) strProject = ENG_DEFAULT_FORCE_FEEDBACK_PROJECT;
  if (eng_pfLoadForceFeedbackProject == nullptr) return;
  if (!eng_pfLoadForceFeedbackProject(strProject) && strProject != ENG_DEFAULT_FORCE_FEEDBACK_PROJECT) {
    eng_pfLoadForceFeedbackProject(CString(ENG_DEFAULT_FORCE_FEEDBACK_PROJECT));
  }
}

SLONG engRunApplication(CoreMainFunction *pfApplicationMain, const CHAR *strCommandLine, SLONG slShowFlag,
                        const CHAR *strOptions) {
  eng_pfApplicationMain = pfApplicationMain;
  return corStartCore(&engApplicationMain, strCommandLine, slShowFlag, strOptions);
}

void engApplicationMain(void) {
  engStartup();
  if (eng_pfApplicationMain != nullptr) eng_pfApplicationMain();
  svcSetGroupRunLevel(ApplicationGroup(), ENG_APPLICATION_SHUTDOWN_LEVEL);
  hdlDumpHandleCount();
  CallHook(eng_pfShutdownForceFeedback);
  CSmartObject::Release(eng_pmbEngineBeacon);
  eng_pmbEngineBeacon = nullptr;
}

void engStartup(void) {
  CreateEngineModuleFile();
  RegisterEngineFileTypes();
  mdRegisterCoreMetadata();
  mdRegisterEngineMetadata();
  vmInstallCoreHooks();

  // The walker treats the ambient mask caches' objects as edit objects; the
  // type exists once the renderer is part of the engine.
  CDataType *pdtAmbientMaskCache = mdFindDataTypeByName("CAmbientMaskCache");
  if (pdtAmbientMaskCache != nullptr) pdtAmbientMaskCache->dt_ulFlags |= DTF_EDITOBJECTS;

  svcSetGroupRunLevel(ApplicationGroup(), ENG_APPLICATION_TOP_LEVEL);
  CallHook(eng_pfInitDefaultMaterialAttributes);
  CallHook(eng_pfCreateDefaultInputDevices);
  StartBuiltInBackEnds();

  conLog(strTranslate("ZODUEngine.Startup=--- Quorvel Engine Startup ---\n"));
  conLog("\n");
  conLog(strTranslate("ZODUEngine.ExamineOS=Examining underlying OS...\n"));
  engExamineOS();
  conLog(strTranslate("ZODUEngine.CPUDetect=Detecting CPU...\n"));
  engDetectCPU();
  conLog("\n");
  engMeasureMemory();
  engMeasureDisk();

  md_bAllowRawLoading = 2;
  engClearExtraFacts();

  engStartForceFeedback();
  conLog("\n");
}
