/*
 * Tests lists of keys and values held in one flat string, where a pair reads name, separator, "=",
 * value, separator. Lookup, removal and adding work on that string and ignore the case of names.
 * Variable expansion uses such a list to replace bracketed names in a text.
 */
#include "core/paths/key_value.h"

#include <gtest/gtest.h>

TEST(KeyValueList, FindAndGet) {
  // iKey is a character offset: in "A|=B|B|=2|" the B at 3 is a value, so the key is found at 5. A
  // missing key and an empty value both read as "", and only the -1 tells them apart.
  const struct {
    const char *strList;
    const char *strName;
    INDEX iKey;
    const char *strValue;
  } acases[] = {
      {"A|=1|B|=2|", "b", 5, "2"}, {"A|=1|B|=2|", "a", 0, "1"}, {"A|=1|B|=2|", "C", -1, ""}, {"A|=1|B|=2", "B", 5, "2"},
      {"A|=B|B|=2|", "B", 5, "2"}, {"AB|=1|", "A", -1, ""},     {"A|=|", "A", 0, ""},        {"", "A", -1, ""},
  };
  for (const auto &c : acases) {
    SCOPED_TRACE(std::string(c.strList) + " / " + c.strName);
    EXPECT_EQ(strFindKey(c.strList, c.strName, "|"), c.iKey);
    EXPECT_STREQ(strGetKeyValue(c.strList, c.strName, "|"), c.strValue);
  }
}

TEST(KeyValueList, RemoveAndAdd) {
  const struct {
    const char *strList;
    const char *strName;
    const char *strRemoved;
  } acases[] = {
      {"A|=1|B|=2|", "B", "A|=1|"},      {"A|=1|B|=2|", "a", "B|=2|"}, {"A|=1|B|=2", "B", "A|=1|"}, {"A|=1", "A", ""},
      {"A|=1|B|=2|", "C", "A|=1|B|=2|"},
  };
  for (const auto &c : acases) {
    CString strList = c.strList;
    strRemoveKey(strList, c.strName, "|");
    EXPECT_STREQ(strList, c.strRemoved) << c.strList << " / " << c.strName;
  }

  CString strList = "A|=1|B|=2|";
  strAddKeyValue(strList, "a", "3", "|");
  // Adding removes the old pair first and appends the new one, so the key moves to the end and
  // takes the new spelling.
  EXPECT_STREQ(strList, "B|=2|a|=3|");
  strAddKeyValue(strList, "C", "", "|");
  EXPECT_STREQ(strList, "B|=2|a|=3|C|=|");
  EXPECT_STREQ(strGetKeyValue(strList, "a", "|"), "3");
}

TEST(KeyValueExpand, ReplacesKnownNamesOnce) {
  // The value of Loop is itself a variable; it must come out as "<Name>", since inserted text is
  // not expanded again.
  const char *strList = "Name|=Game|Dir|=C:/Game|Loop|=<Name>|";
  const struct {
    const char *strText;
    const char *strExpanded;
  } acases[] = {
      {"Install <Name> to < Dir >", "Install Game to C:/Game"},
      {"<Unknown> and <>", "<Unknown> and <>"},
      {"<Loop>", "<Name>"},
      {"<Name", "<Name"},
      {"<", "<"},
      {"<<Name>>", "<Game>"},
      {"x< \n>y", "x< \n>y"},
      {"", ""},
  };
  for (const auto &c : acases) {
    EXPECT_STREQ(strExpandVariables(c.strText, "<", ">", strList, "|"), c.strExpanded) << c.strText;
  }
}
