/*
 * Checks which converter class each basic type has once the GUI services are up, both by asking
 * for a converter directly and through a holder. Types without a registration fall back to the
 * dummy converter, and a second start of the services must leave the same table without any
 * report.
 */
#include <string>
#include <vector>

#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/type_registry.h"
#include "gui/core/value_converters.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/fresh_process.h"

namespace {
class ValueConverterService : public AugmentFixture {
protected:
  // The class of the converter a holder of the type's values gets.
  static std::string ConverterOf(const char *strType) {
    CValueConverter *pvc = guiCreateValueConverter(mdFindDataTypeByName(strType));
    // The name is copied out before the converter is deleted, as its type is reached through the
    // object.
    const std::string str = pvc->mdGetDataType()->GetName().GetText();
    memDeleteObject(pvc);
    return str;
  }
};

struct TypeAndConverter {
  const char *strType;
  const char *strConverter;
};
// clang-format off
const TypeAndConverter atcRegistered[] = {
  {"SBYTE", "CIntegerValueConverter"}, {"UBYTE", "CIntegerValueConverter"},
  {"SWORD", "CIntegerValueConverter"}, {"UWORD", "CIntegerValueConverter"},
  {"SLONG", "CIntegerValueConverter"}, {"ULONG", "CIntegerValueConverter"},
  {"INDEX", "CIntegerValueConverter"}, {"PIX",   "CIntegerValueConverter"},
  {"FLOAT", "CFloatValueConverter"},   {"CString", "CStringValueConverter"},
  {"IDENT", "CIdentValueConverter"},   {"Time",  "CTimeValueConverter"},
};
// clang-format on
}  // namespace

TEST_F(ValueConverterService, TheStartUpGivesTheBasicTypesTheirConverters) {
  for (const TypeAndConverter &tc : atcRegistered) {
    SCOPED_TRACE(tc.strType);
    EXPECT_EQ(ConverterOf(tc.strType), tc.strConverter);
  }
  // A holder over INDEX values shows them as integers, one over times as times.
  INDEX i = 7;
  CStaticStackArray<CMetaPointer> amp;
  amp.Push(CMetaPointer(mdFindDataTypeByName("INDEX"), &i));
  CValueHolder vh;
  vh.Update(amp);
  EXPECT_STREQ(vh.vh_pvcConverter->mdGetDataType()->GetName().GetText(), "CIntegerValueConverter");
  EXPECT_STREQ(vh.GetText().Text(), "7");
}

TEST_F(ValueConverterService, OtherTypesGetTheDummyConverterWithOneReport) {
  // The three types together make a single report, so the count depends on what the process has
  // met before. A fresh process makes sure that no earlier test has used that report up.
  ExpectInFreshProcess([this] {
    CCodeGuardCounter cgc;
    for (const char *strType : {"BOOL", "DOUBLE", "UQUAD"}) {
      SCOPED_TRACE(strType);
      EXPECT_EQ(ConverterOf(strType), "CDummyValueConverter");
    }
    EXPECT_EQ(cgc.Count(), 1);
  });
}

TEST_F(ValueConverterService, RaisingTheGroupAgainChangesNothing) {
  // Takes the fixture down and raises it again by hand; the framework's own TearDown then matches
  // this second SetUp. The counter is created in between, so it sees only the second start, where
  // a converter registered twice would show up as a report.
  TearDown();
  CCodeGuardCounter cgc;
  SetUp();
  for (const TypeAndConverter &tc : atcRegistered) {
    SCOPED_TRACE(tc.strType);
    EXPECT_EQ(ConverterOf(tc.strType), tc.strConverter);
  }
  EXPECT_EQ(cgc.Count(), 0);
}
