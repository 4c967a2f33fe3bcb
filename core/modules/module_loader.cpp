#include "core/modules/module_loader.h"

#include "core/errors/exception.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/resources/stock.h"
#include "core/time/timer.h"

namespace {
using QuorvelEngine::CException;

// The module file's beacon. Module files load on the main thread only, so
// the stock loads the file here rather than through a load task.
Ptr<CModuleBeacon> ObtainBeacon(const CHAR *strFileName) {
  Ptr<CResource> pres = resObtainResourceNow(mdGetType<CModuleBeacon>(), strFileName, MOD_BEACON_NAME);
  return Ptr<CModuleBeacon>(static_cast<CModuleBeacon *>(pres.Get()));
}
}  // namespace

CModuleBeacon *modCreateModuleBeacon(void) { return new (mdGetType<CModuleBeacon>()) CModuleBeacon(); }

CModuleLoader::CModuleLoader(void) { ml_aeModules.SetGrowStep(16); }

CModuleLoader::~CModuleLoader(void) { Clear(); }

BOOL CModuleLoader::LoadModule(const CHAR *strFileName, BOOL bFatal) {
  const Time tmStart = timGetCurrentTime();
  try {
    Ptr<CModuleBeacon> pmb = ObtainBeacon(strFileName);
    Entry &e = ml_aeModules.Push();
    e.ml_strFileName = strFileName;
    e.ml_pBeacon = pmb;
  } catch (const CException &ex) {
    if (bFatal) conFatalError("%1\n", ex.GetMessage());
    conError("%1\n", ex.GetMessage());
    return FALSE;
  }
  const FLOAT fSeconds = FLOAT(timTimeToSeconds(timSubTime(timGetCurrentTime(), tmStart)));
  conLog("Module '%1' loaded in '%2' seconds.\n", strFileName, strFmt(fSeconds, ".2f"));
  return TRUE;
}

void CModuleLoader::UnloadAll(void) {
  for (INDEX i = ml_aeModules.Count() - 1; i >= 0; i--) {
    Entry &e = ml_aeModules[i];
    e.ml_pBeacon.Reset();
    e.ml_strFileName.Clear();
    ml_aeModules.RemoveAt(i);
  }
}

void CModuleLoader::Clear(void) {
  UnloadAll();
  ml_aeModules.Clear();
}

// The loader's list is runtime state that no file stores.
MD_DECLARATIONS(Core) {
  MD_STRUCT(CModuleLoader, 1)
  MD_END_CLASS()
}
