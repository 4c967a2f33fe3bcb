/*
 * Describes the test types to the meta system and supplies the helpers with which tests read and
 * close menus. The declarations give each type its base, members, flags and captions, which lets
 * generic code such as data paths find a member by name. The menu helpers all start from the root
 * menu panel and treat its absence as "no menu open", so they can be called at any time.
 */
#include "tests/gui/controls/meta/meta_test_types.h"

#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "gui/controls/basic/base_control.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/dialogs/menus/menu_panel.h"

// One list for the whole program, so entries stay from test to test until something clears them.
std::vector<std::string> CMetaTestLeafB::mtl_astrDeleted;

// Deletes what the two members marked SMF_OWNED refer to. An object must therefore not sit in both
// members, nor twice in the container, or it would be deleted twice.
CMetaTestOwner::~CMetaTestOwner(void) {
  // The pointer is declared as the base class, so the object is asked for its own type and a leaf
  // is deleted as a leaf.
  if (mto_pmtbOwned != nullptr) mdDeleteObject(mto_pmtbOwned->mdGetDataType(), mto_pmtbOwned);
  // Unlike the single pointer, entries are not checked for null, so the container must hold real
  // objects only.
  for (INDEX i = 0; i < mto_cmtbOwned.Count(); i++) mdDeleteObject(mto_cmtbOwned[i]->mdGetDataType(), mto_cmtbOwned[i]);
}

namespace {
// Gets an untyped pointer, so it may only be attached to CMetaTestBase and classes derived from
// it.
CString DescribeBase(CDataType *, void *pv) { return static_cast<CMetaTestBase *>(pv)->mtb_strName; }
}  // namespace

// clang-format off
MD_DECLARATIONS(GuiAugmentsTest) {
  // In the member lines below, the number after the field name is unique within its class, 1 to 18
  // in CMetaTestRecord. A new member needs a number of its own. mtr_iHidden is the one member
  // declared without a caption.
  MD_ENUM(MetaTestShade, 0)
    MD_VALUE(MTS_LIGHT, "Light")
    MD_VALUE(MTS_DARK, "Dark")
    MD_VALUE(MTS_SECRET, "")
  MD_END_ENUM()

  MD_CLASS(CMetaTestBase, CObject, 1)
    MD_MEMBER(CString, mtb_strName, 1, 0, "Name")
    MD_OPERATION(MDF_DESCRIBE, &DescribeBase)
  MD_END_CLASS()
  MD_CLASS(CMetaTestLeafA, CMetaTestBase, 1)
    MD_CAPTION("Leaf of kind A")
  MD_END_CLASS()
  MD_CLASS(CMetaTestLeafB, CMetaTestBase, 1)
  MD_END_CLASS()
  MD_CLASS(CMetaTestSolo, CObject, 1)
    MD_MEMBER(INDEX, mts_iValue, 1, 0, "Value")
  MD_END_CLASS()
  MD_CLASS(CMetaTestNone, CObject, 1)
  MD_END_CLASS()

  MD_CLASS(CMetaTestResource, CResource, 1)
    MD_MEMBER(INDEX, mtr_iValue, 1, 0, "Value")
  MD_END_CLASS()
  MD_CLASS(CMetaTestResourceLeaf, CMetaTestResource, 1)
  MD_END_CLASS()
  MD_CLASS(CMetaTestOtherResource, CResource, 1)
  MD_END_CLASS()

  MD_CLASS(CMetaTestRecord, CObject, 1)
    MD_MEMBER(INDEX, mtr_iCount, 1, 0, "Count")
    MD_MEMBER(FLOAT, mtr_fScale, 2, 0, "Scale")
    MD_MEMBER(CString, mtr_strLabel, 3, 0, "Label")
    MD_MEMBER(MetaTestShade, mtr_eShade, 4, 0, "Shade")
    MD_MEMBER(INDEX, mtr_iHidden, 5, 0)
    MD_MEMBER(CMetaTestBase *, mtr_pmtbTarget, 6, SMF_NEW | SMF_NONE | SMF_DELETE, "Target")
    MD_MEMBER(CMetaTestBase *, mtr_pmtbNewOnly, 7, SMF_NEW, "New only")
    MD_MEMBER(CStaticArray<INDEX>, mtr_aiValues, 8, SMF_RESIZE | SMF_REARRANGE, "Values")
    MD_MEMBER(CStaticStackArray<INDEX>, mtr_aiStack, 9, SMF_RESIZE, "Stack")
    MD_MEMBER(CDynamicContainer<CMetaTestBase>, mtr_cmtbItems, 10, SMF_RESIZE, "Items")
    MD_MEMBER(CDynamicContainer<CMetaTestSolo>, mtr_cmtsSolos, 11, SMF_RESIZE, "Solos")
    MD_MEMBER(CDynamicContainer<CMetaTestNone>, mtr_cmtnNones, 12, SMF_RESIZE, "Nones")
    MD_MEMBER(INDEX, mtr_iNoClipboard, 13, SMF_NOCLIPBOARD, "No clipboard")
    MD_MEMBER(Ptr<CMetaTestResource>, mtr_presResource, 14, 0, "Resource")
    MD_MEMBER(Ptr<CMetaTestOtherResource>, mtr_presOther, 15, 0, "Other")
    MD_MEMBER(CStaticArray<INDEX>, mtr_aiFixed, 16, SMF_REARRANGE, "Fixed")
    MD_MEMBER(Ptr<CResource>, mtr_presAny, 17, 0, "Any")
    MD_MEMBER(CMetaTestSolo *, mtr_pmtsRouted, 18, SMF_AUTOROUTED, "Routed")
  MD_END_CLASS()
  MD_CLASS(CMetaTestOwner, CObject, 1)
    MD_MEMBER(CMetaTestBase *, mto_pmtbOwned, 1, SMF_NEW | SMF_DELETE | SMF_OWNED, "Owned")
    MD_MEMBER(CDynamicContainer<CMetaTestBase>, mto_cmtbOwned, 2, SMF_RESIZE | SMF_OWNED, "Owned items")
  MD_END_CLASS()
}  // clang-format on

std::vector<std::string> MetaTestMenuCaptions(void) {
  std::vector<std::string> astr;
  IMenuPanel *pmp = guiGetRootMenuPanel();
  if (pmp == nullptr) return astr;
  CStaticStackArray<CGuiNode *> apgn;
  IMenuPanel::GetMenuControls(pmp, apgn);
  for (INDEX i = 0; i < apgn.Count(); i++) {
    CBaseControl *pbc = guiAsControl(apgn[i]);
    // A node that is not a control still gets an entry, an empty one, so positions in the result
    // match the rows of the menu.
    astr.push_back(pbc != nullptr ? pbc->GetCaption().Text() : "");
  }
  return astr;
}

// The caption must match in full, with its '&' and any counts, as in "&Share (2/3)". The first
// match wins, and null means no menu or no such row. The node belongs to the menu and should not
// be used once that is closed.
CGuiNode *MetaTestMenuControl(const char *strCaption) {
  IMenuPanel *pmp = guiGetRootMenuPanel();
  if (pmp == nullptr) return nullptr;
  CStaticStackArray<CGuiNode *> apgn;
  IMenuPanel::GetMenuControls(pmp, apgn);
  for (INDEX i = 0; i < apgn.Count(); i++) {
    CBaseControl *pbc = guiAsControl(apgn[i]);
    if (pbc != nullptr && pbc->GetCaption() == CString(strCaption)) return apgn[i];
  }
  return nullptr;
}

// Does nothing when no menu is open, so TearDown can call it even after a test has closed its own.
void MetaTestCloseMenus(void) {
  IMenuPanel *pmp = guiGetRootMenuPanel();
  if (pmp != nullptr) guiTerminateNode(guiGetNode(pmp));
}
