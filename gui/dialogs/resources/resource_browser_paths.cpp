/*
 * Gives the browser's path texts their meaning and carries out the work on what they name.
 * guiGetResourcePathKind sorts a path into top level, custom tree or disk, and the other functions
 * branch on that answer. A trailing "/" marks a directory and a trailing "|" the contents of a
 * resource file. Custom trees are looked up from the path on each call, first the tree and then
 * the directory in it, and either lookup may give null. Operations that search or copy folders
 * call themselves for what lies below.
 */
#include "gui/dialogs/resources/resource_browser_paths.h"

#include <cstring>

#include "core/errors/exception.h"
#include "core/files/file_listing.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/files/symbolic_links.h"
#include "core/files/virtual_paths.h"
#include "core/log/console.h"
#include "core/meta/types/create_by_type.h"
#include "core/paths/paths.h"
#include "core/resources/resource.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "core/text/compare.h"
#include "core/text/search.h"
#include "core/text/wildcard.h"
#include "gui/dialogs/resources/custom_trees.h"
#include "gui/dialogs/resources/resource_browser_preferences.h"

namespace {
BOOL IsTop(const char *strPath) { return strCompareNoCase(strPath, "@") == 0; }

// The tree's file exists and may not be written: warned.
BOOL RefusedAsReadOnly(const CCustomTree &ct) {
  // A tree whose file does not exist yet is not refused; only an existing read-only file stops a
  // change.
  if (!filFileExists(ct.ct_strFileName) || !filIsFileReadOnly(ct.ct_strFileName)) return FALSE;
  conWarning("Custom tree \"%1\" is read-only.\n", ct.ct_strName);
  return TRUE;
}

// The full browser path of a directory of the tree.
CString DirectoryPath(const CCustomTree &ct, const CCustomTreeDirectory *pctd) {
  return ct.GetPath() + guiGetCustomDirectoryPath(pctd);
}

// The parent path is of the same tree, found as the item's own directory is.
CCustomTreeDirectory *FindParentDirectory(CCustomTree &ct, const char *strPath) {
  // FALSE has no effect here, as the top-level choice concerns disk paths alone. For "<T>/A/" this
  // looks up "<T>/".
  return ct.FindDirectory(guiGetResourcePathParent(strPath, FALSE));
}

// The kernel's pseudo file systems: endless or huge trees of entries that
// are no resources, walked on the GUI thread otherwise.
const char *const PSEUDO_FILE_SYSTEMS[] = {"/proc", "/sys", "/dev"};

BOOL IsInPseudoFileSystem(const CString &strFolder) {
  // The names in the table are native paths, so the folder has to be turned into one before it is
  // compared.
  const CString strNative = filVirtualToNativePath(strFolder);
  for (const char *strRoot : PSEUDO_FILE_SYSTEMS) {
    if (!strHasPrefix(strNative, strRoot)) continue;
    // The prefix must end at a whole folder name: "/dev" and "/dev/x" match, while "/devices" has
    // an "i" after the prefix and does not.
    const CHAR chNext = strNative.Length() > INDEX(strlen(strRoot)) ? strNative.CharAt(INDEX(strlen(strRoot))) : 0;
    if (chNext == 0 || chNext == '/') return TRUE;
  }
  return FALSE;
}

// A folder listed from the disk that is a symbolic link is never entered:
// a link to a folder above would never end. Nor is a pseudo file system.
BOOL MayEnterFolder(const CString &strFolder) {
  return !filIsSymbolicLink(strFolder) && !IsInPseudoFileSystem(strFolder);
}
}  // namespace

// Neither a custom tree's own root nor the empty path counts as a root here.
BOOL guiIsResourceRootPath(const char *strPath) { return IsTop(strPath) || strCompareNoCase(strPath, "$/") == 0; }

// Takes exactly one character between "$" and ":/", so "$C:/" matches and "$/" does not.
BOOL guiIsDriveRootPath(const char *strPath) { return strMatchWildcards(strPath, "$?:/"); }

// Only the form of the text is looked at, not whether the place exists. Whatever is neither "@"
// nor starts with "<" is a disk path, and that includes the empty path, plain files and paths with
// a bar.
ResourcePathKind guiGetResourcePathKind(const char *strPath) {
  if (IsTop(strPath)) return RPK_TOP;
  if (strPath != nullptr && strPath[0] == '<') return RPK_CUSTOM_TREE;
  return RPK_DISK;
}

// Tells whether the path is a location the browser can enter, not whether something is there: a
// plain file gives FALSE even when it exists. Callers rely on this to tell directories from files.
BOOL guiResourcePathExists(const char *strPath) {
  const CString str = strPath != nullptr ? strPath : "";
  if (IsTop(str) || str.IsEmpty()) return TRUE;
  // The contents of a file are accepted without a look at the file; a failure shows when
  // guiListResourcePath opens it.
  if (strHasSuffix(str.Text(), "|")) return TRUE;
  if (!strHasSuffix(str.Text(), "/")) return FALSE;
  if (guiGetResourcePathKind(str) != RPK_CUSTOM_TREE) return filFileExists(str);
  CCustomTree *pct = guiFindCustomTree(str);
  return pct != nullptr && pct->FindDirectory(str) != nullptr;
}

CString guiGetResourcePathRoot(const char *strPath) {
  switch (guiGetResourcePathKind(strPath)) {
    case RPK_TOP:
      return "@";
    case RPK_CUSTOM_TREE: {
      const CCustomTree *pct = guiFindCustomTree(strPath);
      // A path into a tree that cannot be found falls back to the top level.
      return pct != nullptr ? pct->GetPath() : CString("@");
    }
    case RPK_DISK:
      // One file-system root holds every disk path, the forbidden root's
      // included; there are neither drive letters nor server roots.
      return "$/";
  }
  return "@";
}

CString guiGetResourcePathParent(const char *strPath, BOOL bTop) {
  CString str = strPath != nullptr ? strPath : "";
  switch (guiGetResourcePathKind(str)) {
    case RPK_TOP:
      return "@";
    case RPK_DISK: {
      // Without its bar the path is the file's own, so the parent asked for below is that of the
      // file.
      strRemoveSuffix(str, "|");
      BOOL bRootFolder = str.IsEmpty();
      // The disk's root folder can be written as the empty path or as "$" and its native path. The
      // second form is recognised by taking off the "$" and seeing whether the rest maps to an
      // empty virtual path.
      if (!bRootFolder && str.CharAt(0) == '$') bRootFolder = filNativeToVirtualPath(strMid(str, 1, str.Length())).IsEmpty();
      if (bTop && bRootFolder) return "@";
      return filGetParentDirectory(str);
    }
    case RPK_CUSTOM_TREE: {
      strRemoveSuffix(str, "/");
      strRemoveSuffix(str, "|");
      // "<T>/" has become "<T>" by now, and above a tree's root there is only the top level.
      if (strHasSuffix(str.Text(), ">")) return "@";
      const INDEX iSlash = strFindCharReverse(str, '/');
      if (iSlash < 0) return "@";
      // The slash is kept, since a directory without it would not pass guiResourcePathExists.
      // "<T>/A/B/" was cut to "<T>/A/B", its last slash is at 5, and the first 6 characters give
      // "<T>/A/".
      return strLeft(str, iSlash + 1);
    }
  }
  return "@";
}

CString guiGetResourcePathName(const char *strPath) {
  CString str = strPath != nullptr ? strPath : "";
  // Tested before the trailing slash is removed, because the pattern needs it; "$C:/" gives "C:/".
  if (guiIsDriveRootPath(str)) return strMid(str, 1, str.Length());
  strRemoveSuffix(str, "/");
  strRemoveSuffix(str, "|");
  if (IsTop(str)) return "@";
  // The empty path is the disk's entry at the top level and needs a name to be shown by.
  if (str.IsEmpty()) return "Disk";
  if (strHasSuffix(str.Text(), ">")) {
    const CCustomTree *pct = guiFindCustomTree(str);
    return pct != nullptr ? pct->ct_strName : CString();
  }
  // The bar is looked for before the slash, so the name of a resource is kept whole even with
  // slashes in it: "A.res|B/C" gives "B/C".
  const INDEX iBar = strFindCharReverse(str, '|');
  if (iBar >= 0) return strMid(str, iBar + 1, str.Length());
  const INDEX iSlash = strFindCharReverse(str, '/');
  // Without a slash the index is -1, and the copy starts at 0 and takes the whole text.
  return strMid(str, iSlash + 1, str.Length());
}

// The text shown to the user, in the path label and in the stored history and favourites. On disk
// a leading "$" is dropped, so "$/home/" reads "/home/". A tree path that cannot be resolved is
// shown as it stands.
CString guiGetResourcePathDisplayPath(const char *strPath) {
  const CString str = strPath != nullptr ? strPath : "";
  switch (guiGetResourcePathKind(str)) {
    case RPK_TOP:
      return "Root";
    case RPK_DISK:
      return str.CharAt(0) == '$' ? strMid(str, 1, str.Length()) : str;
    case RPK_CUSTOM_TREE: {
      CCustomTree *pct = guiFindCustomTree(str);
      CCustomTreeDirectory *pctd = pct != nullptr ? pct->FindDirectory(str) : nullptr;
      if (pctd == nullptr) return str;
      return pct->ct_strName + "/" + guiGetCustomDirectoryPath(pctd);
    }
  }
  return str;
}

IDENT guiGetResourcePathIcon(const char *strPath, BOOL bChecked) {
  CString strIcon;
  switch (guiGetResourcePathKind(strPath)) {
    case RPK_TOP:
      strIcon = "DrivesIcon";
      break;
    case RPK_DISK:
      strIcon = "DirectoryIcon";
      break;
    case RPK_CUSTOM_TREE: {
      const CCustomTree *pct = guiFindCustomTree(strPath);
      const BOOL bReadOnly = pct != nullptr && filIsFileReadOnly(pct->ct_strFileName);
      strIcon = bReadOnly ? "VirtualTreeReadOnlyIcon" : "VirtualTreeIcon";
      break;
    }
  }
  // The checked variants are named by this suffix, as in "DirectoryIconChecked", so each icon name
  // above needs a counterpart with it.
  if (bChecked) strIcon += "Checked";
  return IDENT::FromText(strIcon);
}

// Lists one level only. The mask is applied to disk folders alone; the top level, custom trees and
// the contents of a file are listed whole.
BOOL guiListResourcePath(const char *strPath, const CString &strFileMask, CStaticStackArray<CString> &astrList) {
  const CString str = strPath != nullptr ? strPath : "";
  if (IsTop(str)) {
    // The empty path stands for the disk and comes before the trees.
    astrList.Push() = "";
    CDynamicContainer<CCustomTree> &cct = guiGetCustomTrees();
    for (INDEX i = 0; i < cct.Count(); i++) astrList.Push() = cct[i]->GetPath();
    return TRUE;
  }
  if (guiGetResourcePathKind(str) == RPK_CUSTOM_TREE) {
    CCustomTree *pct = guiFindCustomTree(str);
    if (pct == nullptr) {
      conWarning("Custom tree %1 not found.\n", str);
      return FALSE;
    }
    const CCustomTreeDirectory *pctd = pct->FindDirectory(str);
    if (pctd == nullptr) {
      conWarning("Custom directory %1 not found.\n", str);
      return FALSE;
    }
    for (INDEX i = 0; i < pctd->ctd_cctdCustomTreeDirectories.Count(); i++) {
      // Subdirectories get the trailing slash that marks them as locations. Files are listed by
      // their real path instead, so an entry of a tree need not start with the tree's path.
      astrList.Push() = str + pctd->ctd_cctdCustomTreeDirectories[i]->ctd_strName + "/";
    }
    for (INDEX i = 0; i < pctd->ctd_cctfCustomTreeFiles.Count(); i++) {
      astrList.Push() = pctd->ctd_cctfCustomTreeFiles[i]->ctf_strFilePath;
    }
    return TRUE;
  }
  if (!strHasSuffix(str.Text(), "|")) {
    // Assigns the whole list, where the other branches add to what it already holds.
    astrList = filFindFiles(str, strFileMask);
    return TRUE;
  }
  const CString strFile = strLeft(str, str.Length() - 1);
  CDynamicContainer<CResource> crs;
  // A file that cannot be opened or read as resources makes the listing fail instead of passing
  // the exception on. Nothing has been added to the list at that point.
  try {
    CResourceFile *prf = resObtainResourceFile(strFile);
    if (prf == nullptr) return FALSE;
    prf->ListResources(crs);
  } catch (const QuorvelEngine::CException &) {
    return FALSE;
  }
  for (INDEX i = 0; i < crs.Count(); i++) {
    const CString strName = crs[i]->GetName();
    // Resources without a name are left out. The others become "file|name", the form that GoToFile
    // and guiGetResourcePathName take apart.
    if (!strName.IsEmpty()) astrList.Push() = crs[i]->GetFileName() + "|" + strName;
  }
  return TRUE;
}

// Searches the location and everything below it and adds to ampFound, so the nested calls gather
// into one result.
BOOL guiFindResourceFiles(const char *strPath, const CString &strFileMask, CStaticStackArray<CMetaPointer> &ampFound) {
  const CString str = strPath != nullptr ? strPath : "";
  const auto Found = [&ampFound](const CString &strFound) {
    // Each result is a string object made through the type system. It is handed over in ampFound
    // and not freed here.
    CMetaPointer mp = mdCreateObject(strGetStringDataType());
    *static_cast<CString *>(mp.mp_pvObject) = strFound;
    ampFound.Push() = mp;
  };
  switch (guiGetResourcePathKind(str)) {
    case RPK_TOP: {
      // The search from the top starts at the empty path, not at "$/", so it does not begin at the
      // root of the whole file system.
      guiFindResourceFiles("", strFileMask, ampFound);
      CDynamicContainer<CCustomTree> &cct = guiGetCustomTrees();
      for (INDEX i = 0; i < cct.Count(); i++) guiFindResourceFiles(cct[i]->GetPath(), strFileMask, ampFound);
      return TRUE;
    }
    case RPK_DISK: {
      // All entries are listed, whatever the mask, because the mask would leave out the folders
      // that have to be searched. It is applied to file names further down.
      const CStaticStackArray<CString> astrEntries = filFindFiles(str, "*");
      for (INDEX i = 0; i < astrEntries.Count(); i++) {
        const CString &strEntry = astrEntries[i];
        if (filDirectoryExists(strEntry)) {
          // The test covers the folders met on the way, not the one the search was started with.
          if (MayEnterFolder(strEntry)) guiFindResourceFiles(strEntry, strFileMask, ampFound);
        } else if (strMatchWildcards(strGetFileNameExt(strEntry), strFileMask)) {
          Found(strEntry);
        }
      }
      return TRUE;
    }
    case RPK_CUSTOM_TREE: {
      CCustomTree *pct = guiFindCustomTree(str);
      const CCustomTreeDirectory *pctd = pct != nullptr ? pct->FindDirectory(str) : nullptr;
      if (pctd == nullptr) return FALSE;
      for (INDEX i = 0; i < pctd->ctd_cctfCustomTreeFiles.Count(); i++) {
        const CCustomTreeFile &ctf = *pctd->ctd_cctfCustomTreeFiles[i];
        // The mask is compared with the name the tree holds, but the result is the real path. A
        // file entered in two searched directories is found twice.
        if (strMatchWildcards(ctf.ctf_strFileName, strFileMask)) Found(ctf.ctf_strFilePath);
      }
      for (INDEX i = 0; i < pctd->ctd_cctdCustomTreeDirectories.Count(); i++) {
        guiFindResourceFiles(DirectoryPath(*pct, pctd->ctd_cctdCustomTreeDirectories[i]), strFileMask, ampFound);
      }
      return TRUE;
    }
  }
  return TRUE;
}

// Makes a tree at the top level, a folder on disk or a directory in a tree, depending on the
// parent. strNewPath is written only on success.
BOOL guiCreateResourceDirectory(const char *strParentPath, const char *strName, CString &strNewPath) {
  const CString strParent = strParentPath != nullptr ? strParentPath : "";
  if (!guiResourcePathExists(strParent)) return FALSE;
  switch (guiGetResourcePathKind(strParent)) {
    case RPK_TOP: {
      // Find makes and fills the tree of that name and it is never saved: a
      // tree of the user's under it would lose every change.
      if (strName != nullptr && strCompareNoCase(strName, GUI_SEARCH_RESULTS_TREE_NAME) == 0) {
        conWarning("%1 is the name of the search results.\n", strName);
        return FALSE;
      }
      const CCustomTree *pct = guiCreateCustomTree(strName);
      if (pct == nullptr) return FALSE;
      strNewPath = pct->GetPath();
      return TRUE;
    }
    case RPK_DISK: {
      // The name is checked before it is joined to the parent, so a refused name never reaches the
      // disk.
      if (!guiCheckCustomName(strName)) return FALSE;
      CString strFolder = strParent + strName;
      if (!strHasSuffix(strFolder.Text(), "/")) strFolder += "/";
      // A file of that name, or a folder that cannot be made, leaves no
      // folder to show.
      if (!filCreateDirectoryPath(strFolder) || !filDirectoryExists(strFolder)) {
        conWarning("Can't create directory %1.\n", strFolder);
        return FALSE;
      }
      strNewPath = strFolder;
      return TRUE;
    }
    case RPK_CUSTOM_TREE: {
      CCustomTree *pct = guiFindCustomTree(strParent);
      // Asked before the tree is touched, so a tree that could not be saved stays unchanged.
      if (pct == nullptr || RefusedAsReadOnly(*pct)) return FALSE;
      CCustomTreeDirectory *pctd = pct->FindDirectory(strParent);
      if (pctd == nullptr) return FALSE;
      const CCustomTreeDirectory *pctdNew = pctd->AddDirectory(strName);
      if (pctdNew == nullptr) return FALSE;
      strNewPath = DirectoryPath(*pct, pctdNew);
      return TRUE;
    }
  }
  return FALSE;
}

BOOL guiAddFileToCustomDirectory(const char *strDirectoryPath, const char *strFilePath) {
  // Existence alone is not enough: disk folders pass that test too, so the kind has to be asked as
  // well.
  if (!guiResourcePathExists(strDirectoryPath) || guiGetResourcePathKind(strDirectoryPath) != RPK_CUSTOM_TREE) {
    return FALSE;
  }
  CCustomTree *pct = guiFindCustomTree(strDirectoryPath);
  CCustomTreeDirectory *pctd = pct != nullptr ? pct->FindDirectory(strDirectoryPath) : nullptr;
  if (pctd == nullptr) return FALSE;
  return pctd->AddFile(strFilePath);
}

BOOL guiRenameCustomDirectory(const char *strPath, const char *strNewName, CString &strNewPath) {
  switch (guiGetResourcePathKind(strPath)) {
    case RPK_TOP:
      return FALSE;
    case RPK_DISK:
      conWarning("Can't rename directory on disk.\n");
      return FALSE;
    case RPK_CUSTOM_TREE:
      break;
  }
  CCustomTree *pct = guiFindCustomTree(strPath);
  if (pct == nullptr || RefusedAsReadOnly(*pct)) return FALSE;
  CCustomTreeDirectory *pctd = pct->FindDirectory(strPath);
  // The root directory is a member of the tree object, so its address identifies it. A null result
  // differs from that address and is caught just after.
  if (pctd == &pct->ct_ctdRootDirectory) {
    conWarning("Can't rename directory %1 because it is in root.\n", guiGetResourcePathName(strPath));
    return FALSE;
  }
  if (pctd == nullptr) return FALSE;
  // The parent is looked up from the old path, which has to happen while the directory still has
  // its old name.
  if (!pctd->Rename(strNewName, FindParentDirectory(*pct, strPath))) return FALSE;
  // Built from the renamed directory, since strPath still holds the old name.
  strNewPath = DirectoryPath(*pct, pctd);
  return TRUE;
}

// Copies a tree directory, a single file or a whole disk folder into a directory of a custom tree.
// Only entries are made in the tree; the files on disk stay where they are.
BOOL guiCopyToCustomTree(const char *strSourcePath, const char *strTargetPath) {
  const CString strSource = strSourcePath != nullptr ? strSourcePath : "";
  if (guiGetResourcePathKind(strTargetPath) != RPK_CUSTOM_TREE) return FALSE;
  CCustomTree *pctTarget = guiFindCustomTree(strTargetPath);
  if (pctTarget == nullptr || RefusedAsReadOnly(*pctTarget)) return FALSE;
  CCustomTreeDirectory *pctdTarget = pctTarget->FindDirectory(strTargetPath);
  if (pctdTarget == nullptr) return FALSE;
  const ResourcePathKind rpk = guiGetResourcePathKind(strSource);
  const BOOL bExists = guiResourcePathExists(strSource);
  if (rpk == RPK_CUSTOM_TREE && bExists) {
    CCustomTree *pct = guiFindCustomTree(strSource);
    const CCustomTreeDirectory *pctd = pct != nullptr ? pct->FindDirectory(strSource) : nullptr;
    if (pctd == nullptr) return FALSE;
    if (pctd == &pct->ct_ctdRootDirectory) {
      conWarning("Can not copy/move root directory of custom tree.\n");
      return FALSE;
    }
    // The clone belongs to this function until the target accepts it, so a refusal has to delete
    // it here.
    CCustomTreeDirectory *pctdCopy = pctd->Clone();
    if (pctdTarget->AddDirectoryObject(pctdCopy)) return TRUE;
    guiDeleteCustomTreeDirectory(pctdCopy);
    return FALSE;
  }
  if (rpk != RPK_DISK) return FALSE;
  // A disk path that is no location is taken as a file and becomes one entry.
  if (!bExists) return pctdTarget->AddFile(strSource);
  if (strHasSuffix(strSource.Text(), "|")) return FALSE;
  if (IsInPseudoFileSystem(strSource)) {
    conWarning("Can't copy %1: it is no folder of files.\n", strSource);
    return FALSE;
  }
  // The folder gets a directory of its own name first, and its entries are then copied into that:
  // "Data/Maps/" copied to "<T>/" fills "<T>/Maps/".
  const CCustomTreeDirectory *pctdNew = pctdTarget->AddDirectory(guiGetResourcePathName(strSource));
  if (pctdNew == nullptr) return FALSE;
  const CString strNewPath = DirectoryPath(*pctTarget, pctdNew);
  const CStaticStackArray<CString> astrEntries = filFindFiles(strSource, "*");
  BOOL bCopied = FALSE;
  for (INDEX i = 0; i < astrEntries.Count(); i++) {
    // Links and pseudo file systems are skipped among the entries; for the folder that was passed
    // in, only the pseudo file system test above applies.
    if (strHasSuffix(astrEntries[i].Text(), "/") && !MayEnterFolder(astrEntries[i])) continue;
    // One copied entry is enough for success, so a partly copied folder counts. If nothing could
    // be copied the answer is FALSE, though the new directory stays in the tree.
    if (guiCopyToCustomTree(astrEntries[i], strNewPath)) bCopied = TRUE;
  }
  return bCopied;
}

// The parent is the location in which the item is shown, and its kind decides what deleting means:
// a whole tree at the top level, an entry inside a tree, and nothing on disk.
BOOL guiDeleteFromCustomTree(const char *strParentPath, const char *strItemPath) {
  const CString strItem = strItemPath != nullptr ? strItemPath : "";
  switch (guiGetResourcePathKind(strParentPath)) {
    case RPK_TOP: {
      // The empty path is the disk's own entry in the top-level listing.
      if (strItem.IsEmpty()) {
        conWarning("You can't delete disk directory!\n");
        return FALSE;
      }
      CCustomTree *pct = guiFindCustomTree(strItem);
      if (pct == nullptr) return FALSE;
      // The search results own no file: one of their name is not theirs.
      if (!guiIsSearchResultsTree(*pct) && filFileExists(pct->ct_strFileName)) {
        if (RefusedAsReadOnly(*pct)) return FALSE;
        try {
          // The file goes before the tree in memory. If it cannot be deleted, the tree remains
          // listed and usable.
          filDeleteFile(pct->ct_strFileName);
        } catch (const QuorvelEngine::CException &ex) {
          conError("%1\n", ex.GetMessage());
          return FALSE;
        }
      }
      // Removes the favourite for the tree's root. Favourites deeper in the tree are dropped when
      // FillFavoritesMenu finds that they no longer exist.
      guiRemoveFavoriteResourcePath(strItem);
      CDynamicContainer<CCustomTree> &cct = guiGetCustomTrees();
      // Taken out of the list before it is deleted, so the list never holds a pointer to a freed
      // tree.
      cct.RemoveSlot(cct.Find(pct));
      guiDeleteCustomTree(pct);
      return TRUE;
    }
    case RPK_DISK:
      return FALSE;
    case RPK_CUSTOM_TREE:
      break;
  }
  CCustomTree *pct = guiFindCustomTree(strParentPath);
  if (pct == nullptr || RefusedAsReadOnly(*pct)) return FALSE;
  CCustomTreeDirectory *pctd = pct->FindDirectory(strParentPath);
  if (pctd == nullptr) return FALSE;
  // A location is a subdirectory and is removed by its name; anything else is a file entry. The
  // answer is TRUE whether or not something was removed.
  if (guiResourcePathExists(strItem)) {
    pctd->RemoveDirectory(guiGetResourcePathName(strItem));
  } else {
    // A file row's path is the entry's real path: entries of one shown name
    // from other folders stay.
    pctd->RemoveFileByPath(strItem);
  }
  return TRUE;
}
