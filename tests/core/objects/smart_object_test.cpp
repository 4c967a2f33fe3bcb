/*
 * Exercises the reference count that smart objects carry inside themselves, first through AddRef
 * and Release and then through Ptr. A new object starts at 0, and the release that leaves 0 calls
 * OnUnreferenced. The test class counts that call and deletes itself, so the tests follow
 * lifetimes through the counter and never touch a deleted object.
 */
#include "core/objects/ptr.h"

#include <gtest/gtest.h>

#include "core/memory/memory.h"

namespace {
// Kept outside the objects because it is read after they are gone; SetUp puts it back to 0 for
// each test.
INDEX _ctDeleted = 0;

class CCountedObject : public CSmartObject {
public:
  CDataType *mdGetDataType(void) const override { return nullptr; }
  void OnUnreferenced(void) override {
    _ctDeleted++;
    memDeleteObject(this);
  }
};

CCountedObject *NewObject(void) { return new (static_cast<CDataType *>(nullptr)) CCountedObject(); }

class SmartObject : public testing::Test {
protected:
  void SetUp() override { _ctDeleted = 0; }
};
}  // namespace

TEST_F(SmartObject, NewObjectHasCountZeroAndDefaults) {
  CCountedObject *pso = NewObject();
  EXPECT_EQ(pso->GetRefCount(), 0);
  EXPECT_EQ(pso->so_ulFlags, 0u);
  EXPECT_EQ(pso->Resolve(), nullptr);
  EXPECT_FALSE(pso->IsLoaded());
  pso->RequestLoad();
  CSmartObject::AddRef(pso);
  EXPECT_EQ(pso->GetRefCount(), 1);
  EXPECT_EQ(CSmartObject::Release(pso), 0);
  EXPECT_EQ(_ctDeleted, 1);
}

TEST_F(SmartObject, ReleaseCounts) {
  CCountedObject *pso = NewObject();
  CSmartObject::AddRef(pso);
  CSmartObject::AddRef(pso);
  EXPECT_EQ(CSmartObject::Release(pso), 1);
  EXPECT_EQ(_ctDeleted, 0);
  EXPECT_EQ(CSmartObject::Release(pso), 0);
  EXPECT_EQ(_ctDeleted, 1);

  // Never referenced: the release alone hands it to OnUnreferenced.
  EXPECT_EQ(CSmartObject::Release(NewObject()), 0);
  EXPECT_EQ(_ctDeleted, 2);

  CSmartObject::AddRef(nullptr);
  EXPECT_EQ(CSmartObject::Release(nullptr), 0);
}

TEST_F(SmartObject, PtrKeepsObjectAlive) {
  CCountedObject *pso = NewObject();
  {
    Ptr<CCountedObject> p1 = pso;
    {
      Ptr<CCountedObject> p2 = p1;
      EXPECT_EQ(pso->GetRefCount(), 2);
    }
    EXPECT_EQ(_ctDeleted, 0);
    // The count is 1 here, so an assignment that released the old object before adding the new
    // reference would delete it.
    p1 = p1;  // self-assignment keeps it
    p1 = pso;
    EXPECT_EQ(pso->GetRefCount(), 1);
    // The base-class pointer takes its own reference, which is why resetting p1 deletes nothing.
    Ptr<CSmartObject> pBase = p1;
    p1.Reset();
    EXPECT_EQ(p1.Get(), nullptr);
    EXPECT_EQ(_ctDeleted, 0);
    // The first object drops from 1 to 0 and is deleted. The second dies when pBase leaves the
    // block, giving 2 in total.
    pBase = NewObject();  // the old one goes, the new one is held
    EXPECT_EQ(_ctDeleted, 1);
  }
  EXPECT_EQ(_ctDeleted, 2);
}
