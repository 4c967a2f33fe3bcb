/*
 * Builds and orders the tree behind the preferences dialog's rows. AddSection is called on the
 * root for each section and makes the nodes along its path; Sort then runs once over the finished
 * tree. Each node owns its children, so deleting the root frees all nodes but no section.
 */
#include "gui/dialogs/preferences/preference_path_tree.h"

#include <algorithm>
#include <cstring>

#include "core/text/compare.h"

CPreferencePathNode::CPreferencePathNode(void) { ppn_appnChildren.SetGrowStep(16); }

CPreferencePathNode::~CPreferencePathNode(void) {
  for (INDEX i = 0; i < ppn_appnChildren.Count(); i++) delete ppn_appnChildren[i];
}

CPreferencePathNode *CPreferencePathNode::FindChild(const char *strName) {
  for (INDEX i = 0; i < ppn_appnChildren.Count(); i++) {
    if (strCompareNoCase(ppn_appnChildren[i]->ppn_strName.Text(), strName) == 0) return ppn_appnChildren[i];
  }
  return nullptr;
}

// Walks down one path part at a time, for example "Gui/Fonts" enters "Gui", then "Fonts", and the
// section lands on "Fonts". A node may hold a section and children at once, when one path is the
// start of another.
void CPreferencePathNode::AddSection(const char *strPath, CPreferenceSection *pps) {
  CPreferencePathNode *pppn = this;
  const char *pch = strPath;
  for (;;) {
    const char *pchSlash = std::strchr(pch, '/');
    const CString strPart = pchSlash != nullptr ? CString(pch, INDEX(pchSlash - pch)) : CString(pch);
    CPreferencePathNode *pppnChild = pppn->FindChild(strPart.Text());
    if (pppnChild == nullptr) {
      pppnChild = new CPreferencePathNode;
      pppnChild->ppn_strName = strPart;
      pppnChild->ppn_pppnParent = pppn;
      pppn->ppn_appnChildren.Push(pppnChild);
    }
    pppn = pppnChild;
    if (pchSlash == nullptr) break;
    pch = pchSlash + 1;
  }
  pppn->ppn_ppsSection = pps;
}

void CPreferencePathNode::Sort(void) {
  const INDEX ct = ppn_appnChildren.Count();
  // An empty array has no first element whose address could be taken below.
  if (ct == 0) return;
  CPreferencePathNode **pppn = &ppn_appnChildren[0];
  std::stable_sort(pppn, pppn + ct, [](const CPreferencePathNode *pA, const CPreferencePathNode *pB) {
    const BOOL bFolderA = pA->ppn_appnChildren.Count() > 0;
    const BOOL bFolderB = pB->ppn_appnChildren.Count() > 0;
    // TRUE counts as greater than FALSE, so a node with children sorts before one without.
    if (bFolderA != bFolderB) return bFolderA > bFolderB;
    return strCompareNoCase(pA->ppn_strName.Text(), pB->ppn_strName.Text()) < 0;
  });
  for (INDEX i = 0; i < ct; i++) ppn_appnChildren[i]->Sort();
}
