/*
 * Checks how a value holder turns a selection of typed pointers into one text and typed text back
 * into the objects, through the converter that belongs to the type. Update reads the objects and
 * settles what is shown, SetText parses into the holder alone, and Apply then writes the result to
 * one object at a time. The holder keeps its state between these calls, so the order of steps
 * within a test matters. The tests also pin down the limits of number and time parsing, and what
 * happens when a type is registered twice or has no converter.
 */
#include "gui/core/value_converters.h"

#include <string>
#include <vector>

#include "core/meta/types/type_registry.h"
#include "core/time/dates.h"
#include "tests/gui/core/gui_fixture.h"
#include "tests/support/code_guard_counter.h"

namespace {
CDataType *Type(const char *strName) { return mdFindDataTypeByName(strName); }

// A started GUI (its service registers the converters) and a holder.
class ValueConverter : public GuiFixture {
protected:
  // The selection of the values, all of the named type.
  template <class T> CStaticStackArray<CMetaPointer> Selection(const char *strType, std::vector<T> &aValues) {
    // The pairs point straight at the vector's elements, so Apply changes the caller's values. The
    // vector must not grow or go away while the selection is in use.
    CStaticStackArray<CMetaPointer> amp;
    for (T &t : aValues) amp.Push(CMetaPointer(Type(strType), &t));
    return amp;
  }
  // Copied into a std::string so that EXPECT_EQ compares the characters and not two pointers.
  std::string Text(void) { return vc_vh.GetText().Text(); }

  CValueHolder vc_vh;
};
}  // namespace

TEST_F(ValueConverter, TheHolderShowsNoDataErrorMixedOrTheValue) {
  CStaticStackArray<CMetaPointer> ampEmpty;
  vc_vh.Update(ampEmpty);
  EXPECT_EQ(Text(), "(no data)");
  EXPECT_TRUE(vc_vh.HasNoType());
  SLONG sl = 5;
  FLOAT f = 5.0f;
  CStaticStackArray<CMetaPointer> ampTwoTypes;
  // Both objects hold 5, so it is the differing types alone that give the error.
  ampTwoTypes.Push(CMetaPointer(Type("SLONG"), &sl));
  ampTwoTypes.Push(CMetaPointer(Type("FLOAT"), &f));
  EXPECT_TRUE(vc_vh.Update(ampTwoTypes));
  EXPECT_EQ(Text(), "(error)");
  std::vector<INDEX> ai = {3, 4};
  EXPECT_TRUE(vc_vh.Update(Selection("INDEX", ai)));
  EXPECT_EQ(Text(), "(mixed)");
  ai[1] = 3;
  EXPECT_TRUE(vc_vh.Update(Selection("INDEX", ai)));
  EXPECT_EQ(Text(), "3");
  // Nothing changed since the last call, so Update reports FALSE; its result tells whether the
  // holder now shows something else.
  EXPECT_FALSE(vc_vh.Update(Selection("INDEX", ai)));
  ai[0] = ai[1] = 9;
  EXPECT_TRUE(vc_vh.Update(Selection("INDEX", ai)));  // same state, another value
  // Null pairs are left out.
  CStaticStackArray<CMetaPointer> amp = Selection("INDEX", ai);
  amp.Push(CMetaPointer(Type("INDEX"), nullptr));
  vc_vh.Update(amp);
  EXPECT_EQ(Text(), "9");
}

TEST_F(ValueConverter, TypingIntoMixedValuesWritesEveryObject) {
  std::vector<INDEX> ai = {3, 4};
  CStaticStackArray<CMetaPointer> amp = Selection("INDEX", ai);
  vc_vh.Update(amp);
  ASSERT_EQ(vc_vh.vh_slState, VHS_MIXED);
  // Spaces around the number are accepted. The objects still hold 3 and 4 here; only the Apply
  // calls below write 12 to them.
  EXPECT_TRUE(vc_vh.SetText(" 12 "));
  for (INDEX i = 0; i < amp.Count(); i++) vc_vh.Apply(amp[i].mp_pdtType, amp[i].mp_pvObject);
  EXPECT_EQ(ai, (std::vector<INDEX>{12, 12}));
  EXPECT_TRUE(vc_vh.Equals(amp[0]));
  // Text that does not parse whole is refused.
  EXPECT_FALSE(vc_vh.SetText("12x"));
  EXPECT_EQ(Text(), "(error)");
  // The refused "12x" leaves the holder in error, so even a good number is turned down afterwards,
  // and Apply leaves the object at 12.
  EXPECT_FALSE(vc_vh.SetText("13"));
  EXPECT_FALSE(vc_vh.Equals(amp[0]));
  vc_vh.Apply(amp[0].mp_pdtType, amp[0].mp_pvObject);
  EXPECT_EQ(ai[0], 12);
}

TEST_F(ValueConverter, IntegersAndFloatsParseOnlyWholeText) {
  // Integers are taken whenever the whole text is a number, and one that is too large for the type
  // wraps instead of being refused: 300 in a UBYTE gives 300 - 256 = 44, and 200 in an SBYTE gives
  // 200 - 256 = -56.
  const struct {
    const char *strType;
    const char *strIn;
    BOOL bTaken;
    const char *strOut;
  } aCases[] = {
      {"SLONG", "-7", TRUE, "-7"},       {"SLONG", "7 apples", FALSE, "(error)"},
      {"SLONG", "", FALSE, "(error)"},   {"UBYTE", "200", TRUE, "200"},
      {"UBYTE", "300", TRUE, "44"},      {"SBYTE", "200", TRUE, "-56"},
      {"UWORD", "65535", TRUE, "65535"}, {"ULONG", "4000000000", TRUE, "4000000000"},
      {"FLOAT", "1.5", TRUE, "1.5"},     {"FLOAT", "1.5x", FALSE, "(error)"},
  };
  for (const auto &c : aCases) {
    ULONG ulStorage = 0;  // room for any of the types
    CStaticStackArray<CMetaPointer> amp;
    amp.Push(CMetaPointer(Type(c.strType), &ulStorage));
    // A new holder for each case, since an error from one refused text would otherwise still be
    // there when the next case starts.
    CValueHolder vh;
    vh.Update(amp);
    EXPECT_EQ(vh.SetText(c.strIn), c.bTaken) << c.strType << " " << c.strIn;
    // Read without an Apply, so the wrapped number already comes from the holder and not from the
    // storage.
    EXPECT_EQ(std::string(vh.GetText().Text()), c.strOut) << c.strType << " " << c.strIn;
  }
  // Unsigned values read unsigned.
  std::vector<UBYTE> aub = {200};
  vc_vh.Update(Selection("UBYTE", aub));
  EXPECT_EQ(Text(), "200");
}

TEST_F(ValueConverter, TimesShowAsHoursMinutesSeconds) {
  // Time counts seconds in the upper 32 bits and fractions of a second in the lower 32. 3725 is
  // 3600 + 2 * 60 + 5, and 0x80000000 is half of 2^32, hence .500.
  std::vector<Time> atm = {Time(SQUAD(3725) << 32 | 0x80000000)};
  vc_vh.Update(Selection("Time", atm));
  EXPECT_EQ(Text(), "01:02:05.500");
  EXPECT_TRUE(vc_vh.SetText("1:2:3.25"));
  EXPECT_EQ(Text(), "01:02:03.250");
  vc_vh.Apply(Type("Time"), &atm[0]);
  // 1:2:3 is 3723 seconds, and the quarter second is 2^32 / 4 = 2^30.
  EXPECT_EQ(atm[0].value, (SQUAD(3723) << 32) + (SQUAD(1) << 30));
  // A day or more is a date; a negative value is invalid.
  atm[0] = Time(SQUAD(86400 * 365) << 32);
  vc_vh.Update(Selection("Time", atm));
  // Compared with the formatter's own output, so the test does not depend on how a date is
  // written.
  EXPECT_EQ(Text(), std::string(timFormatDateTime(atm[0]).Text()));
  EXPECT_TRUE(vc_vh.SetText(timFormatDateTime(Time(SQUAD(86400 * 400) << 32)).Text()));
  vc_vh.Apply(Type("Time"), &atm[0]);
  EXPECT_EQ(atm[0].value, SQUAD(86400 * 400) << 32);
  atm[0] = Time(-1);
  vc_vh.Update(Selection("Time", atm));
  EXPECT_EQ(Text(), "(invalid)");
  EXPECT_FALSE(vc_vh.SetText("soon"));
  EXPECT_EQ(Text(), "(error)");
}

TEST_F(ValueConverter, TextsIdentsAndTypesWithoutConverter) {
  // The two strings differ only in case, and the holder shows the first one instead of "(mixed)".
  std::vector<CString> astr = {"abc", "ABC"};
  vc_vh.Update(Selection("CString", astr));
  EXPECT_EQ(Text(), "abc");
  vc_vh.SetText("Made");
  vc_vh.Apply(Type("CString"), &astr[1]);
  EXPECT_EQ(std::string(astr[1].Text()), "Made");
  std::vector<IDENT> aid = {IDENT::FromText("Id.One")};
  vc_vh.Update(Selection("IDENT", aid));
  EXPECT_EQ(Text(), "Id.One");
  EXPECT_TRUE(vc_vh.SetText("Id.Two"));
  vc_vh.Apply(Type("IDENT"), &aid[0]);
  EXPECT_EQ(aid[0], IDENT::FromText("Id.Two"));
  // A BOOL shows an error and cannot be edited.
  std::vector<BOOL> ab = {TRUE};
  CStaticStackArray<CMetaPointer> amp;
  amp.Push(CMetaPointer(Type("BOOL"), &ab[0]));
  vc_vh.Update(amp);
  EXPECT_EQ(Text(), "(error)");
  EXPECT_FALSE(vc_vh.SetText("0"));
  EXPECT_EQ(ab[0], TRUE);
}

TEST_F(ValueConverter, ATypeRegisteredTwiceKeepsItsFirstConverter) {
  CCodeGuardCounter cgc;
  // FLOAT already has a converter from the start-up, so this second registration is reported once
  // and has no effect.
  guiRegisterValueConverter(Type("FLOAT"), mdGetType<CStringValueConverter>());
  EXPECT_EQ(cgc.Count(), 1);
  // The caller owns the converter it gets and has to delete it.
  CValueConverter *pvc = guiCreateValueConverter(Type("FLOAT"));
  EXPECT_EQ(pvc->mdGetDataType(), mdGetType<CFloatValueConverter>());
  memDeleteObject(pvc);
  // A null type gives the dummy converter, not a null pointer.
  pvc = guiCreateValueConverter(nullptr);
  EXPECT_EQ(pvc->mdGetDataType(), mdGetType<CDummyValueConverter>());
  memDeleteObject(pvc);
}

namespace {
class TimeText : public ValueConverter {};
}  // namespace

// The limit is 2^31 - 1 whole seconds: 596523 * 3600 + 14 * 60 + 7 = 2147483647 still parses,
// while 596524 hours come to 2147486400 and are refused. Minutes may exceed 59, so 0:90:0 is 90 *
// 60 = 5400 seconds.
TEST_F(TimeText, NegativeOrOutOfRangePartsAreNotParsedAndKeepTheValue) {
  const Time tmOld(SQUAD(3725) << 32);
  struct Case {
    const char *strText;
    BOOL bParsed;
    SQUAD llSeconds;  // the whole seconds parsed
  };
  // clang-format off
  const Case acase[] = {
    {"0:0:1e30",        FALSE, 0},
    {"0:0:-0.5",        FALSE, 0},
    {"-1:0:0",          FALSE, 0},
    {"0:-1:0",          FALSE, 0},
    {"0:0:inf",         FALSE, 0},
    {"0:0:nan",         FALSE, 0},
    {"596524:0:0",      FALSE, 0},           // past the last second a value holds
    {"2147483647:0:0",  FALSE, 0},
    {"596523:14:7",     TRUE,  2147483647},  // the last second a value holds
    {"0:90:0",          TRUE,  5400},        // minutes carry into hours
    {"0:0:0",           TRUE,  0},
  };
  // clang-format on
  for (const Case &c : acase) {
    SCOPED_TRACE(c.strText);
    std::vector<Time> atm = {tmOld};
    // Loads the old time into the converter again, so that each refusal is checked against a known
    // value.
    vc_vh.Update(Selection("Time", atm));
    CTimeValueConverter *ptvc = static_cast<CTimeValueConverter *>(vc_vh.vh_pvcConverter);
    // The cast above is unchecked; this stops the test before the pointer is used if the converter
    // has another class.
    ASSERT_TRUE(guiIsObjectOfType(ptvc, mdGetType<CTimeValueConverter>()));
    EXPECT_EQ(vc_vh.SetText(c.strText), c.bParsed);
    // Looks into the converter itself, because after a refusal the holder's text would only say
    // "(error)" and not show that the old time was kept.
    EXPECT_EQ(ptvc->tvc_tmValue.value, c.bParsed ? c.llSeconds << 32 : tmOld.value);
  }
}
