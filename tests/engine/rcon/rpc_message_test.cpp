// RPC messages: their bytes, both transfer paths, and what is refused.

#include <memory>
#include <string>

#include "core/handles/handles.h"
#include "engine/rcon/handle_remap.h"
#include "engine/rcon/network_message.h"
#include "tests/core/files/files_test_util.h"
#include "tests/engine/rcon/rcon_test_support.h"
#include "tests/support/fake_network_layer.h"

namespace {
// Byte i is i * 7 % 251. As 251 is prime, the pattern takes 251 different values before it
// repeats: byte 35 is 245, byte 36 is 1. A block lost or shifted in transit, unless by a multiple
// of 251, therefore changes what the tests compare.
std::string Arguments(size_t ct) {
  std::string str(ct, '\0');
  for (size_t i = 0; i < ct; i++) str[i] = char(i * 7 % 251);
  return str;
}

// The tests below rely on these fixed values: script flag TRUE, handle 0x01000005 and function
// index 3. Just the arguments differ.
template <class Message> void SetUpMessage(Message &rpc, const std::string &strArgs) {
  CStream strm;
  FillStream(strm, strArgs);
  EXPECT_TRUE(rpc.Setup(TRUE, 0x01000005u, 3, strm));
}

// Pack moves the pointer it is given, so after packing it must stand exactly at the end of the
// GetPackedSize bytes. This catches a size that disagrees with what is written.
std::string Packed(const CNetworkMessage &nm) {
  std::string str(size_t(nm.GetPackedSize()), '\0');
  UBYTE *pub = reinterpret_cast<UBYTE *>(str.data());
  EXPECT_TRUE(nm.Pack(pub, nm.GetPackedSize()));
  EXPECT_EQ(pub, reinterpret_cast<UBYTE *>(str.data()) + str.size());
  return str;
}

// A message without arguments has a null stack, from which a std::string must not be built, so it
// reads as an empty string.
std::string Stack(const CRPCMessage &rpc) {
  return rpc.rpc_pubStack == nullptr
             ? std::string()
             : std::string(reinterpret_cast<const char *>(rpc.rpc_pubStack.get()), size_t(rpc.rpc_ctStackSize));
}
}  // namespace

TEST(RpcMessage, NoArgumentsPackToTwelveBytes) {
  CRPCMessage rpc;
  SetUpMessage(rpc, "");
  const std::string str = Packed(rpc);
  // Twelve bytes: two leading ones, four of handle, four of function index, and two zeros for the
  // empty argument stack.
  EXPECT_EQ(str, std::string("\x0F\x01", 2) + Le32(0x01000005u) + Le32(3) + std::string(2, '\0'));
  CRPCMessage rpcBack;
  const UBYTE *pub = reinterpret_cast<const UBYTE *>(str.data());
  ASSERT_TRUE(rpcBack.Unpack(pub, INDEX(str.size())));
  EXPECT_EQ(rpcBack.rpc_ctStackSize, 0);
  EXPECT_EQ(rpcBack.rpc_pubStack, nullptr);
  EXPECT_EQ(rpcBack.GetTargetHandle(), 0x01000005u);
  EXPECT_FALSE(rpcBack.IsReliable());
}

// 40000 is above 32767, so a length kept as a signed 16-bit value would come back negative. The
// packed size is the 12 fixed bytes plus the arguments, 40012.
TEST(RpcMessage, FortyThousandBytesTravelBothWays) {
  const std::string strArgs = Arguments(40000);
  CReliableRPCMessage rpc;
  SetUpMessage(rpc, strArgs);
  const std::string str = Packed(rpc);
  ASSERT_EQ(str.size(), 40012u);
  EXPECT_EQ(str[0], char(14));
  CReliableRPCMessage rpcPacked;
  const UBYTE *pub = reinterpret_cast<const UBYTE *>(str.data());
  ASSERT_TRUE(rpcPacked.Unpack(pub, INDEX(str.size())));
  EXPECT_EQ(Stack(rpcPacked), strArgs);

  CStream strm;
  strm.OpenMemory();
  rpc.Write(strm);
  // Write must give the same bytes as Pack, so that a message may be sent on one path and taken in
  // on the other.
  EXPECT_EQ(RecordBytes(strm), str);
  // Writing left the position at the end, and Read starts from the current one.
  strm.SetPos(0);
  CReliableRPCMessage rpcRead;
  rpcRead.Read(strm);
  EXPECT_EQ(Stack(rpcRead), strArgs);
  EXPECT_EQ(rpcRead.rpc_iFunctionIndex, 3);
}

TEST(RpcMessage, TooManyArgumentsOrTooFewBytesAreRefused) {
  RegisterRConTestTypes();
  CRPCMessage rpc;
  CStream strm;
  // 70000 is more than the 65535 that two bytes can count.
  FillStream(strm, Arguments(70000));
  CLogMark lm;
  EXPECT_FALSE(rpc.Setup(FALSE, 1, 2, strm));
  EXPECT_EQ(lm.Lines().size(), 1u);
  // A refused Setup leaves an empty message, which still has a valid packed size of 12 bytes.
  EXPECT_EQ(rpc.rpc_ctStackSize, 0);
  EXPECT_EQ(rpc.GetPackedSize(), 12);

  CRPCMessage rpcFull;
  SetUpMessage(rpcFull, Arguments(100));
  const std::string str = Packed(rpcFull);
  // The whole message has 112 bytes. The cuts are nothing at all, one byte short of the fixed
  // part, the fixed part without arguments, and one byte short of the end.
  for (size_t ct : {size_t(0), size_t(11), size_t(12), size_t(111)}) {
    CRPCMessage rpcShort;
    const UBYTE *pub = reinterpret_cast<const UBYTE *>(str.data());
    EXPECT_FALSE(rpcShort.Unpack(pub, INDEX(ct))) << ct;
    // A failed Unpack leaves the caller's pointer where it was and stores no arguments.
    EXPECT_EQ(pub, reinterpret_cast<const UBYTE *>(str.data()));
    EXPECT_EQ(rpcShort.rpc_ctStackSize, 0);
    CStream strmShort;
    FillStream(strmShort, str.substr(0, ct));
    // Read reports a short message by throwing, where Unpack returns FALSE. Both leave the stack
    // empty.
    EXPECT_FALSE(ThrownMessage([&] { rpcShort.Read(strmShort); }).empty()) << ct;
    EXPECT_EQ(rpcShort.rpc_ctStackSize, 0);
  }
  // Packing needs room for the whole message.
  std::string strRoom(50, '\0');
  UBYTE *pub = reinterpret_cast<UBYTE *>(strRoom.data());
  // The room is 50 bytes and the message needs 112.
  EXPECT_FALSE(rpcFull.Pack(pub, 50));
}

TEST(RpcMessage, AReliableCloneIsReliableAndOwnsItsBytes) {
  CReliableRPCMessage rpc;
  SetUpMessage(rpc, "abc");
  std::unique_ptr<CNetworkMessage> pnm(rpc.Clone());
  // This must hold before the cast below, which is itself unchecked.
  ASSERT_TRUE(pnm->IsReliable());
  CReliableRPCMessage &rpcClone = static_cast<CReliableRPCMessage &>(*pnm);
  EXPECT_NE(rpcClone.rpc_pubStack.get(), rpc.rpc_pubStack.get());
  // The original gives up its bytes first. A clone that shared them could not show "abc"
  // afterwards.
  rpc.Reset();
  EXPECT_EQ(Stack(rpcClone), "abc");
  EXPECT_EQ(rpcClone.rpc_iFunctionIndex, 3);
  EXPECT_EQ(rpc.rpc_iFunctionIndex, -1);
  // Reset sets the function index back to -1 but leaves the script flag as it was.
  EXPECT_EQ(rpc.rpc_bScript, TRUE);
  // Assigning a message to itself must not release the bytes before they are copied.
  rpcClone.Assign(rpcClone);
  EXPECT_EQ(Stack(rpcClone), "abc");
}

TEST(RpcMessage, TheDumpNamesTypeAndTarget) {
  RegisterRConTestTypes();
  CReliableRPCMessage rpc;
  SetUpMessage(rpc, "ab");
  CLogMark lm;
  rpc.Dump();
  // The handle 0x01000005 prints without its leading zero, and both sequences read -1 for a
  // message that was never put in a batch.
  EXPECT_EQ(lm.Lines(), (std::vector<std::string>{"Network message type: NMT_RELIABLE_RPC",
                                                  "  Batch general sequence: -1     Batch reliable sequence: -1",
                                                  "  Script RPC", "  Handle: 0x1000005,  Instance index: 3",
                                                  "  Function:   \"Unknown\"", "  Stack size: 2"}));
}

TEST(HandleRemap, RemoteHandlesGetOneLocalHandleEach) {
  RegisterRConTestTypes();
  CInstalledNetworkLayer nl;
  nl.nl_hrtRemap.hrt_hiByRemote.Init(4, 1, 1);
  nl.nl_hrtRemap.hrt_hiByLocal.Init(4, 1, 1);
  // Zero maps to zero and adds no pair, which is why the count below is 1 and not 2.
  EXPECT_EQ(netMapRemoteHandle(0), 0u);
  const ULONG ulLocal = netMapRemoteHandle(0x02000007u);
  EXPECT_NE(ulLocal, 0u);
  EXPECT_EQ(netMapRemoteHandle(0x02000007u), ulLocal);
  EXPECT_EQ(nl.nl_hrtRemap.hrt_ahpEntries.Count(), 1);
  EXPECT_EQ(netMapLocalHandle(ulLocal), 0x02000007u);
  // A local handle that was never given out maps to 0. Only the way from remote to local makes new
  // pairs here.
  EXPECT_EQ(netMapLocalHandle(0x05000009u), 0u);
}

TEST(HandleRemap, HandlesOfOneBucketAreBothFoundAndTheFoundOneMovesToTheHead) {
  RegisterRConTestTypes();
  CInstalledNetworkLayer nl;
  CHandleRemapTable &hrt = nl.nl_hrtRemap;
  hrt.hrt_hiByRemote.Init(1, 1, 1);  // one bucket: every handle shares it
  hrt.hrt_hiByLocal.Init(1, 1, 1);
  const ULONG ulLocalA = netMapRemoteHandle(0x01000001u);
  const ULONG ulLocalB = netMapRemoteHandle(0x01000002u);
  // The newer pair sits at the head.
  EXPECT_EQ(hrt.hrt_hiByRemote.iht_aihnNodes[0].ihn_iValue, 1);
  // The older pair is entry 0 and sits behind entry 1 in the chain. The lookup returns its index
  // and also reorders the chain.
  EXPECT_EQ(hrt.FindByRemote(0x01000001u), 0);
  EXPECT_EQ(hrt.hrt_hiByRemote.iht_aihnNodes[0].ihn_iValue, 0);
  // The hash has to move together with the value. If just one of them moved, the head would
  // describe two different pairs.
  EXPECT_EQ(hrt.hrt_hiByRemote.iht_aihnNodes[0].ihn_ulHash, hdlHashHandle(0x01000001u));
  // The pair pushed back from the head must still be reachable, and asking for it must not add a
  // third one.
  EXPECT_EQ(netMapRemoteHandle(0x01000002u), ulLocalB);
  EXPECT_EQ(netMapLocalHandle(ulLocalA), 0x01000001u);
  EXPECT_EQ(netMapLocalHandle(ulLocalB), 0x01000002u);
  EXPECT_EQ(hrt.hrt_ahpEntries.Count(), 2);
}
