/*
 * Checks the structure hash of type records and the texts made from types, platform masks and file
 * names. The fixture registers the built-in types first, since the tests refer to FLOAT and SLONG
 * by name. Class cases go through ClassHash, which builds a fresh record per call, so two hashes
 * can differ only through the fields that were varied. Fixed values and a bitwise reference pin
 * the checksum itself, while later tests compare types with one another.
 */
#include "core/meta/types/type_hash.h"

#include <gtest/gtest.h>

#include "core/meta/types/builtin_types.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/type_names.h"
#include "core/meta/types/type_registry.h"
#include "tests/core/meta/meta_test_support.h"

namespace {
class TypeHash : public ::testing::Test {
protected:
  void SetUp() override { mdRegisterBuiltInTypes(); }
};

// A one-member class record, as one declaration would make it.
struct ClassShape {
  const char *strMember;
  const char *strCaption;
  const char *strID;
  SLONG slOffset;
  ULONG ulFlags;
  const char *strType;
};
// Builds a new one-member class of size 8 under the same name on each call and hashes it without
// registering it. AddMember takes the type first and the caption last, unlike the field order of
// ClassShape.
ULONG ClassHash(const ClassShape &cs) {
  CDataType_Struct *pdts = NewTypeRecord<CDataType_Struct>("SThShape", 1, nullptr, 0UL, 8, CDataTypeRef());
  pdts->AddMember(CDataTypeRef(cs.strType), cs.strMember, cs.strID, cs.slOffset, cs.ulFlags, cs.strCaption);
  return mdGetTypeHash(pdts);
}
}  // namespace

TEST_F(TypeHash, CrcIsTheStandardOne) {
  // mdUpdateCRC takes and returns the raw register, so the caller supplies the all-ones start and
  // does the final inversion; only then does the well-known check value for these nine digits
  // appear.
  EXPECT_EQ(~mdUpdateCRC(0xFFFFFFFFu, "123456789", 9), 0xCBF43926u);
  // Name, kind, version, size, flags and endian unit, the numbers most
  // significant byte first: the same value on every run and every build.
  CDataType_Simple *pdts = NewTypeRecord<CDataType_Simple>("ThStable", 1, nullptr, 1UL, 4);
  EXPECT_EQ(mdGetTypeHash(pdts), 0x58E17EAAu);
  EXPECT_EQ(mdGetTypeHash(static_cast<CDataType *>(nullptr)), 0u);
}

TEST_F(TypeHash, CrcOfEveryLengthAndHashesOfClassesStayTheSame) {
  // Any length from any register, against the byte at a time definition.
  UBYTE aub[40];
  for (INDEX i = 0; i < 40; i++) aub[i] = UBYTE(i * 37 + 11);
  for (const ULONG ulStart : {0xFFFFFFFFu, 0x12345678u}) {
    // Length 0 is included and must hand the start register back unchanged.
    for (size_t ct = 0; ct <= sizeof(aub); ct++) {
      ULONG ulExpected = ulStart;
      for (size_t i = 0; i < ct; i++) {
        // The reference mixes a byte into the low end and shifts right eight times, folding in the
        // reflected polynomial whenever a 1 drops out.
        ulExpected ^= aub[i];
        for (INDEX iBit = 0; iBit < 8; iBit++)
          ulExpected = (ulExpected & 1) ? 0xEDB88320u ^ (ulExpected >> 1) : ulExpected >> 1;
      }
      EXPECT_EQ(mdUpdateCRC(ulStart, aub, ct), ulExpected) << ct;
    }
  }
  // Stored files carry these hashes: a class's numbers and its members'
  // types enter as they always did.
  const struct {
    ClassShape cs;
    ULONG ulHash;
  } aCases[] = {
      {{"m_slA", "", "1", 0, 0, "SLONG"}, 0x8B03F43Cu},
      {{"m_slA", "", "1", 4, SMF_EDIT, "SLONG"}, 0x1F2D1EBFu},
      {{"m_fB", "", "2", 12, 0, "FLOAT"}, 0x16837A47u},
  };
  for (const auto &c : aCases) EXPECT_EQ(ClassHash(c.cs), c.ulHash) << c.cs.strMember;
}

TEST_F(TypeHash, LayoutCountsNamesDoNot) {
  // Each row below changes one field of this base. Member name, caption and ID may change freely;
  // offset, flags and member type must alter the hash.
  const ClassShape csBase = {"m_slA", "", "1", 0, 0, "SLONG"};
  const ULONG ulBase = ClassHash(csBase);
  const struct {
    ClassShape cs;
    bool bSame;
  } aCases[] = {
      {{"m_slRenamed", "", "1", 0, 0, "SLONG"}, true},   {{"m_slA", "Caption", "1", 0, 0, "SLONG"}, true},
      {{"m_slA", "", "7", 0, 0, "SLONG"}, true},         {{"m_slA", "", "1", 4, 0, "SLONG"}, false},
      {{"m_slA", "", "1", 0, SMF_EDIT, "SLONG"}, false}, {{"m_slA", "", "1", 0, 0, "FLOAT"}, false},
  };
  for (const auto &c : aCases) {
    EXPECT_EQ(ClassHash(c.cs) == ulBase, c.bSame) << c.cs.strMember << " " << c.cs.slOffset << " " << c.cs.strType;
  }
}

TEST_F(TypeHash, PointersHashTheirNameAndLinkingLeavesItAlone) {
  CDataType_Struct *pdtsSmall = NewTypeRecord<CDataType_Struct>("SThTarget", 1, nullptr, 0UL, 4, CDataTypeRef());
  CDataType_Struct *pdtsLarge = NewTypeRecord<CDataType_Struct>("SThTarget", 1, nullptr, 0UL, 64, CDataTypeRef());
  // Equal target hashes would make the pointer comparison below prove nothing, so the test stops
  // here if sizes 4 and 64 hash alike.
  ASSERT_NE(mdGetTypeHash(pdtsSmall), mdGetTypeHash(pdtsLarge));
  auto PointerHash = [](const char *strName, CDataType *pdtTarget) {
    return mdGetTypeHash(NewTypeRecord<CDataType_Pointer>(strName, 1, nullptr, 0UL, CDataTypeRef(pdtTarget)));
  };
  EXPECT_EQ(PointerHash("SThTarget*", pdtsSmall), PointerHash("SThTarget*", pdtsLarge));
  EXPECT_NE(PointerHash("SThTarget*", pdtsSmall), PointerHash("SThOther*", pdtsSmall));

  // Linking marks the type before it hashes it.
  CDataType_Struct *pdtsLinked = NewTypeRecord<CDataType_Struct>("SThLinked", 1, nullptr, 0UL, 4, CDataTypeRef());
  // This twin is not linked, so it gives the hash without DTF_LINKED; the equality below shows
  // that the flag stays out of the number.
  CDataType_Struct *pdtsPlain = NewTypeRecord<CDataType_Struct>("SThLinked", 1, nullptr, 0UL, 4, CDataTypeRef());
  mdRegisterDataType(pdtsLinked);
  EXPECT_TRUE(mdLinkDataType(CDataTypeRef(pdtsLinked), "test"));
  EXPECT_TRUE(pdtsLinked->dt_ulFlags & DTF_LINKED);
  EXPECT_NE(pdtsLinked->dt_ulStructureHash, 0u);
  EXPECT_EQ(pdtsLinked->dt_ulStructureHash, mdGetTypeHash(pdtsPlain));
  mdUnregisterDataType(pdtsLinked);
}

TEST_F(TypeHash, NamesAndIdentifiers) {
  CDataType *pdtFloat = mdFindDataTypeByName("FLOAT");
  // The expected name of a function joins return type, underscore, function name and argument
  // types, here FLOAT_mthAbsFFLOAT, while its identifier is the bare name.
  CDataType_Function *pdtfn =
      NewTypeRecord<CDataType_Function>("mthAbsF", 1, nullptr, 0UL, CDataTypeRef(), CDataTypeRef(pdtFloat));
  pdtfn->dtfn_aargArguments.New(1);
  pdtfn->dtfn_aargArguments[0].arg_dtrType = CDataTypeRef(pdtFloat);
  const SLONG aslDimensions[] = {2, 3};
  CDataType *pdtArray = NewTypeRecord<CDataType_Array>("FLOAT[2][3]", 1, nullptr, 0UL, 24, CDataTypeRef(pdtFloat),
                                                       INDEX(2), aslDimensions);
  CDataType *pdtAlias = NewTypeRecord<CDataType_Typedef>("ThMeters", 1, nullptr, 0UL, CDataTypeRef(pdtFloat));
  CDataType *pdtClass = NewTypeRecord<CDataType_Struct>("CThThing", 1, nullptr, 0UL, 8, CDataTypeRef());
  // bExpand puts an alias's target in its place. In the smart pointer row this reaches the name,
  // Ptr<FLOAT>, but the identifier keeps ThMeters. A pointer to an undeclared type is still named
  // from its reference.
  const struct {
    CDataType *pdt;
    BOOL bExpand;
    const char *strName;
    const char *strIdentifier;
  } aCases[] = {
      {NewTypeRecord<CDataType_Pointer>("CThMissing*", 1, nullptr, 0UL, CDataTypeRef("CThMissing")), FALSE,
       "CThMissing*", "CThMissing"},
      {NewTypeRecord<CDataType_CStaticArray>("CStaticArray<Vector3f>", 1, nullptr, 0UL, CDataTypeRef("Vector3f")),
       FALSE, "CStaticArray<Vector3f>", "CStaticArrayOfVector3f"},
      {NewTypeRecord<CDataType_SmartPointer>("Ptr<ThMeters>", 1, nullptr, 0UL, CDataTypeRef(pdtAlias)), TRUE,
       "Ptr<FLOAT>", "PtrToThMeters"},
      {pdtfn, FALSE, "FLOAT_mthAbsFFLOAT", "mthAbsF"},
      {pdtArray, FALSE, "FLOAT[2][3]", "FLOAT"},
      {pdtAlias, FALSE, "ThMeters", "ThMeters"},
      {pdtAlias, TRUE, "FLOAT", "FLOAT"},
      {pdtClass, FALSE, "CThThing", "CThThing"},
      {nullptr, FALSE, "NULL", "NULL"},
  };
  for (const auto &c : aCases) {
    EXPECT_STREQ(mdGetDataTypeName(c.pdt, c.bExpand).Text(), c.strName);
    EXPECT_STREQ(mdGetDataTypeIdentifier(c.pdt, c.bExpand).Text(), c.strIdentifier);
  }
  EXPECT_STREQ(mdGetDataTypeName(pdtClass, FALSE, TRUE).Text(), "class CThThing");
  EXPECT_STREQ(mdGetDataTypeRefName(CDataTypeRef("CThMissing")).Text(), "CThMissing");
  EXPECT_STREQ(mdGetDataTypeRefIdentifier(CDataTypeRef(pdtAlias), TRUE).Text(), "FLOAT");
  EXPECT_STREQ(mdDescribeValue(pdtFloat, nullptr).Text(), "NULL (FLOAT)");
}

TEST_F(TypeHash, Platforms) {
  // The mask is read bit by bit: 3 is 1 + 2 and lists both names, while 0 has a text of its own.
  const struct {
    ULONG ulMask;
    const char *strText;
  } aMasks[] = {{0, "<unknown_platform>"}, {1, "PLA_PC"}, {2, "PLA_XBOX"}, {3, "PLA_PC,PLA_XBOX"}};
  for (const auto &c : aMasks) EXPECT_STREQ(mdGetPlatformMaskText(c.ulMask).Text(), c.strText);

  // Platform 2 swaps an ogg extension, in either case, for wma. The match covers the whole
  // extension, so oggx stays, and platform 1 keeps the name.
  const struct {
    SLONG slPlatform;
    const char *strName;
    const char *strResult;
  } aFiles[] = {
      {2, "Sounds/Theme.OGG", "Sounds/Theme.wma"},
      {2, "Sounds/Theme.ogg", "Sounds/Theme.wma"},
      {2, "Sounds/Theme.oggx", "Sounds/Theme.oggx"},
      {1, "Sounds/Theme.ogg", "Sounds/Theme.ogg"},
  };
  for (const auto &c : aFiles) {
    EXPECT_STREQ(mdGetPlatformFileName(c.slPlatform, CString(c.strName)).Text(), c.strResult);
  }
}
