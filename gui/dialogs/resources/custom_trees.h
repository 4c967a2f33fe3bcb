#pragma once
// Custom resource trees: user-made hierarchies of named folders (custom
// directories) holding references to real files, kept in one process-wide
// list and stored as binary metadata files (".ctr") under
// "Content/QuorvelEditor2/CustomTrees/". Names and paths compare ignoring
// ASCII case. GUI thread only.

#include "core/containers/dynamic_container.h"
#include "core/meta/types/type_variable.h"
#include "core/strings/string.h"

// Where new trees are stored, and the search results' tree, never written.
constexpr const char *GUI_CUSTOM_TREES_FOLDER = "Content/QuorvelEditor2/CustomTrees/";
constexpr const char *GUI_SEARCH_RESULTS_TREE_PATH = "<Content/QuorvelEditor2/CustomTrees/SearchResults.ctr>/";
constexpr const char *GUI_SEARCH_RESULTS_TREE_NAME = "SearchResults";
// Stored trees nesting deeper than this are not read.
constexpr INDEX GUI_CUSTOM_TREE_MAX_DEPTH = 256;

class CCustomTreeFile {
public:
  CString ctf_strFileName;  // the entry's shown name, the last part of its path
  CString ctf_strFilePath;  // the real file's virtual path
};

class CCustomTreeDirectory {
public:
  CString ctd_strName;  // empty for a tree's root
  CDynamicContainer<CCustomTreeDirectory> ctd_cctdCustomTreeDirectories;  // owned, in insertion order
  CDynamicContainer<CCustomTreeFile> ctd_cctfCustomTreeFiles;             // owned, in insertion order

  CCustomTreeDirectory(void);
  // Destroys the whole subtree, however deep, without recursion.
  ~CCustomTreeDirectory(void);
  CCustomTreeDirectory(const CCustomTreeDirectory &) = delete;
  CCustomTreeDirectory &operator=(const CCustomTreeDirectory &) = delete;

  // The first subdirectory of that name; null when none.
  CCustomTreeDirectory *FindSubdirectory(const char *strName) const;
  // Appends the names from this directory down to the target, each followed
  // by "/", when the target is in this subtree; otherwise the path stays.
  BOOL GetPathOf(const CCustomTreeDirectory *pctdTarget, CString &strPath) const;
  // A new empty subdirectory; null (warned) for an invalid or taken name.
  CCustomTreeDirectory *AddDirectory(const char *strName);
  // Adopts the directory; FALSE (warned) when the name is taken, and the
  // caller keeps the object.
  BOOL AddDirectoryObject(CCustomTreeDirectory *pctd);
  // FALSE (warned) when an entry has that path already.
  BOOL AddFile(const char *strFilePath);
  // The first entry of that shown name; FALSE when none.
  BOOL RemoveFile(const char *strName);
  // The entry of that real path; FALSE when none.
  BOOL RemoveFileByPath(const char *strFilePath);
  // The first subdirectory of that name, with its subtree; FALSE when none.
  BOOL RemoveDirectory(const char *strName);
  // FALSE (warned) for an invalid name, or one that another subdirectory of
  // the parent (null for a root) has.
  BOOL Rename(const char *strNewName, const CCustomTreeDirectory *pctdParent);
  // A deep copy, in the same orders.
  CCustomTreeDirectory *Clone(void) const;
};

class CCustomTree {
public:
  CString ct_strName;
  CString ct_strFileName;  // the ".ctr" file; names the tree in browser paths
  CCustomTreeDirectory ct_ctdRootDirectory;

  // "<" file name ">/".
  CString GetPath(void) const;
  // The directory a browser path of this tree names; null when missing.
  CCustomTreeDirectory *FindDirectory(const char *strPath);
};

// TRUE for one valid file name (not empty, not "." or ".."); otherwise
// warns "'<name>' is not a valid name." and gives FALSE.
BOOL guiCheckCustomName(const char *strName);

// The list; every stored tree is read on first use.
CDynamicContainer<CCustomTree> &guiGetCustomTrees(void);
// Deletes every tree of the list; the next use reads the stored ones again.
void guiReleaseCustomTrees(void);
// A new tree at the end of the list, not yet written; null (warned) when the
// name is invalid or a tree has it, or when its file is another tree's or
// exists already (the search results, never written, excepted).
CCustomTree *guiCreateCustomTree(const char *strName);
// TRUE for the tree that holds the search results.
BOOL guiIsSearchResultsTree(const CCustomTree &ct);
// The tree of a custom-tree path; null when none.
CCustomTree *guiFindCustomTree(const char *strPath);
// The directory's path inside whichever tree holds it; empty (warned) when
// none does.
CString guiGetCustomDirectoryPath(const CCustomTreeDirectory *pctd);
// Writes every tree but the read-only ones and the search results; a write
// error is warned and ends the pass.
void guiSaveCustomTrees(void);

// Objects of the classes above, made and destroyed as the metadata system
// makes and destroys them.
CCustomTreeDirectory *guiNewCustomTreeDirectory(void);
void guiDeleteCustomTreeDirectory(CCustomTreeDirectory *pctd);
void guiDeleteCustomTree(CCustomTree *pct);
