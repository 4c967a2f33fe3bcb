/*
 * Runs the generated operations of core classes, and of a probe class declared here, on real
 * memory. The fixture reads the declarations of "Core" and "GlueTest"; a test then fetches a type
 * by name, takes an operation from its table and calls it with the type and an untyped pointer.
 * The memory counters of the type show whether creation and deletion match. They are compared with
 * fixed numbers, so a test has to free what it creates.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/math/primitive.h"
#include "core/math/quaternion.h"
#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/generic_operations.h"
#include "core/meta/types/type_registry.h"
#include "core/modules/module.h"
#include "core/modules/service.h"
#include "core/threads/task_pool.h"
#include "core/time/time.h"

namespace {
// Records the order of constructions and destructions; the third construction
// of a run throws.
std::vector<int> glt_aiEvents;
// Gives the next serial number. It is shared by all probes, so a test sets it to 0 and clears the
// events before it builds any.
int glt_ctBuilt = 0;
// Serial numbers start at 0, so -1 means that no constructor throws.
int glt_iThrowAt = -1;

class CGlueProbe {
public:
  int gp_iSerial;
  CGlueProbe(void) : gp_iSerial(glt_ctBuilt++) {
    // The throw comes before the event is recorded, and the destructor does not run for an object
    // whose constructor threw, so the failed probe leaves no trace in the list.
    if (gp_iSerial == glt_iThrowAt) throw 1;
    glt_aiEvents.push_back(gp_iSerial);
  }
  // Destruction of serial n is recorded as -1 - n, so that serial 0 gives -1 and cannot be
  // mistaken for its construction.
  ~CGlueProbe() { glt_aiEvents.push_back(-1 - gp_iSerial); }
};
}  // namespace

MD_DECLARATIONS(GlueTest) {
  MD_STRUCT(CGlueProbe, 1)
  MD_END_CLASS()
}

namespace {
class GlueCoreTypes : public ::testing::Test {
protected:
  void SetUp() override {
    mdRegisterBuiltInTypes();
    // The module has to be open while the blocks are read, because what is declared in between is
    // booked to it; modEndRegistration closes it again.
    modCreateModule("Core");
    mdProcessModuleDeclarations("Core");
    mdProcessModuleDeclarations("GlueTest");
    modEndRegistration();
  }
  static CDataType *Type(const char *strName) {
    CDataType *pdt = mdFindDataTypeByName(strName);
    EXPECT_NE(pdt, nullptr) << strName;
    return pdt;
  }
  // The type must have a function table, since the pointer is followed without a check.
  static CDataTypeFunctions &Ops(CDataType *pdt) { return *pdt->dt_pdtfFunctions; }
  // Returns a copy, so it has to be called again after each operation to see new counts.
  static CDataTypeMemory Memory(CDataType *pdt) { return pdt->dt_mcMemory; }
};

// The set a concrete class gets. In the table below CBaseThread lacks new, construct and destruct,
// and CPrimitiveDesc has one more.
constexpr ULONG GLUE_ALL = MDF_NEW | MDF_DELETE | MDF_DYNAMICPOINTER | MDF_CONSTRUCT | MDF_DESTRUCT;
}  // namespace

TEST_F(GlueCoreTypes, EveryClassCarriesItsOperations) {
  struct Row {
    const char *strName;
    ULONG ulFlags;
    bool bPolymorphic;  // shares the object callbacks
  };
  const Row arow[] = {
      {"CService", GLUE_ALL, false},
      {"Time", GLUE_ALL, false},
      {"CBaseThreadImp", GLUE_ALL, false},
      {"CTaskPool", GLUE_ALL, false},
      {"CTaskPoolImp", GLUE_ALL, false},
      {"CTaskPoolThread", GLUE_ALL, true},
      {"CBaseThread", MDF_DELETE | MDF_DYNAMICPOINTER, true},
      {"Vector2l", GLUE_ALL, false},
      {"Vector4l", GLUE_ALL, false},
      {"Vector2f", GLUE_ALL, false},
      {"Vector3f", GLUE_ALL, false},
      {"Vector4f", GLUE_ALL, false},
      {"Matrix33f", GLUE_ALL, false},
      {"Matrix34f", GLUE_ALL, false},
      {"Matrix44f", GLUE_ALL, false},
      {"Box1f", GLUE_ALL, false},
      {"Box2l", GLUE_ALL, false},
      {"Box2f", GLUE_ALL, false},
      {"Box3f", GLUE_ALL, false},
      {"Plane4f", GLUE_ALL, false},
      {"Quaternion4f", GLUE_ALL, false},
      {"QuatVect", GLUE_ALL, false},
      {"Ray3f", GLUE_ALL, false},
      {"CPrimitiveDesc", GLUE_ALL | MDF_WRITTENTHROUGH, false},
  };
  for (const Row &row : arow) {
    CDataType *pdt = Type(row.strName);
    ASSERT_NE(pdt, nullptr);
    EXPECT_EQ(pdt->dt_slKind, DTT_STRUCT) << row.strName;
    EXPECT_EQ(Ops(pdt).GetFlags(), row.ulFlags) << row.strName;
    // Polymorphic classes share the two general functions, which ask the object for its type. The
    // other classes need functions of their own, because their objects cannot answer.
    const bool bShared = Ops(pdt).Get<MDS_DELETE>() == &mdDeleteObjectGeneric &&
                         Ops(pdt).Get<MDS_DYNAMICPOINTER>() == &mdGetObjectDynamicPointer;
    EXPECT_EQ(bShared, row.bPolymorphic) << row.strName;
  }
  EXPECT_EQ(mdGetType<Vector3f>(), mdFindDataTypeByName("Vector3f"));
  EXPECT_EQ(mdGetType<CPrimitiveDesc>()->dt_slSize, SLONG(sizeof(CPrimitiveDesc)));
  EXPECT_EQ(Ops(Type("CTaskPoolThread")).Get<MDS_DESTRUCT>(), &mdDestructObjectInPlace);
}

TEST_F(GlueCoreTypes, PlainValuesCarryNoCountOfTheirOwn) {
  CDataType *pdt = Type("QuatVect");
  const CMetaPointer mpOne = Ops(pdt).Get<MDS_NEW>()(pdt, -1);
  ASSERT_NE(mpOne.mp_pvObject, nullptr);
  EXPECT_EQ(mpOne.mp_pdtType, pdt);
  EXPECT_EQ(memArrayWord(mpOne.mp_pvObject) & MEM_ARRAY_FLAG, 0u);
  const CMetaPointer mpArray = Ops(pdt).Get<MDS_NEW>()(pdt, 3);
  // For plain values the word of the memory block itself holds flag and count, so no second count
  // is stored before the elements.
  EXPECT_EQ(memArrayWord(mpArray.mp_pvObject), MEM_ARRAY_FLAG | 3u);
  // One single object and three array elements make four live objects, but just one array.
  EXPECT_EQ(Memory(pdt).dtm_ctLive, 4);
  EXPECT_EQ(Memory(pdt).dtm_ctArrays, 1);
  EXPECT_EQ(Ops(pdt).Get<MDS_DYNAMICPOINTER>()(nullptr, mpOne.mp_pvObject).mp_pdtType, pdt);
  Ops(pdt).Get<MDS_DELETE>()(pdt, mpArray.mp_pvObject, 3);
  Ops(pdt).Get<MDS_DELETE>()(pdt, mpOne.mp_pvObject, -1);
  // Deleting null must do nothing; a second booking would drive the counters checked below under
  // zero.
  Ops(pdt).Get<MDS_DELETE>()(pdt, nullptr, -1);
  EXPECT_EQ(Memory(pdt).dtm_ctLive, 0);
  EXPECT_EQ(Memory(pdt).dtm_ctArrays, 0);
  EXPECT_EQ(Memory(pdt).dtm_slBytes, 0);
}

TEST_F(GlueCoreTypes, EmptyArrayOfAClassWithDestructorKeepsCountZero) {
  CDataType *pdt = Type("CTaskPool");
  const CMetaPointer mp = Ops(pdt).Get<MDS_NEW>()(pdt, 0);
  // Even an array of no elements is a real block, which has to be deleted.
  ASSERT_NE(mp.mp_pvObject, nullptr);
  EXPECT_EQ(memArrayWord(mp.mp_pvObject), 0u);
  UBYTE *pubElements = static_cast<UBYTE *>(mp.mp_pvObject);
  // There are two words here. The one at the elements is their count, 0, and one header further
  // back lies the word of the memory block with the array flag.
  EXPECT_EQ(memArrayWord(pubElements - MEM_ARRAY_HEADER), MEM_ARRAY_FLAG);
  Ops(pdt).Get<MDS_DELETE>()(pdt, mp.mp_pvObject, 0);
  EXPECT_EQ(Memory(pdt).dtm_ctArrays, 0);
  EXPECT_EQ(Memory(pdt).dtm_slBytes, 0);
}

TEST_F(GlueCoreTypes, ConstructorThatThrowsUndoesTheArray) {
  CDataType *pdt = Type("CGlueProbe");
  glt_ctBuilt = 0;
  glt_iThrowAt = 2;
  glt_aiEvents.clear();
  EXPECT_ANY_THROW(Ops(pdt).Get<MDS_NEW>()(pdt, 4));
  // Serials 0 and 1 are built and serial 2 throws. The two finished elements are then destroyed
  // from the last, giving -2 and -1; the fourth is not started.
  EXPECT_EQ(glt_aiEvents, (std::vector<int>{0, 1, -2, -1}));
  // The exception reaches the caller, but the memory has been freed and its booking undone.
  EXPECT_EQ(Memory(pdt).dtm_ctLive, 0);
  EXPECT_EQ(Memory(pdt).dtm_slBytes, 0);

  // Arrays that were built are destroyed from the last element.
  glt_ctBuilt = 0;
  glt_iThrowAt = -1;
  glt_aiEvents.clear();
  const CMetaPointer mp = Ops(pdt).Get<MDS_NEW>()(pdt, 2);
  Ops(pdt).Get<MDS_DELETE>()(pdt, mp.mp_pvObject, 2);
  EXPECT_EQ(glt_aiEvents, (std::vector<int>{0, 1, -2, -1}));
}

TEST_F(GlueCoreTypes, DynamicPointerGivesTheMostDerivedType) {
  CDataType *pdtThread = Type("CTaskPoolThread");
  CDataType *pdtBase = Type("CBaseThread");
  const CMetaPointer mp = Ops(pdtThread).Get<MDS_NEW>()(pdtThread, -1);
  ASSERT_NE(mp.mp_pvObject, nullptr);
  EXPECT_EQ(Memory(pdtThread).dtm_ctLive, 1);
  // Asked through the base type, the object still names its own class.
  EXPECT_EQ(Ops(pdtBase).Get<MDS_DYNAMICPOINTER>()(pdtBase, mp.mp_pvObject).mp_pdtType, pdtThread);
  // Deleting through the base books the free against the object's own type.
  Ops(pdtBase).Get<MDS_DELETE>()(pdtBase, mp.mp_pvObject, -1);
  EXPECT_EQ(Memory(pdtThread).dtm_ctLive, 0);
  EXPECT_EQ(Memory(pdtThread).dtm_slBytes, 0);
}

TEST_F(GlueCoreTypes, ServiceRecordsAndTimesAreMadeEmpty) {
  CDataType *pdtService = Type("CService");
  // MDS_CONSTRUCT works in memory of the caller, which has to be large enough and aligned for the
  // class. The object is ended with MDS_DESTRUCT and not deleted.
  alignas(CService) UBYTE aubService[sizeof(CService)];
  Ops(pdtService).Get<MDS_CONSTRUCT>()(pdtService, aubService);
  const CService &svc = *reinterpret_cast<CService *>(aubService);
  EXPECT_STREQ(svc.svc_idName.GetText(), "");
  EXPECT_STREQ(svc.svc_idGroup.GetText(), "");
  Ops(pdtService).Get<MDS_DESTRUCT>()(pdtService, aubService);
  // A null address has to be accepted without writing anything.
  Ops(pdtService).Get<MDS_CONSTRUCT>()(pdtService, nullptr);

  CDataType *pdtTime = Type("Time");
  const CMetaPointer mp = Ops(pdtTime).Get<MDS_NEW>()(pdtTime, 2);
  EXPECT_EQ(Memory(pdtTime).dtm_ctLive, 2);
  Ops(pdtTime).Get<MDS_DELETE>()(pdtTime, mp.mp_pvObject, 2);
  EXPECT_EQ(Memory(pdtTime).dtm_ctLive, 0);
}

TEST_F(GlueCoreTypes, NewPrimitiveIsTheUnitSphere) {
  CDataType *pdt = Type("CPrimitiveDesc");
  const CMetaPointer mp = Ops(pdt).Get<MDS_NEW>()(pdt, 2);
  const CPrimitiveDesc *apd = static_cast<const CPrimitiveDesc *>(mp.mp_pvObject);
  // Both elements are checked, since the defaults have to be set in the whole array and not just
  // in its first element.
  for (INDEX i = 0; i < 2; i++) {
    EXPECT_EQ(apd[i].pd_prtType, PRT_SPHERE);
    EXPECT_EQ(apd[i].pd_fSizeX, 1.0f);
    EXPECT_EQ(apd[i].pd_fSizeY, 1.0f);
    EXPECT_EQ(apd[i].pd_fSizeZ, 1.0f);
  }
  Ops(pdt).Get<MDS_DELETE>()(pdt, mp.mp_pvObject, 2);
}

TEST_F(GlueCoreTypes, WritingIntoAPrimitiveNormalizesIt) {
  struct Case {
    // A plain number, so that a row can hold 42, which is no primitive type.
    SLONG slType;
    FLOAT fX, fY, fZ;
    PrimitiveType prtOut;
    FLOAT fOutX, fOutY, fOutZ;
  };
  // Negative sizes become 0. A sphere takes X for all three, so 2, 5, 7 gives 2, 2, 2. Capsule,
  // cylinder and cone copy X to Z, and a capsule also raises Y to at least X: 2, 1, 9 gives 2, 2,
  // 2. An ellipsoid and the unknown type 42 are replaced by the unit sphere.
  const Case acase[] = {
      {PRT_SPHERE, 2, 5, 7, PRT_SPHERE, 2, 2, 2},    {PRT_SPHERE, -2, 5, 7, PRT_SPHERE, 0, 0, 0},
      {PRT_BOX, -1, 2, -3, PRT_BOX, 0, 2, 0},        {PRT_CAPSULE, 2, 1, 9, PRT_CAPSULE, 2, 2, 2},
      {PRT_CAPSULE, -1, 5, 3, PRT_CAPSULE, 0, 5, 0}, {PRT_CYLINDER, 3, -1, 8, PRT_CYLINDER, 3, 0, 3},
      {PRT_CONE, -3, 4, 1, PRT_CONE, 0, 4, 0},       {PRT_ELLIPSOID, 2, 3, 4, PRT_SPHERE, 1, 1, 1},
      {42, -2, 3, 4, PRT_SPHERE, 1, 1, 1},
  };
  CDataType *pdt = Type("CPrimitiveDesc");
  const MetaNotifyFunction pfWritten = Ops(pdt).Get<MDS_WRITTENTHROUGH>();
  for (const Case &c : acase) {
    CPrimitiveDesc pd;
    pd.pd_prtType = PrimitiveType(c.slType);
    pd.pd_fSizeX = c.fX;
    pd.pd_fSizeY = c.fY;
    pd.pd_fSizeZ = c.fZ;
    // Only X is named as the written field, yet the operation has to put the type and all three
    // sizes in order.
    EXPECT_EQ(pfWritten(pdt, &pd, mdGetType<FLOAT>(), &pd.pd_fSizeX), 0u);
    EXPECT_EQ(pd.pd_prtType, c.prtOut) << c.slType;
    EXPECT_EQ(pd.pd_fSizeX, c.fOutX) << c.slType;
    EXPECT_EQ(pd.pd_fSizeY, c.fOutY) << c.slType;
    EXPECT_EQ(pd.pd_fSizeZ, c.fOutZ) << c.slType;
  }
}
