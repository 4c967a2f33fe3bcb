/*
 * Checks the fixed-size store of console records: text is appended in pieces to the newest record,
 * and the oldest are dropped to make room. Lines are counted back from the newest, and FindRecord
 * turns such a number into the record's position for the other getters.
 */
#include "core/log/history.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// FindRecord gives -1 for a line that is not there, which must not reach the getters; the result
// is then empty.
std::string RecordText(const CConsoleHistory &ch, SLONG iLine) {
  const SLONG iRecord = ch.FindRecord(iLine);
  std::string str;
  if (iRecord < 0) return str;
  for (SLONG i = 0; i < ch.TextLength(iRecord); i++) str.push_back(ch.TextChar(iRecord, i));
  return str;
}
}  // namespace

TEST(ConsoleHistory, RecordsNewestFirst) {
  CConsoleHistory ch;
  EXPECT_EQ(ch.FindRecord(0), -1);
  ch.BeginRecord(4);
  ch.Append("one\n", 4);
  ch.BeginRecord(16);
  ch.Append("tw", 2);
  ch.Append("o", 1);
  EXPECT_EQ(ch.RecordCount(), 2);
  EXPECT_EQ(RecordText(ch, 0), "two");
  EXPECT_EQ(ch.RecordType(ch.FindRecord(0)), 16);
  EXPECT_EQ(RecordText(ch, 1), "one\n");
  EXPECT_EQ(ch.FindRecord(2), -1);
  EXPECT_EQ(ch.FindRecord(-1), -1);
}

TEST(ConsoleHistory, DropsOldestWhenFullAndCutsLongRecords) {
  CConsoleHistory ch;
  const std::string strLine(97, 'x');  // 100 bytes per record with its header
  for (SLONG i = 0; i < 200; i++) {
    ch.BeginRecord(1);
    ch.Append(strLine.c_str(), SLONG(strLine.size()));
  }
  // 16384 bytes hold 163 whole records of 100 bytes.
  EXPECT_EQ(ch.RecordCount(), 163);
  // 200 written less 163 kept.
  EXPECT_EQ(ch.DroppedCount(), 37);
  EXPECT_EQ(RecordText(ch, 162), strLine);

  // One line longer than a record can hold keeps 0x3FFD bytes and drops all others.
  const std::string strHuge(20000, 'h');
  ch.BeginRecord(2);
  ch.Append(strHuge.c_str(), 10000);
  ch.Append(strHuge.c_str() + 10000, 10000);
  EXPECT_EQ(ch.RecordCount(), 1);
  EXPECT_EQ(ch.TextLength(ch.FindRecord(0)), CConsoleHistory::CH_MAXTEXT);
  // The huge record needs the whole store, so the 163 others go as well: 37 + 163 = 200.
  EXPECT_EQ(ch.DroppedCount(), 200);
  ch.BeginRecord(4);
  ch.Append("after\n", 6);
  EXPECT_EQ(ch.RecordCount(), 1);
  EXPECT_EQ(RecordText(ch, 0), "after\n");
}
