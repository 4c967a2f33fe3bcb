#include "gui/dialogs/resources/custom_trees.h"

#include "core/errors/exception.h"
#include "core/files/file_listing.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/paths/paths.h"
#include "core/text/compare.h"
#include "core/text/search.h"
#include "gui/dialogs/resources/resource_browser_paths.h"

namespace {
constexpr INDEX CT_GROW_STEP = 16;

struct CustomTreeList {
  CDynamicContainer<CCustomTree> ctl_cct;
  BOOL ctl_bRead = FALSE;  // the stored trees were read
};

// A function static, so the list exists whenever it is first asked for.
CustomTreeList &TreeList(void) {
  static CustomTreeList ctl;
  return ctl;
}

// Names and paths of trees, directories and files are matched through this, so "Props" and "props"
// are the same entry.
BOOL SameText(const char *strA, const char *strB) { return strCompareNoCase(strA, strB) == 0; }

// One valid file name, not empty, "." or "..": what a tree or a directory
// may be called.
BOOL IsCustomName(const CString &strName) {
  return !strName.IsEmpty() && strName != "." && strName != ".." && strIsValidFileName(strName);
}

// Why a stored tree cannot be taken; empty when it can.
CString ProblemOf(CCustomTree &ct) {
  if (!IsCustomName(ct.ct_strName)) return strPrintF("'%1' is not a valid name.", ct.ct_strName);
  // Unlike other directories, the root may have no name; one it does have must still be valid.
  if (!ct.ct_ctdRootDirectory.ctd_strName.IsEmpty() && !strIsValidFileName(ct.ct_ctdRootDirectory.ctd_strName)) {
    return strPrintF("'%1' is not a valid name.", ct.ct_ctdRootDirectory.ctd_strName);
  }
  struct Level {
    const CCustomTreeDirectory *l_pctd;
    INDEX l_iDepth;
  };
  // Walks with its own stack instead of recursion, since the depth of a stored tree is unknown
  // until checked here. Trees that pass have a bounded depth, which GetPathOf and Clone profit
  // from, as they do recurse.
  CStaticStackArray<Level> al;
  al.SetGrowStep(CT_GROW_STEP);
  al.Push() = {&ct.ct_ctdRootDirectory, 0};
  while (al.Count() > 0) {
    const Level l = al[al.Count() - 1];
    al.RemoveAt(al.Count() - 1);
    // The root is depth 0. With a limit of 2, "a/b" would pass, while "a/b/c" would be refused at
    // "c".
    if (l.l_iDepth > GUI_CUSTOM_TREE_MAX_DEPTH) {
      return strPrintF("Directories nest deeper than %1 levels.", GUI_CUSTOM_TREE_MAX_DEPTH);
    }
    const CDynamicContainer<CCustomTreeDirectory> &cctd = l.l_pctd->ctd_cctdCustomTreeDirectories;
    for (INDEX i = 0; i < cctd.Count(); i++) {
      const CString &strName = cctd[i]->ctd_strName;
      if (!IsCustomName(strName)) {
        return strPrintF("'%1' is not a valid name.", strName);
      }
      al.Push() = {cctd[i], l.l_iDepth + 1};
    }
  }
  return CString();
}

// Takes a stored tree into the list, or warns naming its file.
void ReadTree(const CString &strFile) {
  CMetaPointer mp;
  try {
    mp = mdLoadObjectFromFile(strFile);
  } catch (const QuorvelEngine::CException &ex) {
    conWarning("%1\n", strPrintF("Custom tree %1 can't be read: %2", strFile, ex.GetMessage()));
    return;
  }
  if (mp.mp_pvObject == nullptr || mp.mp_pdtType != mdGetType<CCustomTree>()) {
    // An object of another type was still loaded and is ours, so it is deleted through its own
    // type.
    if (mp.IsValid()) mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
    conWarning("%1\n", strPrintF("Custom tree %1 can't be read: it holds no custom tree.", strFile));
    return;
  }
  CCustomTree *pct = static_cast<CCustomTree *>(mp.mp_pvObject);
  const CString strProblem = ProblemOf(*pct);
  if (!strProblem.IsEmpty()) {
    // The problem text was built as a string of its own and stays usable after the tree is gone.
    guiDeleteCustomTree(pct);
    conWarning("%1\n", strPrintF("Custom tree %1 can't be read: %2", strFile, strProblem));
    return;
  }
  // Deleting the tree deletes this file: a stored name must not point
  // anywhere else.
  pct->ct_strFileName = strFile;
  TreeList().ctl_cct.Add(pct);
}

// The search results' file: their tree is never written, so a file there
// is someone else's.
BOOL IsSearchResultsFile(const char *strFile) {
  // Puts the name into the form CCustomTree::GetPath gives, so this test and
  // guiIsSearchResultsTree agree on the same file.
  return SameText(strPrintF("<%1>/", strFile), GUI_SEARCH_RESULTS_TREE_PATH);
}

void ReadStoredTrees(void) {
  const CStaticStackArray<CString> astrFiles = filFindFiles(GUI_CUSTOM_TREES_FOLDER, "*.ctr");
  for (INDEX i = 0; i < astrFiles.Count(); i++) {
    // An entry ending in a slash is passed over even if it matches the pattern, such as
    // "old.ctr/".
    if (strHasSuffix(astrFiles[i], "/")) continue;
    // Taken as a tree it would become the search results: never saved, so
    // every change to it lost, and filled by the next search.
    if (IsSearchResultsFile(astrFiles[i])) {
      conWarning("%1\n", strPrintF("Custom tree %1 can't be read: its name is kept for search results.", astrFiles[i]));
      continue;
    }
    ReadTree(astrFiles[i]);
  }
}

void StopCustomTrees(void) { guiReleaseCustomTrees(); }
}  // namespace

// No start callback is needed, because the list fills on first use; only the release at the stop
// is.
SVC_SERVICE(DovuvaDuz, gui_svcCustomTrees, "CustomTrees", "DovuvaDUZ", 0, 100, SST_AUTOMATIC, nullptr,
            &StopCustomTrees)

CCustomTreeDirectory::CCustomTreeDirectory(void) {
  ctd_cctdCustomTreeDirectories.SetGrowStep(CT_GROW_STEP);
  ctd_cctfCustomTreeFiles.SetGrowStep(CT_GROW_STEP);
}

CCustomTreeDirectory::~CCustomTreeDirectory(void) {
  // A stored tree may nest deep: its levels are taken apart one by one, each
  // emptied before it goes.
  CStaticStackArray<CCustomTreeDirectory *> apctd;
  apctd.SetGrowStep(CT_GROW_STEP);
  for (INDEX i = 0; i < ctd_cctdCustomTreeDirectories.Count(); i++) apctd.Push() = ctd_cctdCustomTreeDirectories[i];
  // Clear drops the pointers without deleting the objects; from here on apctd alone keeps track of
  // them.
  ctd_cctdCustomTreeDirectories.Clear();
  while (apctd.Count() > 0) {
    CCustomTreeDirectory *pctd = apctd[apctd.Count() - 1];
    apctd.RemoveAt(apctd.Count() - 1);
    CDynamicContainer<CCustomTreeDirectory> &cctd = pctd->ctd_cctdCustomTreeDirectories;
    for (INDEX i = 0; i < cctd.Count(); i++) apctd.Push() = cctd[i];
    // The children are on the stack by now. Were they still listed here, the destructor run by the
    // next line would delete them, and this loop would do so a second time.
    cctd.Clear();
    mdDeleteObjectOf(pctd);
  }
  for (INDEX i = 0; i < ctd_cctfCustomTreeFiles.Count(); i++) mdDeleteObjectOf(ctd_cctfCustomTreeFiles[i]);
  ctd_cctfCustomTreeFiles.Clear();
}

// Looks at direct children only and answers the first match, or null.
CCustomTreeDirectory *CCustomTreeDirectory::FindSubdirectory(const char *strName) const {
  for (INDEX i = 0; i < ctd_cctdCustomTreeDirectories.Count(); i++) {
    if (SameText(ctd_cctdCustomTreeDirectories[i]->ctd_strName, strName)) return ctd_cctdCustomTreeDirectories[i];
  }
  return nullptr;
}

BOOL CCustomTreeDirectory::GetPathOf(const CCustomTreeDirectory *pctdTarget, CString &strPath) const {
  const CString strKept = strPath;
  if (!ctd_strName.IsEmpty()) strPath += ctd_strName + "/";
  if (this == pctdTarget) return TRUE;
  for (INDEX i = 0; i < ctd_cctdCustomTreeDirectories.Count(); i++) {
    if (ctd_cctdCustomTreeDirectories[i]->GetPathOf(pctdTarget, strPath)) return TRUE;
  }
  strPath = strKept;
  return FALSE;
}

// The new directory belongs to this one; the caller may fill it but must not delete it.
CCustomTreeDirectory *CCustomTreeDirectory::AddDirectory(const char *strName) {
  if (!guiCheckCustomName(strName)) return nullptr;
  if (FindSubdirectory(strName) != nullptr) {
    conWarning("Directory with name %1 already exist.\n", strName);
    return nullptr;
  }
  CCustomTreeDirectory *pctd = guiNewCustomTreeDirectory();
  pctd->ctd_strName = strName;
  ctd_cctdCustomTreeDirectories.Add(pctd);
  return pctd;
}

// Takes the object over on TRUE. On FALSE nothing was stored and the object stays the caller's to
// delete.
BOOL CCustomTreeDirectory::AddDirectoryObject(CCustomTreeDirectory *pctd) {
  if (FindSubdirectory(pctd->ctd_strName) != nullptr) {
    conWarning("Directory %1 already exist.\n", pctd->ctd_strName);
    return FALSE;
  }
  ctd_cctdCustomTreeDirectories.Add(pctd);
  return TRUE;
}

// Duplicates are judged by path, not by name, so files called the same in two folders can both be
// entered.
BOOL CCustomTreeDirectory::AddFile(const char *strFilePath) {
  for (INDEX i = 0; i < ctd_cctfCustomTreeFiles.Count(); i++) {
    if (!SameText(ctd_cctfCustomTreeFiles[i]->ctf_strFilePath, strFilePath)) continue;
    conWarning("File with physical path %1 already exists.\n", strFilePath);
    return FALSE;
  }
  CCustomTreeFile *pctf = mdCreateObjectOf<CCustomTreeFile>();
  pctf->ctf_strFilePath = strFilePath;
  pctf->ctf_strFileName = guiGetResourcePathName(strFilePath);
  ctd_cctfCustomTreeFiles.Add(pctf);
  return TRUE;
}

// Since names may repeat, this removes just the first entry of that name; RemoveFileByPath picks
// an entry by its path.
BOOL CCustomTreeDirectory::RemoveFile(const char *strName) {
  for (INDEX i = 0; i < ctd_cctfCustomTreeFiles.Count(); i++) {
    CCustomTreeFile *pctf = ctd_cctfCustomTreeFiles[i];
    if (!SameText(pctf->ctf_strFileName, strName)) continue;
    // Only the pointer leaves the list here, so the entry has to be deleted separately.
    ctd_cctfCustomTreeFiles.RemoveAt(i);
    mdDeleteObjectOf(pctf);
    return TRUE;
  }
  return FALSE;
}

BOOL CCustomTreeDirectory::RemoveFileByPath(const char *strFilePath) {
  for (INDEX i = 0; i < ctd_cctfCustomTreeFiles.Count(); i++) {
    CCustomTreeFile *pctf = ctd_cctfCustomTreeFiles[i];
    if (!SameText(pctf->ctf_strFilePath, strFilePath)) continue;
    ctd_cctfCustomTreeFiles.RemoveAt(i);
    mdDeleteObjectOf(pctf);
    return TRUE;
  }
  return FALSE;
}

// The directory goes with everything below it; pointers into that branch are invalid afterwards.
BOOL CCustomTreeDirectory::RemoveDirectory(const char *strName) {
  for (INDEX i = 0; i < ctd_cctdCustomTreeDirectories.Count(); i++) {
    CCustomTreeDirectory *pctd = ctd_cctdCustomTreeDirectories[i];
    if (!SameText(pctd->ctd_strName, strName)) continue;
    ctd_cctdCustomTreeDirectories.RemoveAt(i);
    guiDeleteCustomTreeDirectory(pctd);
    return TRUE;
  }
  return FALSE;
}

// Without a parent, as for a root, no siblings are checked. The directory itself is left out of
// the comparison, so changing only the case, "props" to "Props", works.
BOOL CCustomTreeDirectory::Rename(const char *strNewName, const CCustomTreeDirectory *pctdParent) {
  if (!guiCheckCustomName(strNewName)) return FALSE;
  // Two siblings of one name would hide the later one from every lookup.
  if (pctdParent != nullptr) {
    const CDynamicContainer<CCustomTreeDirectory> &cctd = pctdParent->ctd_cctdCustomTreeDirectories;
    for (INDEX i = 0; i < cctd.Count(); i++) {
      if (cctd[i] == this || !SameText(cctd[i]->ctd_strName, strNewName)) continue;
      conWarning("Directory with name %1 already exist.\n", strNewName);
      return FALSE;
    }
  }
  ctd_strName = strNewName;
  return TRUE;
}

// Copies the whole branch, files and subdirectories, into new objects. The copy belongs to no tree
// yet: the caller owns it until it is added somewhere, for example by AddDirectoryObject.
CCustomTreeDirectory *CCustomTreeDirectory::Clone(void) const {
  CCustomTreeDirectory *pctd = guiNewCustomTreeDirectory();
  pctd->ctd_strName = ctd_strName;
  for (INDEX i = 0; i < ctd_cctfCustomTreeFiles.Count(); i++) {
    CCustomTreeFile *pctf = mdCreateObjectOf<CCustomTreeFile>();
    pctf->ctf_strFileName = ctd_cctfCustomTreeFiles[i]->ctf_strFileName;
    pctf->ctf_strFilePath = ctd_cctfCustomTreeFiles[i]->ctf_strFilePath;
    pctd->ctd_cctfCustomTreeFiles.Add(pctf);
  }
  for (INDEX i = 0; i < ctd_cctdCustomTreeDirectories.Count(); i++) {
    pctd->ctd_cctdCustomTreeDirectories.Add(ctd_cctdCustomTreeDirectories[i]->Clone());
  }
  return pctd;
}

CString CCustomTree::GetPath(void) const { return "<" + ct_strFileName + ">/"; }

// For "<f.ctr>/Props/Crates/" it enters "Props", then "Crates". A part counts only with its
// closing slash, so "<f.ctr>/Props/Crates" answers "Props". A path without '>' answers the root,
// and a missing directory gives null. The tree named in the brackets is not compared with this
// one.
CCustomTreeDirectory *CCustomTree::FindDirectory(const char *strPath) {
  CCustomTreeDirectory *pctd = &ct_ctdRootDirectory;
  const INDEX iClose = strFindCharExact(strPath, '>');
  if (iClose < 0) return pctd;
  CString strRest = strPath + iClose + 1;
  if (strRest == "/") return pctd;
  if (strRest.CharAt(0) == '/') strDeleteHead(strRest, 1);
  for (;;) {
    const INDEX iSlash = strFindCharExact(strRest, '/');
    if (iSlash < 0) break;
    const CString strSegment = strLeft(strRest, iSlash);
    strDeleteHead(strRest, iSlash + 1);
    if (pctd != nullptr) pctd = pctd->FindSubdirectory(strSegment);
  }
  return pctd;
}

BOOL guiCheckCustomName(const char *strName) {
  // A null name is treated as an empty one and so refused with the warning.
  const CString str = strName != nullptr ? strName : "";
  if (IsCustomName(str)) return TRUE;
  conWarning("'%1' is not a valid name.\n", str);
  return FALSE;
}

CDynamicContainer<CCustomTree> &guiGetCustomTrees(void) {
  CustomTreeList &ctl = TreeList();
  if (!ctl.ctl_bRead) {
    // Set before reading, so a call that came back here meanwhile would not start a second read.
    ctl.ctl_bRead = TRUE;
    ctl.ctl_cct.SetGrowStep(CT_GROW_STEP);
    ReadStoredTrees();
  }
  return ctl.ctl_cct;
}

// Frees every tree and forgets that the folder was read, so the next guiGetCustomTrees loads the
// files afresh. Pointers to trees or directories taken before are invalid after this.
void guiReleaseCustomTrees(void) {
  CustomTreeList &ctl = TreeList();
  for (INDEX i = ctl.ctl_cct.Count() - 1; i >= 0; i--) guiDeleteCustomTree(ctl.ctl_cct[i]);
  ctl.ctl_cct.Clear();
  ctl.ctl_bRead = FALSE;
}

CCustomTree *guiCreateCustomTree(const char *strName) {
  // Fetching the list first makes sure the stored trees are loaded and take part in the checks
  // below.
  CDynamicContainer<CCustomTree> &cct = guiGetCustomTrees();
  if (!guiCheckCustomName(strName)) return nullptr;
  for (INDEX i = 0; i < cct.Count(); i++) {
    if (!SameText(cct[i]->ct_strName, strName)) continue;
    conWarning("Directory %1 already exists.\n", strName);
    return nullptr;
  }
  const CString strFile = strPrintF("%1%2.ctr", GUI_CUSTOM_TREES_FOLDER, strName);
  // A tree's file is its own: saving writes it and deleting the tree deletes
  // it. A tree read from disk keeps the file it came from, whatever its
  // name, and a file skipped as unreadable is still someone's work, so a
  // new tree never takes a file that a tree holds or that is there. The
  // search results are never written and own no file.
  if (!IsSearchResultsFile(strFile)) {
    BOOL bTaken = filFileExists(strFile);
    // The list is searched as well as the disk, because a tree created but not yet saved has no
    // file there.
    for (INDEX i = 0; i < cct.Count() && !bTaken; i++) bTaken = SameText(cct[i]->ct_strFileName, strFile);
    if (bTaken) {
      conWarning("Custom tree file %1 already exists.\n", strFile);
      return nullptr;
    }
  }
  CCustomTree *pct = mdCreateObjectOf<CCustomTree>();
  pct->ct_strName = strName;
  pct->ct_strFileName = strFile;
  // The list owns the tree from here; its file appears only with guiSaveCustomTrees.
  cct.Add(pct);
  return pct;
}

BOOL guiIsSearchResultsTree(const CCustomTree &ct) { return SameText(ct.GetPath(), GUI_SEARCH_RESULTS_TREE_PATH); }

// Matches the file name between the brackets, not the tree's own name, and ignores what follows.
// In "<a.ctr>/x" the '>' is at 6, so the 5 characters from index 1 give "a.ctr".
CCustomTree *guiFindCustomTree(const char *strPath) {
  if (strPath == nullptr || strPath[0] != '<') return nullptr;
  const INDEX iClose = strFindCharExact(strPath, '>');
  if (iClose < 0) return nullptr;
  const CString strFile = strMid(strPath, 1, iClose - 1);
  CDynamicContainer<CCustomTree> &cct = guiGetCustomTrees();
  for (INDEX i = 0; i < cct.Count(); i++) {
    if (SameText(cct[i]->ct_strFileName, strFile)) return cct[i];
  }
  return nullptr;
}

// Searches tree by tree for the very object, not for its name. A null or unlisted directory ends
// in the warning and an empty text.
CString guiGetCustomDirectoryPath(const CCustomTreeDirectory *pctd) {
  CDynamicContainer<CCustomTree> &cct = guiGetCustomTrees();
  for (INDEX i = 0; i < cct.Count(); i++) {
    CString strPath;
    if (cct[i]->ct_ctdRootDirectory.GetPathOf(pctd, strPath)) return strPath;
  }
  conWarning("Can't find custom tree directory (%1) in all custom trees.\n", pctd != nullptr ? pctd->ctd_strName : "");
  return CString();
}

void guiSaveCustomTrees(void) {
  CDynamicContainer<CCustomTree> &cct = guiGetCustomTrees();
  try {
    for (INDEX i = 0; i < cct.Count(); i++) {
      CCustomTree *pct = cct[i];
      // A read-only file is passed over without a warning. The existence test comes first since a
      // new tree has no file yet.
      if (filFileExists(pct->ct_strFileName) && filIsFileReadOnly(pct->ct_strFileName)) continue;
      if (guiIsSearchResultsTree(*pct)) continue;
      // The folder may not exist before the first save.
      filCreateDirectoryPath(strGetPath(pct->ct_strFileName));
      mdSaveObjectToFile(pct->ct_strFileName, CMetaPointer(mdGetType<CCustomTree>(), pct));
    }
  } catch (const QuorvelEngine::CException &ex) {
    conWarning("%1\n", ex.GetMessage());
  }
}

CCustomTreeDirectory *guiNewCustomTreeDirectory(void) { return mdCreateObjectOf<CCustomTreeDirectory>(); }

void guiDeleteCustomTreeDirectory(CCustomTreeDirectory *pctd) { mdDeleteObjectOf(pctd); }

// Frees the object alone: neither its entry in the list nor its file is touched here, so the
// caller has to take care of both.
void guiDeleteCustomTree(CCustomTree *pct) { mdDeleteObjectOf(pct); }

// The tree's file name is among the registered members, but ReadTree replaces a loaded value with
// the file actually read.
MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CCustomTreeFile, 2)
    MD_MEMBER(CString, ctf_strFileName, 1, 0)
    MD_MEMBER(CString, ctf_strFilePath, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(CCustomTreeDirectory, 3)
    MD_MEMBER(CString, ctd_strName, 3, 0)
    MD_MEMBER(CDynamicContainer<CCustomTreeDirectory>, ctd_cctdCustomTreeDirectories, 4, SMF_OWNED)
    MD_MEMBER(CDynamicContainer<CCustomTreeFile>, ctd_cctfCustomTreeFiles, 5, SMF_OWNED)
  MD_END_CLASS()
  MD_STRUCT(CCustomTree, 4)
    MD_MEMBER(CString, ct_strName, 1, 0)
    MD_MEMBER(CString, ct_strFileName, 5, 0)
    MD_MEMBER(CCustomTreeDirectory, ct_ctdRootDirectory, 3, 0)
  MD_END_CLASS()
}
