#include "engine/core/engine_startup.h"

#include "core/errors/exception.h"
#include "core/files/file_settings.h"
#include "core/format/translate.h"
#include "core/handles/handles.h"
#include "core/log/console.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/type_registry.h"
#include "core/modules/module_loader.h"
#include "core/modules/service.h"
#include "core/resources/resource_file.h"
#include "engine/core/engine_metadata.h"
#include "engine/core/system_report.h"
#include "engine/render/material_attributes.h"
#include "engine/script/script_module_file.h"
#include "engine/sound/force_feedback.h"
#include "engine/sound/mp3_file_type.h"
#include "engine/sound/sfx_library.h"
#include "engine/sound/wave_file_type.h"
#include "platform/gfx/gfx_api.h"
#include "platform/input/input_startup.h"
#include "platform/textures/tga_file_type.h"

namespace {
using QuorvelEngine::CException;

CoreMainFunction *eng_pfApplicationMain = nullptr;
// Holds a reference to the engine's own beacon from start-up until the
// engine goes down. A plain pointer: a process that ends on a fatal error
// keeps it, rather than releasing it while the heap is torn down.
CModuleBeacon *eng_pmbEngineBeacon = nullptr;

constexpr const CHAR *ENG_DEFAULT_FORCE_FEEDBACK_PROJECT = "Data/Default.ifr";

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
  scrRegisterScriptModuleFile();
  texRegisterTGALoader();
  engRegisterTextFileType();
  sndRegisterWaveLoader();
  sndRegisterMP3Loader();
}

void StartBuiltInBackEnds(void) {
  try {
    gfxStartAPI(GFX_API_NULL);
    sfxStartup(0);
  } catch (const CException &ex) {
    conFatalError("%1\n", ex.GetMessage());
  }
}
}  // namespace

void engStartForceFeedback(void) {
  // No platform instance or window handle to give on this system.
  if (!ifeStartup(nullptr, nullptr)) return;
  CString strProject = ifeLoadProjectForDevice();
  if (strProject.Length() == 0) strProject = ENG_DEFAULT_FORCE_FEEDBACK_PROJECT;
  if (!ifeLoadProject(strProject) && strProject != ENG_DEFAULT_FORCE_FEEDBACK_PROJECT) {
    ifeLoadProject(CString(ENG_DEFAULT_FORCE_FEEDBACK_PROJECT));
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
  ifeShutdown();
  CSmartObject::Release(eng_pmbEngineBeacon);
  eng_pmbEngineBeacon = nullptr;
}

void engStartup(void) {
  CreateEngineModuleFile();
  RegisterEngineFileTypes();
  mdRegisterCoreMetadata();
  mdRegisterEngineMetadata();

  // The walker treats the ambient mask caches' objects as edit objects; the
  // type exists once the renderer is part of the engine.
  CDataType *pdtAmbientMaskCache = mdFindDataTypeByName("CAmbientMaskCache");
  if (pdtAmbientMaskCache != nullptr) pdtAmbientMaskCache->dt_ulFlags |= DTF_EDITOBJECTS;

  svcSetGroupRunLevel(ApplicationGroup(), ENG_APPLICATION_TOP_LEVEL);
  mtrInitDefaultMaterialAttributes();
  inpStartup();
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
