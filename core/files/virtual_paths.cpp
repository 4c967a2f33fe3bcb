/*
 * Translates between virtual paths, which are relative to a root folder, and native ones, and
 * derives that root from where the executable lies. A native path outside the root is written as
 * "$" followed by the whole path, so it can be turned back without the root. The start-up function
 * fills the four shared strings that the other functions read, so it has to run before paths are
 * translated.
 */
#include "core/files/virtual_paths.h"

#include "core/files/file_ops.h"
#include "core/files/file_settings.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/paths/paths.h"

namespace {
// Written once at start-up (see the header).
struct FileSystemPaths {
  CString fsp_strRoot;
  CString fsp_strBinaryHard;
  CString fsp_strBinarySoft;
  CString fsp_strBinaryName;
};
// Built on the first call, so the strings also exist for code that runs while other globals are
// still being initialised.
FileSystemPaths &Paths(void) {
  static FileSystemPaths _fsp;
  return _fsp;
}
CString &RootDirectory(void) { return Paths().fsp_strRoot; }
CString &BinaryHardPath(void) { return Paths().fsp_strBinaryHard; }
CString &BinarySoftPath(void) { return Paths().fsp_strBinarySoft; }
CString &BinaryName(void) { return Paths().fsp_strBinaryName; }

BOOL IsModuleInBin(const CHAR *strVirtual) {
  return strHasSuffix(strVirtual, ".module") && strCompareNoCase(strGetPath(strVirtual), "Bin/") == 0;
}
}  // namespace

CString filGetRootDirectory(void) { return RootDirectory(); }
void filSetRootDirectory(const CHAR *strRoot) { RootDirectory() = strRoot; }
CString filGetBinaryHardPath(void) { return BinaryHardPath(); }
CString filGetBinarySoftPath(void) { return BinarySoftPath(); }
CString filGetBinaryName(void) { return BinaryName(); }

CString filVirtualToNativePath(const CHAR *strVirtual) {
  // Null is settled first, because the test for "$" below reads through the pointer.
  if (strVirtual == nullptr) return RootDirectory() + CString(strVirtual);
  if (IsModuleInBin(strVirtual)) {
    CString strName = strGetFileNameExt(strVirtual);
    strRemoveSuffix(strName, ".module");
    // The second pass resolves either form of the soft path: "Bin/" gets the root in front, while
    // a "$" form only loses its "$".
    return filVirtualToNativePath(BinarySoftPath() + strName + FIL_MODULE_LIBRARY_EXT);
  }
  // Virtual and native separators agree here; nothing to replace. Every
  // open asks, so the path is built in one piece.
  if (strVirtual[0] == '$') return CString(strVirtual + 1);
  return RootDirectory() + strVirtual;
}

CString filNativeToVirtualPath(const CHAR *strNative) {
  CString strPath = strNative;
  // With the root "/opt/app/", "/opt/app/Data/a.txt" becomes "Data/a.txt" and "/tmp/a.txt" becomes
  // "$/tmp/a.txt".
  if (!strRemovePrefix(strPath, RootDirectory())) strPrepend(strPath, "$");
  return strPath;
}

// Climbs on the native path, so it can go above the root. A folder must end in a separator to
// yield its parent: "/opt/app/Bin/" gives "/opt/app/". A path without one is taken as a file and
// yields its own folder.
CString filGetParentDirectory(const CHAR *strVirtual) {
  const CString strNative = filVirtualToNativePath(strVirtual);
  // The native root is the one drive root.
  if (strNative == "/") return CString("$/");
  const INDEX ctLen = strNative.Length();
  if (ctLen > 0 && strNative.CharAt(ctLen - 1) == FIL_NATIVE_SEPARATOR) {
    const CString strTrimmed = strLeft(strNative, ctLen - 1);
    const INDEX iSeparator = strFindCharReverse(strTrimmed, FIL_NATIVE_SEPARATOR);
    if (iSeparator < 0) return CString(strVirtual);
    return filNativeToVirtualPath(strLeft(strTrimmed, iSeparator + 1));
  }
  return strGetPath(strVirtual);
}

void filInitPathsForExecutable(const CHAR *strExecutable) {
  // With no root yet, these are "$" forms.
  RootDirectory().Clear();
  const CString strExeVirtual = filNativeToVirtualPath(strExecutable);
  const CString strExeFolder = filGetParentDirectory(strExeVirtual);
  BinaryHardPath() = filVirtualToNativePath(strExeFolder);
  BinaryName() = strGetFileNameExt(strExeVirtual);

  // A "Bin" folder within three levels decides the root: the folder above it.
  CString strRoot = strExeFolder;
  BOOL bBinDecided = FALSE;
  CString strFolder = strExeFolder;
  // Looks at the executable's own folder and the two above it. For "/opt/app/Bin/x64/game" the
  // second pass finds "Bin", and the root becomes "$/opt/app/". At the drive root the parent is
  // the same folder again, so climbing further does no harm.
  for (INDEX iLevel = 0; iLevel < 3; iLevel++) {
    if (strCompareNoCase(strGetLastDirName(strFolder), "Bin") == 0) {
      strRoot = filGetParentDirectory(strFolder);
      bBinDecided = TRUE;
      break;
    }
    strFolder = filGetParentDirectory(strFolder);
  }

  // Only the stored root is replaced here; strRoot keeps the folder found, which the soft path
  // below is cut against.
  if (filIsCoreOptionSet("norootdir")) {
    RootDirectory() = FIL_FORBIDDEN_ROOT;
  } else {
    RootDirectory() = filVirtualToNativePath(strRoot);
  }

  CString strSoft = strExeFolder;
  // Both still have their "$" forms, so the prefix matches: "$/opt/app/Bin/x64/" becomes
  // "Bin/x64/". Without a "Bin" folder the soft path stays a full "$" path.
  if (bBinDecided) strRemovePrefix(strSoft, strRoot);
  BinarySoftPath() = strSoft;

  conLog(strTranslate("ZODUFileSystem.BinaryName=Binary name: %1\n"), BinaryName());
  conLog(strTranslate("ZODUFileSystem.BinarySoftPath=Binary soft path: %1\n"), BinarySoftPath());
  conLog(strTranslate("ZODUFileSystem.BinaryHardPath=Binary hard path: %1\n"), BinaryHardPath());
  conLog(strTranslate("ZODUFileSystem.ApplicationDirectory=Application directory: %1\n"), RootDirectory());
}

void filInitPaths(void) { filInitPathsForExecutable(filGetModuleFileName()); }
