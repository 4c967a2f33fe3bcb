/*
 * Tests two walks along a data path: guiDataPathNotify, which calls the change-notify operations,
 * and guiDataPathWrite, which calls the written-through operations and the registered observers
 * and then counts a change on a resource file. Nested records are declared to the metadata with
 * operations that append to one shared log, _astrCalls, so a test compares the whole order of
 * calls at once. The fixture builds a path through a root that offers one holder, and the change
 * counter of the file behind that root shows whether a walk marked it. Log and answer are globals
 * that outlive a test, so SetUp resets both.
 */
#include "gui/core/nodes/data_path_walks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_registry.h"
#include "core/resources/resource_file.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/meta/data_path_root.h"
#include "tests/gui/core/gui_core_test_support.h"

// Holder -> inner record -> leaf record -> value, and a pointer to a file.
class CDpwLeaf : public CObject {
public:
  MD_DECLARE_TYPE()
  INDEX l_iValue = 0;
};
class CDpwInner : public CObject {
public:
  MD_DECLARE_TYPE()
  CDpwLeaf i_lLeaf;
};
class CDpwHolder : public CObject {
public:
  MD_DECLARE_TYPE()
  CDpwInner h_iInner;
  CResourceFile *h_prfFile = nullptr;
};

namespace {
std::vector<std::string> _astrCalls;
// What InnerModified answers. Zero lets the notify walk go on to the leaf, one ends it there.
ULONG _ulInnerAnswer = 0;

std::string Name(CDataType *pdt) { return pdt != nullptr ? pdt->GetName().GetText() : "null"; }

ULONG InnerModified(CDataType *pdt, void *, CDataType *pdtOwner, void *) {
  _astrCalls.push_back("modified " + Name(pdt) + " in " + Name(pdtOwner));
  return _ulInnerAnswer;
}
ULONG LeafModified(CDataType *pdt, void *, CDataType *pdtOwner, void *) {
  _astrCalls.push_back("modified " + Name(pdt) + " in " + Name(pdtOwner));
  return 0;
}
// Answers 1, which would end a notify walk; the write test still expects the leaf's calls after
// it.
ULONG InnerWritten(CDataType *pdt, void *, CDataType *pdtOwner, void *) {
  _astrCalls.push_back("written " + Name(pdt) + " in " + Name(pdtOwner));
  return 1;  // not consulted
}
ULONG LeafWritten(CDataType *pdt, void *, CDataType *pdtOwner, void *) {
  _astrCalls.push_back("written " + Name(pdt) + " in " + Name(pdtOwner));
  return 0;
}
// The user data is the observer's name as a C string, so two registrations of this one function
// can be told apart in the log.
void Observe(void *pvUserData, CDataType *pdtMember, void *, CDataType *pdtOwner, void *) {
  _astrCalls.push_back(std::string(static_cast<const char *>(pvUserData)) + " " + Name(pdtMember) + " in " +
                       Name(pdtOwner));
}
}  // namespace

// The operations belong to the type of the member reached, not to its owner. INDEX has none, so
// the last step of the full path shows up through observers alone.
MD_DECLARATIONS(GuiCoreTest) {
  MD_CLASS(CDpwLeaf, CObject, 1)
    MD_MEMBER(INDEX, l_iValue, 1, 0)
    MD_OPERATION(MDF_CHANGENOTIFY, &LeafModified)
    MD_OPERATION(MDF_WRITTENTHROUGH, &LeafWritten)
  MD_END_CLASS()
  MD_CLASS(CDpwInner, CObject, 1)
    MD_MEMBER(CDpwLeaf, i_lLeaf, 1, 0)
    MD_OPERATION(MDF_CHANGENOTIFY, &InnerModified)
    MD_OPERATION(MDF_WRITTENTHROUGH, &InnerWritten)
  MD_END_CLASS()
  MD_CLASS(CDpwHolder, CObject, 1)
    MD_MEMBER(CDpwInner, h_iInner, 1, 0)
    MD_MEMBER(CResourceFile *, h_prfFile, 2, 0)
  MD_END_CLASS()
}

namespace {
// Builds one struct step: the class the step starts from and the zero-based index of the member it
// goes to. Member("CDpwHolder", 1) therefore leads to h_prfFile.
CDataPathElement Member(const char *strClass, INDEX iMember) {
  CDataPathElement dpe;
  dpe.dpe_dtkKind = DTT_STRUCT;
  dpe.dpe_iElement = iMember;
  dpe.dpe_strClassName = strClass;
  return dpe;
}

// A root offering one holder whose own resource lies in a file.
class CHolderRoot : public CDataPathObjectList {
public:
  // Points at a resource of the fixture's file; the root does not delete it.
  CResource *hr_pres = nullptr;
  CResource *GetObjectResource(INDEX) const override { return hr_pres; }
};

class DataPathWalk : public GuiCoreTest {
protected:
  void SetUp(void) override {
    GuiCoreTest::SetUp();
    _astrCalls.clear();
    _ulInnerAnswer = 0;
    dpw_prfRoot = new (mdGetType<CResourceFile>()) CResourceFile;
    dpw_prfRoot->SetFileName("<DataPathWalkRoot>");
    CDummyResource *pres = new (mdGetType<CDummyResource>()) CDummyResource;
    // Putting the resource into the file is what links the root to a file whose change counter can
    // be read.
    dpw_prfRoot->AddResource(pres, -1);
    dpw_root.hr_pres = pres;
    dpw_root.dpol_pdtElement = mdGetType<CDpwHolder>();
    dpw_root.AddObject(&dpw_h);
    dpw_dpValue.InitWithRoot(&dpw_root);
    // The three steps lead through h_iInner and i_lLeaf to l_iValue, each the first member of its
    // record.
    for (const CDataPathElement &dpe : {Member("CDpwHolder", 0), Member("CDpwInner", 0), Member("CDpwLeaf", 0)}) {
      dpw_dpValue.dp_adpeElements.Push(dpe);
    }
  }
  void TearDown(void) override {
    // Cleared before the file goes, so the root is not left pointing at a resource of a deleted
    // file.
    dpw_root.hr_pres = nullptr;
    delete dpw_prfRoot;
    GuiCoreTest::TearDown();
  }
  CDpwHolder dpw_h;
  CHolderRoot dpw_root;
  CResourceFile *dpw_prfRoot = nullptr;
  CDataPath dpw_dpValue;
};
}  // namespace

TEST_F(DataPathWalk, NotifyTellsEachLevelUntilOneTakesCareOfIt) {
  // With both operations answering 0, the walk reaches the leaf and itself answers 0.
  EXPECT_EQ(guiDataPathNotify(dpw_dpValue, 0), 0);
  EXPECT_EQ(_astrCalls,
            (std::vector<std::string>{"modified CDpwInner in CDpwHolder", "modified CDpwLeaf in CDpwInner"}));
  _astrCalls.clear();
  _ulInnerAnswer = 1;
  guiDataPathNotify(dpw_dpValue, 0);
  EXPECT_EQ(_astrCalls, (std::vector<std::string>{"modified CDpwInner in CDpwHolder"}));
  // No such object: nothing to tell.
  _astrCalls.clear();
  // The root holds one object, so index 1 is just past the end.
  guiDataPathNotify(dpw_dpValue, 1);
  EXPECT_TRUE(_astrCalls.empty());
  // Notifying, unlike writing, leaves the file's change counter alone.
  EXPECT_EQ(dpw_prfRoot->rf_slChangeCounter, 0);
}

// At each level the member type's own operation comes first, then the observers in the order they
// were added. The file is marked once for the whole write, not once per level.
TEST_F(DataPathWalk, WriteTellsEveryLevelAndMarksTheRootsFile) {
  // Arrays rather than literals, because the user data travels as a pointer to non-const.
  static char szFirst[] = "first";
  static char szSecond[] = "second";
  guiAddDataPathObserver(&Observe, szFirst);
  guiAddDataPathObserver(&Observe, szSecond);
  guiDataPathWrite(dpw_dpValue, 0);
  EXPECT_EQ(_astrCalls, (std::vector<std::string>{"written CDpwInner in CDpwHolder", "first CDpwInner in CDpwHolder",
                                                  "second CDpwInner in CDpwHolder", "written CDpwLeaf in CDpwInner",
                                                  "first CDpwLeaf in CDpwInner", "second CDpwLeaf in CDpwInner",
                                                  "first INDEX in CDpwLeaf", "second INDEX in CDpwLeaf"}));
  EXPECT_EQ(dpw_prfRoot->rf_slChangeCounter, 1);
  // Removing one pair leaves the other.
  guiRemoveDataPathObserver(&Observe, szFirst);
  // The pair is already gone; removing it again must not take the other one, hence the count of 1
  // below.
  guiRemoveDataPathObserver(&Observe, szFirst);
  EXPECT_EQ(guiGetDataPathObserverCount(), 1);
  _astrCalls.clear();
  CDataPath dpInner;
  dpInner.InitWithRoot(&dpw_root);
  // This path stops at h_iInner, so one level is told and the leaf stays out of the log.
  dpInner.dp_adpeElements.Push(Member("CDpwHolder", 0));
  guiDataPathWrite(dpInner, 0);
  EXPECT_EQ(_astrCalls,
            (std::vector<std::string>{"written CDpwInner in CDpwHolder", "second CDpwInner in CDpwHolder"}));
  EXPECT_EQ(dpw_prfRoot->rf_slChangeCounter, 2);
  guiRemoveDataPathObserver(&Observe, szSecond);
  EXPECT_EQ(guiGetDataPathObserverCount(), 0);
}

TEST_F(DataPathWalk, AFileOnTheWayTakesTheMark) {
  CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
  prf->SetFileName("<DataPathWalkMember>");
  dpw_h.h_prfFile = prf;
  CDataPath dp;
  dp.InitWithRoot(&dpw_root);
  // Index 1 is h_prfFile; the pointer step after it goes on to the file itself.
  dp.dp_adpeElements.Push(Member("CDpwHolder", 1));
  CDataPathElement dpePointer;
  dpePointer.dpe_dtkKind = DTT_POINTER;
  dp.dp_adpeElements.Push(dpePointer);
  guiDataPathWrite(dp, 0);
  EXPECT_EQ(prf->rf_slChangeCounter, 1);
  // The file met on the path takes the mark in place of the root's file, which stays at 0.
  EXPECT_EQ(dpw_prfRoot->rf_slChangeCounter, 0);
  // The holder lets go of the file before it is deleted.
  dpw_h.h_prfFile = nullptr;
  delete prf;
}
