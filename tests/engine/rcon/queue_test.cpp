// Records and the byte-bounded queue.

#include <string>

#include "engine/rcon/rcon_records.h"
#include "engine/rcon/rcon_session.h"
#include "tests/core/files/files_test_util.h"
#include "tests/engine/rcon/rcon_test_support.h"

namespace {
// Pops into a fresh memory stream and checks that Pop leaves it rewound, so a caller can read the
// record at once.
std::string PopBytes(CRConMessageQueue &rcmq) {
  CStream strm;
  strm.OpenMemory();
  rcmq.Pop(strm);
  EXPECT_EQ(strm.GetPos(), 0);
  return RecordBytes(strm);
}

void PushBytes(CRConMessageQueue &rcmq, const std::string &strBytes) {
  CStream strm;
  FillStream(strm, strBytes);
  // The whole stream is queued, wherever its position is.
  strm.SetPos(SLONG(strBytes.size()));
  rcmq.Push(strm);
}
}  // namespace

TEST(RConQueue, AFullQueueTakesOneMoreRecordThenGivesTheErrorLineOnce) {
  RegisterRConTestTypes();
  CRConMessageQueue rcmq;
  // The record is two 4-byte words plus 131064 characters, which is exactly 131072 bytes. The
  // queue is then at its limit but not over it.
  const std::string strBig(131072 - 8, 'x');
  PushBytes(rcmq, Le32(RMK_CONSOLE_TEXT) + Le32(131072 - 8) + strBig);
  EXPECT_EQ(rcmq.rcmq_ulTotalSize, 131072u);
  PushBytes(rcmq, Le32(RMK_COMMAND_DONE));  // still at the limit: taken
  PushBytes(rcmq, Le32(RMK_POLL));          // over it: the marker
  PushBytes(rcmq, Le32(RMK_POLL));          // dropped
  // The total is 131072 + 4. The marker takes the third buffer entry but adds nothing to the size,
  // and the record pushed after it leaves no trace.
  EXPECT_EQ(rcmq.rcmq_ulTotalSize, 131076u);
  ASSERT_EQ(rcmq.rcmq_apbBuffers.Count(), 3);

  EXPECT_EQ(PopBytes(rcmq).size(), 131072u);
  EXPECT_EQ(PopBytes(rcmq), Le32(RMK_COMMAND_DONE));
  const std::string strError = "RCon buffer too small. Size can be ajdusted with 'rcon_slMaxBufferSize' cvar.\n";
  // The marker turns into a console line only when it is popped. The bytes are compared in full,
  // so any change to the message text in the queue must be repeated here.
  EXPECT_EQ(PopBytes(rcmq), Le32(RMK_CONSOLE_TEXT) + Le32(32) + StringField(strError));
  EXPECT_TRUE(rcmq.IsEmpty());
  EXPECT_EQ(rcmq.rcmq_ulTotalSize, 0u);
  // Room again: records are taken.
  PushBytes(rcmq, Le32(RMK_POLL));
  EXPECT_EQ(PopBytes(rcmq), Le32(RMK_POLL));
}

TEST(RConQueue, PopOnAnEmptyQueueLeavesTheStreamAsItWas) {
  CRConMessageQueue rcmq;
  CStream strm;
  FillStream(strm, "abc");
  strm.SetPos(2);
  // With nothing to give, Pop touches neither the content nor the position, whereas a successful
  // Pop leaves the position at 0.
  rcmq.Pop(strm);
  EXPECT_EQ(RecordBytes(strm), "abc");
  EXPECT_EQ(strm.GetPos(), 2);
}

TEST(RConQueue, AStringLongerThanItsRecordIsAStreamError) {
  // The failing cases are a length of 4 with only 3 bytes left, a length that would be -1 if taken
  // as signed, and two bytes where the 4-byte length itself does not fit.
  const struct {
    std::string strBytes;
    bool bReads;
  } acases[] = {
      {StringField("abc"), true},
      {Le32(4) + "abc", false},
      {Le32(0xFFFFFFFFu) + "abc", false},
      {"ab", false},
  };
  for (const auto &c : acases) {
    CStream strm;
    FillStream(strm, c.strBytes);
    const std::string strError = ThrownMessage([&] { rconReadString(strm); });
    EXPECT_EQ(strError.empty(), c.bReads) << strError;
  }
  CStream strm;
  FillStream(strm, "abc");
  EXPECT_FALSE(ThrownMessage([&] { rconReadULONG(strm); }).empty());
}

TEST(RConQueue, SessionRecordsAreByteExact) {
  RegisterRConTestTypes();
  CRConSession *prcs = new (mdGetType<CRConSession>()) CRConSession;
  prcs->rcs_rciwInput.SetText("say hi");
  // Running the line queues a command record for the server and adds the line to the history, but
  // leaves the text in the input, as the checks below show.
  prcs->ExecuteInputLine();
  prcs->PostUpdateUserLine();
  prcs->PostText("shown");
  CStream strm;
  strm.OpenMemory();
  prcs->ReadFromClient(strm);
  EXPECT_EQ(RecordBytes(strm), Le32(RMK_COMMAND) + StringField("say hi"));
  EXPECT_EQ(prcs->rcs_rciwInput.GetText(), "say hi");
  EXPECT_EQ(prcs->rcs_rciwInput.rciw_prcchHistory->GetCommands().GetCount(), 1);
  // The stream is opened anew before each read so that RecordBytes sees a single record. The two
  // posts come out one per call, in the order they were posted.
  strm.OpenMemory();
  prcs->ReadForClient(strm);
  EXPECT_EQ(RecordBytes(strm), Le32(RMK_CUSTOM) + StringField("CustomMessage.UpdateUserLine"));
  strm.OpenMemory();
  prcs->ReadForClient(strm);
  EXPECT_EQ(RecordBytes(strm), Le32(RMK_CUSTOM) + StringField("CustomMessage.SendText") + StringField("shown"));
  EXPECT_FALSE(prcs->HasForClient());
  memDeleteObject(prcs);
}
