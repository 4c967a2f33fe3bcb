/*
 * Checks how variants store, convert, compare, compute and print values of their various kinds,
 * and how groups of objects are kept in them. A variant owns one implementation object, and its
 * kind decides what an operation does; combinations without a meaning give void. Short factory
 * functions make the operands, tables run through the combinations, and Describe turns a result
 * into kind and text so that results can be compared strictly. The fixture must register and
 * update the types before a test, because the checks name types and create objects by them. Later
 * tests cover object lifetime: handles going stale, resource references and deep copies.
 */
#include "core/meta/variants/variant.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <typeinfo>

#include "core/handles/handles.h"
#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/variants/variant_group.h"
#include "core/meta/variants/variant_imp.h"
#include "core/meta/variants/variant_list.h"
#include "core/resources/resource.h"
#include "tests/core/meta/meta_test_support.h"
#include "tests/support/console_capture.h"

// CVntLeft and CVntRight share this parent, which gives the handle array test a nearest common
// class that is neither of the two.
class CVntBase : public CObject {
public:
  MD_DECLARE_TYPE()
};
class CVntLeft : public CVntBase {
public:
  MD_DECLARE_TYPE()
};
class CVntRight : public CVntBase {
public:
  MD_DECLARE_TYPE()
};

// A resource that frees itself, and a proxy that stands for one.
class CVntResource : public CResource {
public:
  CDataType *mdGetDataType(void) const override { return md_pdtTypeOf<CVntResource>; }
  // The object goes when its last reference does, so a test that holds it through Ptr or a variant
  // must not delete it as well.
  void OnUnreferenced(void) override { memDeleteObject(this); }
};
// Holds a counted reference to its target. RSF_RESOLVE marks it as something to be replaced, and
// Resolve hands out the target that takes its place.
class CVntProxy : public CVntResource {
public:
  Ptr<CResource> vp_prsTarget;
  CVntProxy(void) { so_ulFlags |= RSF_RESOLVE; }
  CSmartObject *Resolve(void) override { return vp_prsTarget.Get(); }
};

// The name given here is the one SetUp passes to mdProcessModuleDeclarations. The two resource
// classes are not declared in this block, and their objects are created with a null type.
MD_DECLARATIONS(VariantTest) {
  MD_CLASS(CVntBase, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(CVntLeft, CVntBase, 1)
  MD_END_CLASS()
  MD_CLASS(CVntRight, CVntBase, 1)
  MD_END_CLASS()
}

namespace {
class Variant : public ::testing::Test {
protected:
  // Runs before each test, so registering and processing are repeated within one process. The
  // update comes last, when the declarations of both modules have been processed.
  void SetUp() override {
    mdRegisterBuiltInTypes();
    mdProcessModuleDeclarations("Core");
    mdProcessModuleDeclarations("VariantTest");
    mdUpdateDataTypes();
  }
};

CVariant Void(void) { return CVariant(); }
CVariant I(INDEX i) { return CVariant::FromIndex(i); }
CVariant F(FLOAT f) { return CVariant::FromFloat(f); }
CVariant S(const char *str) { return CVariant::FromString(str); }
CVariant V(FLOAT x, FLOAT y, FLOAT z) { return CVariant::FromVector(x, y, z); }
CVariant Q(FLOAT x, FLOAT y, FLOAT z, FLOAT w) { return CVariant::FromQuaternion(x, y, z, w); }
CVariant QV(const Quaternion4f &q, const Vector3f &v) { return CVariant::FromPlacement(QuatVect{q, v}); }
// GetVariantList returns the list inside the new variant, so the items are added in place. Without
// arguments besides an empty list, the result is an empty list variant, not a void one.
CVariant List(std::initializer_list<CVariant> avnt) {
  CVariant vnt = CVariant::FromVariantList();
  for (const CVariant &vntItem : avnt) vnt.GetVariantList()->Add(vntItem);
  return vnt;
}

std::string Text(const CVariant &vnt) { return vnt.vnt_pviVariantImp->ToString().Text(); }
std::string KindName(const CVariant &vnt) { return vnt.vnt_pviVariantImp->mdGetDataType()->GetName().GetText(); }

// The result's kind and value: its text, and the components of a rotation,
// whose text shows only its angles.
std::string Describe(const CVariant &vnt) {
  std::string str = KindName(vnt) + " " + Text(vnt);
  // vntAsKind gives null for other kinds, so the four components are appended for quaternions
  // only. Without them, two rotations with equal angles but different components would look the
  // same.
  if (const CVariantImpQ *pvi = vntAsKind<CVariantImpQ>(vnt.vnt_pviVariantImp)) {
    const Quaternion4f &q = pvi->vi_qValue;
    str += strPrintF(" (%1 %2 %3 %4)", q.x, q.y, q.z, q.w).Text();
  }
  return str;
}
}  // namespace

TEST_F(Variant, DefaultIsVoid) {
  CVariant vnt;
  EXPECT_TRUE(vnt.IsVoid());
  EXPECT_FALSE(vnt.IsValid());
  // Reading a void variant as a number or a string is allowed and gives 0 or the empty string.
  EXPECT_EQ(vnt.GetIndex(), 0);
  EXPECT_EQ(Text(vnt), "");
  EXPECT_STREQ(vnt.GetString().Text(), "");
  EXPECT_EQ(vnt.vnt_pviVariantImp->GetValueType(), nullptr);
  EXPECT_EQ(KindName(vnt), "CVariantImpVoid");
}

TEST_F(Variant, ArithmeticMatrix) {
  // The four operations share this signature, so a table row can name its operation as data.
  typedef CVariant (*Operation)(const CVariant &, const CVariant &);
  const Operation add = &CVariant::Add, sub = &CVariant::Sub, mul = &CVariant::Mul, div = &CVariant::Div;
  // Index sums wrap, INT_MAX + 1 giving INT_MIN, and index division truncates toward zero, -7 / 2
  // giving -3. Index division by zero gives void, float division by zero gives infinity. Adding a
  // string to a number joins their texts. Subtracting a string from a number strips the number's
  // text from the string's front: 5 with "5x" leaves "x", while "x5" stays whole. Void on the
  // right leaves a string as it is but turns an index sum into void.
  struct Case {
    CVariant a;
    Operation op;
    CVariant b;
    CVariant vntExpected;
  } acase[] = {
      {I(7), add, I(2), I(9)},
      {I(INT_MAX), add, I(1), I(INT_MIN)},
      {I(7), add, F(0.5f), F(7.5f)},
      {I(7), add, S("a"), S("7a")},
      {I(7), add, Void(), Void()},
      {I(5), sub, S("5x"), S("x")},
      {I(5), sub, S("x5"), S("x5")},
      {I(5), sub, I(7), I(-2)},
      {I(5), sub, F(0.5f), F(4.5f)},
      {I(6), mul, I(7), I(42)},
      {I(6), mul, F(0.5f), F(3.0f)},
      {I(6), mul, S("2"), Void()},
      {I(7), div, I(2), I(3)},
      {I(-7), div, I(2), I(-3)},
      {I(7), div, F(2.0f), F(3.5f)},
      {I(7), div, I(0), Void()},
      {I(INT_MIN), div, I(-1), I(INT_MIN)},
      {F(1.5f), add, I(2), F(3.5f)},
      {F(1.5f), add, S("x"), S(Text(F(1.5f)).append("x").c_str())},
      {F(1.5f), sub, S(Text(F(1.5f)).append("y").c_str()), S("y")},
      {F(1.5f), sub, F(0.5f), F(1.0f)},
      {F(1.5f), mul, I(2), F(3.0f)},
      {F(3.0f), div, I(2), F(1.5f)},
      {F(1.0f), div, F(0.0f), F(INFINITY)},
      {F(1.0f), mul, V(1, 2, 3), Void()},
      {S("a"), add, I(7), S("a7")},
      {S("a"), add, Void(), S("a")},
      {S("a"), add, V(1, 2, 3), S(("a" + Text(V(1, 2, 3))).c_str())},
      {S("a"), sub, S("a"), Void()},
      {S("a"), mul, I(2), Void()},
      {V(1, 2, 3), add, V(1, 1, 1), V(2, 3, 4)},
      {V(1, 2, 3), sub, V(1, 1, 1), V(0, 1, 2)},
      {V(1, 2, 3), mul, I(2), V(2, 4, 6)},
      {V(2, 4, 6), div, F(2.0f), V(1, 2, 3)},
      {V(1, 2, 3), add, F(1.0f), Void()},
      {Q(0, 0, 1, 0), mul, Q(0, 0, 1, 0), Q(0, 0, 0, -1)},
      {Q(1, 2, 3, 4), mul, Q(5, 6, 7, 8), Q(24, 48, 48, -6)},
      {Q(0, 0, 0, 1), mul, V(0, 0, 0), Q(0, 0, 0, 1)},
      {Q(0, 0, 0, 1), mul, I(2), Void()},
      {Void(), add, I(1), Void()},
      {List({I(1)}), add, List({I(1)}), Void()},
  };
  // For the quaternion row (1 2 3 4) times (5 6 7 8), w is 4 * 8 - 1 * 5 - 2 * 6 - 3 * 7 = -6 and
  // x is 4 * 5 + 1 * 8 + 2 * 7 - 3 * 6 = 24. Swapping the operands would change the x, y and z
  // parts, so the row also fixes the order.
  for (const Case &c : acase) {
    const CVariant vnt = c.op(c.a, c.b);
    // Descriptions are compared because operator== is too lenient and too strict here: it takes
    // index 3 and float 3.0 as equal, and it finds two void variants unequal.
    EXPECT_EQ(Describe(vnt), Describe(c.vntExpected)) << Describe(c.a) << " with " << Describe(c.b);
  }
}

TEST_F(Variant, Negation) {
  EXPECT_EQ(Describe(CVariant::Negate(I(5))), Describe(I(-5)));
  // INT_MIN has no positive counterpart in an INDEX, so negation wraps back to the same value.
  EXPECT_EQ(Describe(CVariant::Negate(I(INT_MIN))), Describe(I(INT_MIN)));
  EXPECT_EQ(Describe(CVariant::Negate(F(1.5f))), Describe(F(-1.5f)));
  EXPECT_EQ(Describe(CVariant::Negate(V(1, -2, 3))), Describe(V(-1, 2, -3)));
  EXPECT_TRUE(CVariant::Negate(S("a")).IsVoid());
  EXPECT_TRUE(CVariant::Negate(Void()).IsVoid());
}

TEST_F(Variant, ComparisonMatrix) {
  const FLOAT fNaN = std::nanf("");
  // Numbers and numeric strings compare by value, and two strings compare without regard to case.
  // Text that is not a number is not taken as 0, or 3 would be greater than "abc". A vector on the
  // left meets a FLOAT or another vector by its length, (3, 4, 0) having length 5, but an index
  // does not qualify. The relation is not symmetric: with the FLOAT on the left, 5 does not equal
  // that vector.
  struct Case {
    CVariant a, b;
    BOOL bEqual, bGreater;
  } acase[] = {
      {I(3), I(3), TRUE, FALSE},
      {I(4), I(3), FALSE, TRUE},
      {I(3), F(3.0f), TRUE, FALSE},
      {I(3), F(2.5f), FALSE, TRUE},
      {I(3), S("3"), TRUE, FALSE},
      {I(3), S("2"), FALSE, TRUE},
      {I(3), S("4"), FALSE, FALSE},
      {I(3), S("abc"), FALSE, FALSE},
      {F(5.0f), I(5), TRUE, FALSE},
      {F(2.5f), I(2), FALSE, TRUE},
      {F(2.5f), S("2"), FALSE, TRUE},
      {F(2.5f), S("x"), FALSE, FALSE},
      {F(fNaN), F(fNaN), FALSE, FALSE},
      {F(2.5f), S(Text(F(2.5f)).c_str()), TRUE, FALSE},
      {S("ABC"), S("abc"), TRUE, FALSE},
      {S("b"), S("A"), FALSE, TRUE},
      {S("7"), I(7), TRUE, FALSE},
      {S("7"), V(7, 0, 0), FALSE, FALSE},
      {V(3, 4, 0), F(5.0f), TRUE, FALSE},
      {F(5.0f), V(3, 4, 0), FALSE, FALSE},
      {V(3, 4, 0), F(4.0f), FALSE, TRUE},
      {V(3, 4, 0), V(0, 0, 4), FALSE, TRUE},
      {V(1, 2, 3), V(1, 2, 3), TRUE, FALSE},
      {V(1, 2, 3), I(1), FALSE, FALSE},
      {Q(1, 2, 3, 4), Q(1, 2, 3, 4), TRUE, FALSE},
      {Q(1, 2, 3, 4), Q(1, 2, 3, 5), FALSE, FALSE},
      {QV({0, 0, 0, 1}, {1, 2, 3}), QV({0, 0, 0, 1}, {1, 2, 3}), TRUE, FALSE},
      {QV({0, 0, 0, 1}, {1, 2, 3}), QV({0, 0, 0, 1}, {1, 2, 4}), FALSE, FALSE},
      {Void(), Void(), FALSE, FALSE},
      {I(1), Void(), FALSE, FALSE},
      {List({I(1), S("a")}), List({F(1.0f), S("A")}), TRUE, FALSE},
      {List({I(1)}), List({I(1), I(2)}), FALSE, FALSE},
      // The operand's element decides: a FLOAT never equals a vector.
      {List({V(3, 4, 0)}), List({F(5.0f)}), FALSE, FALSE},
      {List({F(5.0f)}), List({V(3, 4, 0)}), TRUE, FALSE},
  };
  // Lists must have equal counts and compare element by element with the sides exchanged. A list
  // of (3, 4, 0) against a list of 5.0 therefore asks whether 5.0 equals the vector, which is
  // FALSE, although the vector alone equals 5.0.
  for (const Case &c : acase) {
    const std::string strCase = Describe(c.a) + " vs " + Describe(c.b);
    EXPECT_EQ(c.a == c.b, bool(c.bEqual)) << strCase;
    // Inequality is the plain negation of equality, so two void variants, which are not equal,
    // count as different.
    EXPECT_EQ(c.a != c.b, !c.bEqual) << strCase;
    // Less-than swaps the operands of greater-than, and the inclusive orders negate it. Values
    // that cannot be ordered thus satisfy both <= and >=; NaN <= NaN is TRUE here, unlike with
    // plain floats.
    EXPECT_EQ(c.a > c.b, bool(c.bGreater)) << strCase;
    // The other orders are made from IsGreater of one side or the other.
    EXPECT_EQ(c.b<c.a, c.a> c.b) << strCase;
    EXPECT_EQ(c.a <= c.b, !(c.a > c.b)) << strCase;
    EXPECT_EQ(c.b >= c.a, !(c.a > c.b)) << strCase;
  }
}

TEST_F(Variant, RotationsRefuseWhatTheyCannotDoAndLogIt) {
  const CVariant q = Q(0, 0, 0, 1), qv = QV({0, 0, 0, 1}, {0, 0, 0});
  struct Case {
    // Each closure captures q and qv by reference and may be called repeatedly, which the loop
    // below needs to count the messages.
    std::function<BOOL(void)> fTry;  // TRUE when the result is void (or FALSE)
    const char *strMessage;
  } acase[] = {
      {[&] { return CVariant::Add(q, q).IsVoid(); }, "Quaternion variant can't perform adding"},
      {[&] { return CVariant::Sub(q, q).IsVoid(); }, "Quaternion variant can't perform subtraction"},
      {[&] { return CVariant::Div(q, I(2)).IsVoid(); }, "Quaternion variant can't perform division"},
      {[&] { return CVariant::Negate(q).IsVoid(); }, "Quaternion variant can't perform negation"},
      {[&] { return BOOL(!(q > q)); }, "Quaternion variant doesn't have \"is greater\" operator"},
      {[&] { return CVariant::Add(qv, I(1)).IsVoid(); }, "QuatVect variant can't perform adding"},
      {[&] { return CVariant::Sub(qv, qv).IsVoid(); }, "QuatVect variant can't perform subtraction"},
      {[&] { return CVariant::Div(qv, qv).IsVoid(); }, "QuatVect variant can't perform division"},
      {[&] { return CVariant::Negate(qv).IsVoid(); }, "QuatVect variant can't perform negation"},
      {[&] { return BOOL(!(qv > qv)); }, "QuatVect variant doesn't have \"is greater\" operator"},
  };
  for (const Case &c : acase) {
    const std::string strLine = std::string(c.strMessage) + "\n";
    // The lines of these tries alone: the console's history is bounded.
    CConsoleCapture ccTries;
    EXPECT_TRUE(c.fTry()) << c.strMessage;
    // Logged as an error each time it is attempted.
    c.fTry();
    // Two attempts must give two lines. A message that was reported just once per run would fail
    // here.
    EXPECT_EQ(CountOccurrences(ccTries.Text(), strLine), 2u) << c.strMessage;
    ULONG ulType = 0;
    CString strLast;
    conGetHistoryLine(0, ulType, strLast);
    EXPECT_EQ(ulType, ULONG(CMT_ERROR));
  }
}

TEST_F(Variant, PlacementComposition) {
  const Quaternion4f qIdentity = {0, 0, 0, 1};
  // Identity with identity.
  CVariant vnt = CVariant::Mul(QV(qIdentity, {0, 0, 0}), QV(qIdentity, {0, 0, 0}));
  EXPECT_TRUE(vnt.GetPlacement() == (QuatVect{qIdentity, {0, 0, 0}}));
  // A product of zero length gives the identity rotation; the matrix of the
  // zero quaternion, written out without normalizing, is the identity.
  vnt = CVariant::Mul(QV({0, 0, 0, 0}, {1, 2, 3}), QV(qIdentity, {1, 1, 1}));
  // The zero quaternion's matrix leaves (1, 1, 1) as it is, so the position is (1, 2, 3) + (1, 1,
  // 1) = (2, 3, 4). A normalization that divided by the zero length would spoil the rotation
  // instead.
  EXPECT_TRUE(vnt.GetPlacement() == (QuatVect{qIdentity, {2, 3, 4}}));
  // A quarter turn about Z moves B's offset (1, 0, 0) to (0, 1, 0); the
  // rotations multiply and are normalized.
  const FLOAT fHalf = std::sqrt(0.5f);
  // B's rotation has length 2 on purpose. The raw product has z = 2 and w = 0, and normalizing
  // brings z to 1. The position is A's (1, 0, 0) plus B's turned offset (0, 1, 0), so (1, 1, 0).
  vnt = CVariant::Mul(QV({0, 0, fHalf, fHalf}, {1, 0, 0}), QV({0, 0, 2 * fHalf, 2 * fHalf}, {1, 0, 0}));
  const QuatVect qv = vnt.GetPlacement();
  EXPECT_NEAR(qv.q.z, 1.0f, 1e-6f);
  EXPECT_NEAR(qv.q.w, 0.0f, 1e-6f);
  EXPECT_NEAR(qv.v.x, 1.0f, 1e-6f);
  EXPECT_NEAR(qv.v.y, 1.0f, 1e-6f);
  EXPECT_NEAR(qv.v.z, 0.0f, 1e-6f);
}

TEST_F(Variant, TextForms) {
  EXPECT_EQ(Text(I(-12)), "-12");
  EXPECT_EQ(Text(S("Abc")), "Abc");
  // Expected float texts come from strPrintF itself, so the test fixes the layout and separators
  // without depending on how many digits the formatter writes.
  EXPECT_EQ(Text(F(1.5f)), std::string(strPrintF("%1", 1.5).Text()));
  EXPECT_EQ(Text(V(1, 2.5f, -3)), std::string(strPrintF("%1, %2, %3", 1.0, 2.5, -3.0).Text()));
  EXPECT_EQ(Text(Q(0, 0, 0, 1)), "0, 0, 0");
  EXPECT_EQ(Text(QV({0, 0, 0, 1}, {1, 2, 3})), "Pos = 1, 2, 3 Rot = 0, 0, 0");
  // The shown angles use degrees; a quarter turn about Y is a heading of 90.
  const FLOAT fHalf = std::sqrt(0.5f);
  // The heading is the x component of the returned angles. A tolerance is needed because the
  // square root and the conversion to degrees both round.
  const Vector3f vHPB = vntQuatToDegrees({0, fHalf, 0, fHalf});
  EXPECT_NEAR(vHPB.x, 90.0f, 1e-3f);
  // A list has no text form and prints as nothing, even when it has elements.
  EXPECT_EQ(Text(List({I(1)})), "");
  EXPECT_EQ(Text(CVariant::FromResource(nullptr)), "NULL resource.");
  // The object's address as the formatter writes "#08X".
  CVntBase *pobj = new (mdGetType<CVntBase>()) CVntBase;
  const std::string strAddress = strPrintF("%1", strFmt(UQUAD(uintptr_t(pobj)), "#08X")).Text();
  // The text is headed by the type stored in the handle, not by the object's own class, so a
  // handle made with a null type says so.
  EXPECT_EQ(Text(CVariant::FromHandle(CMetaHandle(pobj, nullptr))), "NULL data type: " + strAddress);
  EXPECT_EQ(Text(CVariant::FromMetaPointer(CMetaPointer(mdGetType<CVntBase>(), pobj))), "CVntBase: " + strAddress);
  // Deleted only after both texts were made, since the handle has to lead to a live object for its
  // address to be shown.
  memDeleteObject(pobj);
  EXPECT_EQ(Text(CVariant::FromHandle(CMetaHandle())),
            "NULL data type: " + std::string(strPrintF("%1", strFmt(UQUAD(0), "#08X")).Text()));
}

TEST_F(Variant, ValueTypes) {
  // A handle or a pointer reports the type it was declared with, even when it refers to no object.
  // A null resource has no value type, just like void.
  struct Case {
    CVariant vnt;
    const char *strType;  // null for none
  } acase[] = {
      {Void(), nullptr},
      {I(1), "INDEX"},
      {F(1), "FLOAT"},
      {S("a"), "CString"},
      {List({}), "CVariantList"},
      {CVariant::FromHandle(CMetaHandle(nullptr, mdGetType<CVntLeft>())), "CVntLeft"},
      {CVariant::FromMetaPointer(CMetaPointer(mdGetType<CVntRight>(), nullptr)), "CVntRight"},
      {CVariant::FromResource(nullptr), nullptr},
  };
  for (const Case &c : acase) {
    CDataType *pdt = c.vnt.vnt_pviVariantImp->GetValueType();
    if (c.strType == nullptr) {
      EXPECT_EQ(pdt, nullptr) << KindName(c.vnt);
    } else {
      // The assertion stops the test before the next line would read a name through a null type.
      ASSERT_NE(pdt, nullptr) << KindName(c.vnt);
      EXPECT_STREQ(pdt->GetName().GetText(), c.strType);
    }
  }
}

TEST_F(Variant, ReadersGiveNeutralValuesForOtherKinds) {
  // The readers do not convert. The string "7" equals index 7 in a comparison, yet GetIndex gives
  // 0 for it because the kind is string.
  const CVariant vnt = S("7");
  EXPECT_EQ(vnt.GetIndex(), 0);
  EXPECT_EQ(vnt.GetFloat(), 0.0f);
  // EXPECT_EQ on two Text() results compares addresses, so this asks for the same buffer that a
  // default CString uses, not merely for equal characters.
  EXPECT_EQ(I(7).GetString().Text(), CString().Text());
  EXPECT_EQ(vnt.GetHandle().mh_ulHandle, 0u);
  EXPECT_EQ(vnt.GetMetaPointer().mp_pvObject, nullptr);
  EXPECT_EQ(vnt.GetResource().Get(), nullptr);
  EXPECT_EQ(vnt.GetVariantList(), nullptr);
  EXPECT_TRUE(vnt.GetVector() == (Vector3f{0, 0, 0}));
  EXPECT_TRUE(vnt.GetQuaternion() == MTH_IDENTITYQUAT);
  EXPECT_TRUE(vnt.GetPlacement() == (QuatVect{MTH_IDENTITYQUAT, {0, 0, 0}}));
  const CStaticStackArray<CMetaHandle> amh = vnt.GetHandleArray();
  EXPECT_EQ(amh.Count(), 0);
  // Even the neutral array comes with a grow step of 16, ready for a caller to push entries.
  EXPECT_EQ(amh.ssa_ctGrowStep, 16);
  EXPECT_EQ(vnt.GetHandleCount(), 0);
  EXPECT_EQ(vnt.GetObjects().Count(), 0);
  // A variant without implementation, as a file may leave one, reads as void.
  CVariant vntEmpty;
  // The real implementation is set aside and put back at the end, so that the destructor still has
  // it to free.
  CVariantImp *pvi = vntEmpty.vnt_pviVariantImp;
  vntEmpty.vnt_pviVariantImp = nullptr;
  EXPECT_FALSE(vntEmpty.IsValid());
  // Such a variant is neither valid nor void, so !IsVoid() alone does not mean that there is a
  // value. Operators accept it, and a copy made from it becomes a proper void variant.
  EXPECT_FALSE(vntEmpty.IsVoid());
  EXPECT_EQ(vntEmpty.GetIndex(), 0);
  EXPECT_TRUE(CVariant::Add(vntEmpty, I(1)).IsVoid());
  EXPECT_FALSE(vntEmpty == vntEmpty);
  EXPECT_TRUE(CVariant(vntEmpty).IsVoid());
  vntEmpty.vnt_pviVariantImp = pvi;
}

TEST_F(Variant, KindTestsAreExact) {
  // The order matches that of the tests in abKind below, because the check expects a match exactly
  // where both indices are equal. A new kind has to be added at the same place in both.
  const CVariant avnt[] = {Void(),
                           I(1),
                           F(1),
                           S(""),
                           CVariant::FromHandle(CMetaHandle()),
                           CVariant::FromMetaPointer(CMetaPointer()),
                           CVariant::FromResource(nullptr),
                           CVariant::FromObjects(CStaticStackArray<CObject *>())};
  for (INDEX i = 0; i < ARRAYCOUNT(avnt); i++) {
    const BOOL abKind[] = {avnt[i].IsVoid(),   avnt[i].IsIndex(),       avnt[i].IsFloat(),    avnt[i].IsString(),
                           avnt[i].IsHandle(), avnt[i].IsMetaPointer(), avnt[i].IsResource(), avnt[i].IsHandleArray()};
    for (INDEX j = 0; j < ARRAYCOUNT(abKind); j++) EXPECT_EQ(abKind[j], BOOL(i == j)) << i << " " << j;
  }
  // IsArray tells a handle array from a list: a variant list holds several values but does not
  // count as an array.
  EXPECT_TRUE(CVariant::FromObjects(CStaticStackArray<CObject *>()).vnt_pviVariantImp->IsArray());
  EXPECT_FALSE(List({}).vnt_pviVariantImp->IsArray());
}

TEST_F(Variant, HandlesAndHandleArrays) {
  CVntLeft *pLeft = new (mdGetType<CVntLeft>()) CVntLeft;
  CVntRight *pRight = new (mdGetType<CVntRight>()) CVntRight;
  // pGone exists to be deleted while a handle and an array entry still refer to it.
  CVntLeft *pGone = new (mdGetType<CVntLeft>()) CVntLeft;
  const CVariant vntLeft = CVariant::FromHandle(CMetaHandle(pLeft, mdGetType<CVntLeft>()));
  const CVariant vntGone = CVariant::FromHandle(CMetaHandle(pGone, mdGetType<CVntLeft>()));
  CStaticStackArray<CObject *> apobj;
  apobj.Push() = pLeft;
  apobj.Push() = nullptr;
  apobj.Push() = pRight;
  apobj.Push() = pGone;
  // The array is made while pGone is still alive. Deleting the object afterwards leaves an entry
  // that has a handle and a type but no object.
  const CVariant vntArray = CVariant::FromObjects(apobj);
  memDeleteObject(pGone);

  EXPECT_TRUE(vntLeft.IsValid());
  EXPECT_FALSE(vntGone.IsValid());
  // Two stale or empty handles name the same (no) object.
  EXPECT_TRUE(vntGone == CVariant::FromHandle(CMetaHandle()));
  // Equality looks at the object and not at the declared type, so CVntLeft and CVntBase handles to
  // one object are equal.
  EXPECT_TRUE(vntLeft == CVariant::FromHandle(CMetaHandle(pLeft, mdGetType<CVntBase>())));
  EXPECT_FALSE(vntLeft > vntLeft);

  ASSERT_EQ(vntArray.GetHandleCount(), 4);
  // The entry's type was taken from the object's own class, as the array was filled through
  // CObject pointers. The null entry has neither handle nor type.
  EXPECT_EQ(vntArray.GetHandleAt(0).mh_pdtType, mdGetType<CVntLeft>());
  EXPECT_EQ(vntArray.GetHandleAt(1).mh_ulHandle, 0u);
  EXPECT_EQ(vntArray.GetHandleAt(1).mh_pdtType, nullptr);
  // The nearest common class of the typed entries.
  EXPECT_EQ(vntArray.vnt_pviVariantImp->GetValueType(), mdGetType<CVntBase>());
  // The stale entry still counts as a member. Of the four, only pLeft and pRight are valid, and
  // that is enough for the array as a whole to be valid.
  EXPECT_EQ(Text(vntArray), "Meta handle array: 4 members, 2 are valid");
  EXPECT_TRUE(vntArray == CVariant(vntArray));
  EXPECT_TRUE(vntArray.IsValid());

  const CStaticStackArray<CObject *> apobjBack = vntArray.GetObjects();
  ASSERT_EQ(apobjBack.Count(), 4);
  EXPECT_EQ(apobjBack[0], pLeft);
  EXPECT_EQ(apobjBack[1], nullptr);
  EXPECT_EQ(apobjBack[2], pRight);
  // The object deleted earlier comes back as null, so the positions of the other entries do not
  // shift.
  EXPECT_EQ(apobjBack[3], nullptr);
  // A single handle reads as an array of one, which lets callers treat one object and a group
  // alike.
  ASSERT_EQ(vntLeft.GetObjects().Count(), 1);
  EXPECT_EQ(vntLeft.GetObjects()[0], pLeft);

  // An index outside the array gives the empty handle, reporting once.
  {
    CConsoleCapture ccReports;
    EXPECT_EQ(vntArray.GetHandleAt(4).mh_ulHandle, 0u);
    EXPECT_EQ(vntArray.GetHandleAt(-1).mh_ulHandle, 0u);
    // Two wrong indices leave one report, so the line cannot be used to count how often the
    // mistake happened.
    EXPECT_EQ(ccReports.Count("Code guard was activated"), 1u);
  }

  // Entries without type give no common type; an empty array is not valid.
  CStaticStackArray<CObject *> apobjNone;
  apobjNone.Push() = nullptr;
  EXPECT_EQ(CVariant::FromObjects(apobjNone).vnt_pviVariantImp->GetValueType(), nullptr);
  EXPECT_EQ(Text(CVariant::FromObjects(apobjNone)), "Meta handle array: 1 members, 0 are valid");
  EXPECT_FALSE(CVariant::FromObjects(CStaticStackArray<CObject *>()).IsValid());
  memDeleteObject(pLeft);
  memDeleteObject(pRight);
}

TEST_F(Variant, ResourcesResolveTheirProxiesInPlace) {
  CVntResource *prs = new (nullptr) CVntResource;
  CVntProxy *pproxy = new (nullptr) CVntProxy;
  // The proxy now holds the sole reference to prs. The test keeps raw pointers, which do not add
  // to the counts checked below.
  pproxy->vp_prsTarget = prs;
  CVariant vnt = CVariant::FromResource(Ptr<CResource>(pproxy));
  EXPECT_EQ(pproxy->GetRefCount(), 1);
  EXPECT_EQ(prs->GetRefCount(), 1);
  EXPECT_TRUE(vnt.IsResource());
  // Reading the variant has replaced the proxy by its target by now. The proxy is freed in the
  // process, so pproxy must not be used from here on.
  EXPECT_TRUE(vnt.IsValid());
  // The proxy has gone (its last reference was the variant's) and the
  // variant holds the resource.
  EXPECT_EQ(prs->GetRefCount(), 1);
  EXPECT_EQ(vnt.GetResource().Get(), prs);
  EXPECT_TRUE(vnt == CVariant::FromResource(Ptr<CResource>(prs)));
  EXPECT_FALSE(vnt == CVariant::FromResource(nullptr));
  EXPECT_EQ(Text(vnt), "");
  const CVariant vntCopy = vnt;
  // Copying a resource variant adds a reference and does not duplicate the resource, in contrast
  // to strings and lists.
  EXPECT_EQ(prs->GetRefCount(), 2);
}

TEST_F(Variant, CopiesAreDeepAndImplementationsAccounted) {
  CDataTypeMemory &dtm = mdGetType<CVariantImpString>()->dt_mcMemory;
  // The counter belongs to the type and may start above zero, so the checks below work with
  // differences from this value.
  const SLONG ctBefore = dtm.dtm_ctLive;
  {
    CVariant vnt = S("abc");
    CVariant vntCopy = vnt;
    // Self-assignment must not free the string before copying it; the text is checked right after.
    vnt = vnt;
    EXPECT_STREQ(vnt.GetString().Text(), "abc");
    EXPECT_NE(vntCopy.vnt_pviVariantImp, vnt.vnt_pviVariantImp);
    EXPECT_EQ(dtm.dtm_ctLive, ctBefore + 2);
    // Assigning another kind frees the old string implementation, leaving the one in vnt.
    vntCopy = I(3);
    EXPECT_EQ(dtm.dtm_ctLive, ctBefore + 1);
    // A list holding a list copies every element.
    CVariant vntList = List({vnt, List({vnt})});
    CVariant vntListCopy = vntList;
    // The string in vnt is one. The list holds two strings, one directly and one in the inner
    // list, and its copy holds two more, which makes 1 + 2 + 2 = 5.
    EXPECT_EQ(dtm.dtm_ctLive, ctBefore + 5);
    EXPECT_TRUE(vntListCopy == vntList);
  }
  // The block has ended and its variants are destroyed, so a higher count here would mean a lost
  // implementation.
  EXPECT_EQ(dtm.dtm_ctLive, ctBefore);
}

TEST_F(Variant, ListGrowsBySixteen) {
  // A new list owns no storage. The first Add makes room for 16 variants, and Count tells used
  // entries apart from allocated ones.
  CVariantList vl;
  EXPECT_EQ(vl.vl_avnt.ssa_saStorage.Count(), 0);
  vl.Add(I(0));
  EXPECT_EQ(vl.vl_avnt.ssa_saStorage.Count(), 16);
  // Allocated slots hold void values until assigned.
  EXPECT_TRUE(vl.vl_avnt.ssa_saStorage[15].IsVoid());
  for (INDEX i = 1; i < 16; i++) vl.Add(I(i));
  EXPECT_EQ(vl.vl_avnt.ssa_saStorage.Count(), 16);
  // The seventeenth is a clone of an element of the list itself.
  vl.Add(*vl.GetAt(3));
  // Growing moves the list to new storage while the argument still refers to an element in the old
  // one. The copy of element 3 must therefore be secured before the old storage goes.
  EXPECT_EQ(vl.vl_avnt.ssa_saStorage.Count(), 32);
  ASSERT_EQ(vl.Count(), 17);
  for (INDEX i = 0; i < 16; i++) EXPECT_EQ(vl.GetAt(i)->GetIndex(), i);
  EXPECT_EQ(vl.GetAt(16)->GetIndex(), 3);

  CVariantList vlCopy;
  vlCopy = vl;
  // Copying a list takes over the allocated size of 32 along with the 17 used entries.
  EXPECT_EQ(vlCopy.vl_avnt.ssa_saStorage.Count(), 32);
  EXPECT_TRUE(vlCopy.IsEqual(vl));
  // A clone is needed because the temporary S("x") frees its own implementation at the end of the
  // statement. Changing the copy must leave element 0 of vl at 0.
  vlCopy.GetAt(0)->SetImp(S("x").vnt_pviVariantImp->Clone());
  EXPECT_FALSE(vlCopy.IsEqual(vl));
  EXPECT_EQ(vl.GetAt(0)->GetIndex(), 0);

  // Outside the used entries there is no element.
  EXPECT_EQ(vl.GetAt(17), nullptr);
  // Clear gives the storage back as well as the entries, so the next Add starts again from
  // nothing.
  vl.Clear();
  EXPECT_EQ(vl.Count(), 0);
  EXPECT_EQ(vl.vl_avnt.ssa_saStorage.Count(), 0);
}

TEST_F(Variant, GroupsOfObjects) {
  CVntLeft *apobj[4];
  for (CVntLeft *&pobj : apobj) pobj = new (mdGetType<CVntLeft>()) CVntLeft;
  // Looks the object up on each call, so the result follows later changes to apobj.
  auto Handle = [&](INDEX i) { return hdlPointerToHandle(apobj[i]); };
  auto Group = [&](std::initializer_list<INDEX> ai) {
    CStaticStackArray<CObject *> apobjGroup;
    for (INDEX i : ai) apobjGroup.Push() = apobj[i];
    return CVariant::FromObjects(apobjGroup);
  };
  // Writes a group as the digits of its members, in order, which makes order and duplicates
  // visible in one string. For the removal below, {0, 1, 2, 3} without 0 becomes {3, 1, 2}, as the
  // last member fills the place, and without 3 it becomes {2, 1}, shown as "21".
  auto Members = [&](const CVariant &vnt) {
    std::string str;
    for (INDEX i = 0; i < macGetMembersCount(vnt); i++) {
      const ULONG hobMember = macGetMember(vnt, i);
      for (INDEX j = 0; j < 4; j++) {
        if (hobMember == Handle(j)) str += char('0' + j);
      }
    }
    return str;
  };
  const CVariant vntOne = CVariant::FromHandle(CMetaHandle(apobj[2], mdGetType<CVntLeft>()));
  EXPECT_EQ(macGetMembersCount(vntOne), 1);
  EXPECT_EQ(macGetMembersCount(CVariant()), 0);
  EXPECT_EQ(macGetMemberIndex(Group({0, 1, 2}), Handle(2)), 2);
  EXPECT_EQ(macGetMemberIndex(Group({0, 1}), Handle(2)), -1);
  // A zero handle is not found here because this group has no null entry.
  EXPECT_EQ(macGetMemberIndex(Group({0, 1}), 0), -1);
  EXPECT_TRUE(macIsMember(vntOne, Handle(2)));
  EXPECT_FALSE(macIsMember(vntOne, Handle(1)));

  // New members follow the old ones, each once; a void group starts empty.
  EXPECT_EQ(Members(macAddToGroup(Group({0, 1}), Group({1, 3, 3, 2}))), "0132");
  // Adding to a void variant turns it into a group with just the new member; a single handle
  // serves as the group to add.
  EXPECT_EQ(Members(macAddToGroup(CVariant(), vntOne)), "2");
  // The last member fills each removed member's place.
  EXPECT_EQ(Members(macRemoveFromGroup(Group({0, 1, 2, 3}), Group({0, 3}))), "21");
  // Removing an object that is not a member changes neither the content nor the order.
  EXPECT_EQ(Members(macRemoveFromGroup(Group({0, 1}), vntOne)), "01");

  EXPECT_EQ(macGetMember(Group({0, 1}), 5), 0u);
  // The warning shows the member count, not the index asked for.
  EXPECT_NE(ConsoleText().find("GetMember() macro function called on variable with member index out of range (=2)\n"),
            std::string::npos);

  // A freed member stays a member, a null entry: found by a stale handle,
  // added once, removed like any other.
  const CVariant vntWithFreed = Group({0, 3, 1});
  // The handle has to be taken while the object lives, since it can no longer be derived from the
  // pointer after the deletion.
  const ULONG hobFreed = Handle(3);
  memDeleteObject(apobj[3]);
  // Clearing the slot keeps the loop at the end from deleting the object twice and Handle from
  // working on a freed pointer.
  apobj[3] = nullptr;
  EXPECT_EQ(macGetMembersCount(vntWithFreed), 3);
  EXPECT_EQ(macGetMember(vntWithFreed, 1), 0u);
  // A stale handle refers to no object, as does the null entry at index 1, and so the two match.
  EXPECT_EQ(macGetMemberIndex(vntWithFreed, hobFreed), 1);
  EXPECT_EQ(macGetMembersCount(macAddToGroup(Group({0}), vntWithFreed)), 3);
  // Adding the group to itself gives no new members, so the null entry is recognized as present
  // like the other two.
  EXPECT_EQ(macGetMembersCount(macAddToGroup(vntWithFreed, vntWithFreed)), 3);
  // The empty handle matches the null entry in the middle. The last member, 1, moves into its
  // place, which leaves "01".
  EXPECT_EQ(Members(macRemoveFromGroup(vntWithFreed, CVariant::FromHandle(CMetaHandle()))), "01");
  for (CVntLeft *pobj : apobj) {
    if (pobj != nullptr) memDeleteObject(pobj);
  }
}
