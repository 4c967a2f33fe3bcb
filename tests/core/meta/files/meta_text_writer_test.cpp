/*
 * Checks the exact characters that the text writer produces, down to spaces, indentation and CR LF
 * line ends. Each test passes a callback to TextOf, which runs it on a new writer over a memory
 * stream and returns the bytes written. Single items come first, then nested groups, strings with
 * line feeds, and the limit on indentation. Groups must be closed in the callback: EndBlock and
 * EndList close what was begun, and Finish closes the group that WriteHeader opens.
 */
#include "core/meta/files/meta_text_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/files/stream.h"
#include "tests/core/meta/files/meta_golden.h"

namespace {
// What the writer put into a memory stream.
std::string TextOf(const std::function<void(CTextMetaWriter &)> &fnWrite) {
  // A new stream and writer for each call means that indentation always starts at level zero.
  CStream strm;
  strm.OpenMemory();
  CTextMetaWriter tmw(&strm);
  fnWrite(tmw);
  return GoldenStreamBytes(strm);
}
}  // namespace

TEST(MetaTextWriterItems, EachItemIsOneLine) {
  // Only two of the three bytes are written in the raw case, so the last one would show up if the
  // count were ignored. Each byte is followed by a space, the last one too.
  static const UBYTE aubRaw[] = {0x0A, 0xFF, 0x00};
  const struct {
    const char *strWhat;
    std::function<void(CTextMetaWriter &)> fnWrite;
    const char *strExpected;
  } aCases[] = {
      {"int", [](CTextMetaWriter &w) { w.WriteInt("Objects", 12); }, "Objects: 12\r\n"},
      {"negative int", [](CTextMetaWriter &w) { w.WriteInt("Ptr", -1); }, "Ptr: -1\r\n"},
      {"int without label", [](CTextMetaWriter &w) { w.WriteInt("", 7); }, ": 7\r\n"},
      {"kind", [](CTextMetaWriter &w) { w.WriteKind("Type", 7); }, "Type: CStaticStackArray\r\n"},
      {"kind out of range", [](CTextMetaWriter &w) { w.WriteKind("Type", 14); }, "Type: Invalid\r\n"},
      {"raw", [](CTextMetaWriter &w) { w.WriteRaw("UBYTE", aubRaw, 2); }, "UBYTE: 0a ff \r\n"},
      {"raw of nothing", [](CTextMetaWriter &w) { w.WriteRaw("X", aubRaw, 0); }, "X: \r\n"},
      {"string", [](CTextMetaWriter &w) { w.WriteString("Name", "CString"); }, "Name: \"CString\"\r\n"},
      {"empty string", [](CTextMetaWriter &w) { w.WriteString("", ""); }, ": \"\"\r\n"},
      {"escapes", [](CTextMetaWriter &w) { w.WriteString("S", "\\\"\r"); }, "S: \"\\\\\\\"\\r\"\r\n"},
      // UTF-8 sequences and tabs are the text's own bytes and stay as they are.
      {"utf-8 and tab", [](CTextMetaWriter &w) { w.WriteString("S", "a\tb\xC3\xA9\x7F"); },
       "S: \"a\tb\xC3\xA9\x7F\"\r\n"},
      {"block",
       [](CTextMetaWriter &w) {
         // The second argument is a tag that does not appear in the text form; only the label
         // does.
         w.BeginBlock("Info", "INFO");
         w.EndBlock();
       },
       "Info {\r\n}\r\n"},
      {"block without label",
       [](CTextMetaWriter &w) {
         // An empty label still leaves the space that separates it from the brace.
         w.BeginBlock("", "");
         w.EndBlock();
       },
       " {\r\n}\r\n"},
      {"list",
       [](CTextMetaWriter &w) {
         // The count stands in the opening line even when the list is empty.
         w.BeginList("Idents", "IDNT", 0);
         w.EndList();
       },
       "Idents 0 {\r\n}\r\n"},
      {"header",
       [](CTextMetaWriter &w) {
         w.WriteHeader();
         w.Finish();
       },
       "QuorvelEngine2 MetaData Version 8 {\r\n}\r\n"},
  };
  for (const auto &c : aCases) EXPECT_EQ(TextOf(c.fnWrite), c.strExpected) << c.strWhat;
}

TEST(MetaTextWriterItems, GroupsIndentTheirLines) {
  const std::string str = TextOf([](CTextMetaWriter &w) {
    w.WriteHeader();
    w.BeginBlock("Info", "INFO");
    w.WriteInt("EditDataStripped", 1);
    w.EndBlock();
    w.BeginList("InternalObjects", "OBJS", 1);
    w.WriteInt("Object", 0);
    // The enclosing level gives four spaces and the empty label adds the separating one, so the
    // brace follows five spaces while the closing brace follows four.
    w.BeginBlock("", "");
    w.WriteInt("", 3);
    w.EndBlock();
    w.EndList();
    w.Finish();
  });
  EXPECT_EQ(str,
            "QuorvelEngine2 MetaData Version 8 {\r\n"
            "  Info {\r\n"
            "    EditDataStripped: 1\r\n"
            "  }\r\n"
            "  InternalObjects 1 {\r\n"
            "    Object: 0\r\n"
            "     {\r\n"
            "      : 3\r\n"
            "    }\r\n"
            "  }\r\n"
            "}\r\n");
}

// A line feed is written as an escape and then ends the line without a closing quote; the next
// piece opens with a quote of its own. The reader joins such pieces again.
TEST(MetaTextWriterItems, LineFeedsContinueTheStringOneLevelDeeper) {
  const std::string str = TextOf([](CTextMetaWriter &w) {
    w.BeginBlock("B", "");
    w.WriteString("Name", "a\nb");
    // Two line feeds make three pieces, and the last is empty but still gets its own line with
    // both quotes.
    w.WriteString("Two", "\n\n");
    // Shows that the extra level lasts only for the string and that the next item is back at the
    // block's indentation.
    w.WriteInt("After", 1);
    w.EndBlock();
  });
  EXPECT_EQ(str,
            "B {\r\n"
            "  Name: \"a\\n\r\n"
            "    \"b\"\r\n"
            "  Two: \"\\n\r\n"
            "    \"\\n\r\n"
            "    \"\"\r\n"
            "  After: 1\r\n"
            "}\r\n");
}

TEST(MetaTextWriterItems, IndentationStopsAtFortySpaces) {
  const std::string str = TextOf([](CTextMetaWriter &w) {
    // At two spaces a level, 25 blocks would put the innermost item at 50 spaces, well past the
    // limit of 40.
    for (INDEX i = 0; i < 25; i++) w.BeginBlock("", "");
    w.WriteInt("Deep", 1);
    for (INDEX i = 0; i < 25; i++) w.EndBlock();
  });
  EXPECT_NE(str.find(std::string(40, ' ') + "Deep: 1\r\n"), std::string::npos);
  // The label has to be part of the search: an unlabelled block at the limit has 41 spaces before
  // its brace, 40 of indentation and one separator.
  EXPECT_EQ(str.find(std::string(41, ' ') + "Deep"), std::string::npos);
  // Level 19 is 38 spaces, level 20 and deeper 40.
  EXPECT_NE(str.find("\r\n" + std::string(38, ' ') + " {"), std::string::npos);
  EXPECT_EQ(str.substr(str.size() - 3), "}\r\n");
  EXPECT_EQ(str.substr(0, 4), " {\r\n");
}
