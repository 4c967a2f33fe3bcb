/*
 * Drives a force-feedback mouse through a module loaded at run time. One shared record holds the
 * loader, the looked-up entry points and whether the mouse is open, and calls into the module take
 * their pointer from it and test it for null. Start-up fills the record and opens the device;
 * shutdown closes the device and empties the record. In between, the device's product name selects
 * a project file from a text list, and that file can then be loaded into the device.
 */
#include "engine/sound/force_feedback.h"

#include "core/errors/exception.h"
#include "core/files/native_case.h"
#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/modules/dynamic_module_loader.h"
#include "core/text/compare.h"

using QuorvelEngine::CException;

namespace {
// The module's entry points: plain C functions.
typedef BOOL ImmCreateDevice(void *pvModuleHandle, void *pvPlatformHandle);
typedef void ImmDeleteDevice(void);
typedef BOOL ImmGetProductName(CHAR *strBuffer, INDEX ctSize);
typedef BOOL ImmLoadFile(const CHAR *strNativePath);
typedef void ImmChangeGain(FLOAT fGain);

// In the order they are looked up.
enum ImmEntry {
  IMM_CREATEDEVICE,
  IMM_DELETEDEVICE,
  IMM_GETPRODUCTNAME,
  IMM_LOADFILE,
  IMM_UNLOADFILE,
  IMM_PLAYEFFECT,
  IMM_STOPEFFECT,
  IMM_CHANGEGAIN,
  IMM_ENTRIES,
};
// Indexed by ImmEntry: a name added or moved here needs the same change in the enum, or a pointer
// is called with another function's signature.
const CHAR *const ife_astrEntries[IMM_ENTRIES] = {
    "Imm_CreateDevice", "Imm_DeleteDevice", "Imm_GetProductName", "Imm_LoadFile",
    "immUnloadFile",    "Imm_PlayEffect",   "Imm_StopEffect",     "Imm_ChangeGain",
};

struct ForceFeedback {
  CDynamicLoader ff_dlModule;
  BOOL ff_bModuleLoaded = FALSE;
  void *ff_apvEntries[IMM_ENTRIES] = {};
  BOOL ff_bMouseInitialized = FALSE;
};
// Built on the first call, so the order in which static objects are constructed does not matter.
ForceFeedback &State(void) {
  static ForceFeedback _ff;
  return _ff;
}

// The cast is unchecked, so T must be the signature that belongs to eEntry. Null while no module
// is loaded.
template <class T> T *Entry(ImmEntry eEntry) { return reinterpret_cast<T *>(State().ff_apvEntries[eEntry]); }

// Clears the pointers before unloading, so none is left pointing into a module that is gone. Can
// be called again, or after a failed load, because the flag guards the unload.
void ForgetModule(void) {
  ForceFeedback &ff = State();
  for (void *&pv : ff.ff_apvEntries) pv = nullptr;
  if (ff.ff_bModuleLoaded) ff.ff_dlModule.Unload();
  ff.ff_bModuleLoaded = FALSE;
}

void LoadModule(void) {
  ForceFeedback &ff = State();
  if (ff.ff_bModuleLoaded) return;
  ff.ff_dlModule.Load(IFE_MODULE);
  // Set before the lookups, so that ForgetModule would still unload the module if one of them
  // threw.
  ff.ff_bModuleLoaded = TRUE;
  for (INDEX i = 0; i < IMM_ENTRIES; i++) ff.ff_apvEntries[i] = ff.ff_dlModule.GetSymbol(ife_astrEntries[i]);
}

CString ProductName(void) {
  ImmGetProductName *pfGetProductName = Entry<ImmGetProductName>(IMM_GETPRODUCTNAME);
  // One character larger than the size passed on: a name that fills all 260 still gets its
  // terminator at index 260.
  CHAR strName[IFE_PRODUCT_NAME_SIZE + 1] = {};
  if (pfGetProductName == nullptr || !pfGetProductName(strName, IFE_PRODUCT_NAME_SIZE)) return CString();
  strName[IFE_PRODUCT_NAME_SIZE] = 0;
  return CString(strName);
}

// One quoted string from the text at the position, which moves past it.
BOOL ReadQuoted(const CHAR *&pch, CString &strOut) {
  while (*pch == ' ' || *pch == '\t') pch++;
  if (*pch != '"') return FALSE;
  // The text starts behind the opening quote. There is no escape character: the next quote ends
  // the string, and a line end before it makes the read fail.
  const CHAR *pchStart = ++pch;
  while (*pch != 0 && *pch != '"' && *pch != '\n' && *pch != '\r') pch++;
  if (*pch != '"') return FALSE;
  strOut = strLeft(pchStart, INDEX(pch - pchStart));
  pch++;
  return TRUE;
}

// A line of the device list: a product name and a project file, both quoted;
// FALSE for anything else.
BOOL ParseLine(const CHAR *pchLine, CString &strProduct, CString &strProject) {
  // For the line "Mouse A" "Data/A.ifr" the first read stops behind the second quote, the blank is
  // checked, and the second read takes the path.
  if (!ReadQuoted(pchLine, strProduct)) return FALSE;
  if (*pchLine != ' ' && *pchLine != '\t') return FALSE;
  if (!ReadQuoted(pchLine, strProject)) return FALSE;
  while (*pchLine == ' ' || *pchLine == '\t' || *pchLine == '\r') pchLine++;
  // Other text behind the second string rejects the whole line.
  return *pchLine == 0;
}
}  // namespace

BOOL ifeIsMouseInitialized(void) { return State().ff_bMouseInitialized; }

BOOL ifeStartup(void *pvModuleHandle, void *pvPlatformHandle) {
  if (ImmChangeGain *pfChangeGain = Entry<ImmChangeGain>(IMM_CHANGEGAIN)) pfChangeGain(1.0f);
  try {
    LoadModule();
  } catch (const CException &ex) {
    ForgetModule();
    // Most systems have no such mouse and so no module for it: a module that
    // is not there is the usual case and not worth a line on every start.
    // One that is there and does not load is.
    if (!filNativePathExists(filVirtualToNativePath(IFE_MODULE))) return FALSE;
    conLog(strTranslate("ZODUIFeel.MissingImmWrapper=Error loading ImmWraper.dll: %1.\n  IFeel disabled\n"),
           ex.GetMessage());
    return FALSE;
  }
  ImmCreateDevice *pfCreateDevice = Entry<ImmCreateDevice>(IMM_CREATEDEVICE);
  // A module without this entry is treated like one that finds no mouse.
  if (pfCreateDevice != nullptr && pfCreateDevice(pvModuleHandle, pvPlatformHandle)) {
    conLog(strTranslate("ZODUIFeel.MouseInitialized=IFeel mouse '%1' initialized\n"), ProductName());
    State().ff_bMouseInitialized = TRUE;
    return TRUE;
  }
  conLog(strTranslate("ZODUIFeel.NoMouse=IFeel mouse not found.\n"));
  // Unloads the module again, so a later start begins afresh.
  ifeShutdown();
  return FALSE;
}

void ifeShutdown(void) {
  // The device is closed first, since the entry is gone once the module is forgotten.
  if (ImmDeleteDevice *pfDeleteDevice = Entry<ImmDeleteDevice>(IMM_DELETEDEVICE)) pfDeleteDevice();
  ForgetModule();
  State().ff_bMouseInitialized = FALSE;
}

CString ifeLoadProjectForDevice(void) {
  // The list is read a line at a time, and no further than its last line
  // that is looked at.
  CStream strm;
  try {
    strm.Open(IFE_DEVICE_LIST, "r");
    strm.DetectTextEncoding();
  } catch (const CException &ex) {
    conError("%1\n", ex.GetMessage());
    return CString();
  }
  const CString strDevice = ProductName();
  CString strFallback = IFE_DEFAULT_PROJECT;
  try {
    // Blank and malformed lines count towards the limit too.
    for (INDEX iLine = 0; iLine < IFE_MAX_LIST_LINES && !strm.IsAtEOF(); iLine++) {
      const CString strLine = strm.ReadLine();
      CString strProduct, strProject;
      if (!ParseLine(strLine.Text(), strProduct, strProject)) continue;
      if (strCompareNoCase(strProduct.Text(), "Default") == 0) {
        // Reading goes on, since a line for the device itself may follow; of several such lines
        // read, the last one counts.
        strFallback = strProject;
      } else if (strCompareNoCase(strProduct.Text(), strDevice.Text()) == 0) {
        return strProject;
      }
    }
  } catch (const CException &ex) {
    conError("%1\n", ex.GetMessage());
    // A read error also discards a fallback already found.
    return CString();
  }
  conLog("No project file specified for device %1.\nUsing default project file\n", strFmt(strDevice, "q"));
  return strFallback;
}

BOOL ifeLoadProject(const CString &strFileName) {
  ImmLoadFile *pfLoadFile = Entry<ImmLoadFile>(IMM_LOADFILE);
  if (pfLoadFile == nullptr) return FALSE;
  // The module knows nothing of virtual paths, so it gets the native one.
  if (pfLoadFile(filVirtualToNativePath(strFileName.Text()).Text())) {
    conLog(strTranslate("ZODUIFeel.ProjectLoaded=IFeel project file '%1' loaded\n"), strFileName);
    return TRUE;
  }
  conLog(strTranslate("ZODUIFeel.ErrorLoadingProject=Error loading IFeel project file '%1'\n"), strFileName);
  return FALSE;
}
