#pragma once
// The tree of preference sections by their slash-separated paths, built for
// one opening of the preferences dialog: folders for every part but the
// last, leaves standing for sections. Names compare ignoring ASCII case;
// children are ordered with those that have children first, then by name.

#include "core/containers/static_stack_array.h"
#include "core/strings/string.h"

class CPreferenceSection;

class CPreferencePathNode {
public:
  CString ppn_strName;
  CPreferencePathNode *ppn_pppnParent = nullptr;
  CPreferenceSection *ppn_ppsSection = nullptr;  // not owned; null for a folder
  CStaticStackArray<CPreferencePathNode *> ppn_appnChildren;  // owned

  CPreferencePathNode(void);
  ~CPreferencePathNode(void);
  CPreferencePathNode(const CPreferencePathNode &) = delete;
  CPreferencePathNode &operator=(const CPreferencePathNode &) = delete;

  // The child of the name, or null.
  CPreferencePathNode *FindChild(const char *strName);
  // Enters the section under its path, making what is missing; the last
  // section entered for a path keeps the node.
  void AddSection(const char *strPath, CPreferenceSection *pps);
  // Orders every level.
  void Sort(void);
};
