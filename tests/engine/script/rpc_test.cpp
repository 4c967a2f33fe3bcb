// Network functions of entities: whether a call runs on this side by the
// network role and the function's flags, what is sent to the other side, and
// how the arguments are packed from the machine's stack.

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/format/print.h"
#include "core/handles/handles.h"
#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_registry.h"
#include "engine/rcon/network_layer.h"
#include "engine/rcon/network_message.h"
#include "engine/world/entity.h"
#include "tests/engine/script/script_test_support.h"

using QuorvelEngine::CException;

namespace {
// Separate bits, so the cases join them with |; NETWORK | SERVER gives 0x1400 in dt_ulFlags.
constexpr ULONG NETWORK = 0x400, RELIABLE = 0x800, SERVER = 0x1000;
enum ERole { NONE, SERVER_ROLE, CLIENT, OBSERVER };

// A network object in the role asked, that numbers texts from 100 in the
// order first seen and keeps what it is sent.
class CTestNetwork : public INetworkLayer {
public:
  // Exactly one of IsServer, IsClient and IsObserver is TRUE for a role other than NONE, and
  // HasSession is FALSE only for NONE.
  ERole tn_eRole = NONE;
  std::map<std::string, INDEX> tn_mapIndices;
  // Holds copies of the message's fields, because SendMessage gets a pointer and nothing here
  // keeps that message alive until a test looks.
  struct Sent {
    ULONG ulType;
    BOOL bReliable, bScript;
    ULONG hTarget;
    INDEX iFunction;
    std::string strBytes;
  };
  std::vector<Sent> tn_asSent;

  INDEX GetStringIndex(const CString &str) override {
    // The size is taken before the insertion, so the first text gets 100 and the second 101. For a
    // known text emplace changes nothing and returns the entry it already has.
    return tn_mapIndices.emplace(str.Text(), INDEX(100 + tn_mapIndices.size())).first->second;
  }
  void EndSession(void) override {}
  INDEX Disconnect(void) override { return 0; }
  BOOL IsHost(void) override { return FALSE; }
  BOOL IsServer(void) override { return tn_eRole == SERVER_ROLE; }
  BOOL IsClient(void) override { return tn_eRole == CLIENT; }
  BOOL IsParticipant(void) override { return FALSE; }
  BOOL IsObserver(void) override { return tn_eRole == OBSERVER; }
  BOOL CanCaptureDemo(void) override { return FALSE; }
  BOOL HasSession(void) override { return tn_eRole != NONE; }
  void SendMessage(CNetworkMessage *pnm) override {
    // Requires every message to be a CRPCMessage, the one kind whose fields are recorded.
    CRPCMessage &rpc = *dynamic_cast<CRPCMessage *>(pnm);
    // The packed bytes are copied by their count, so zero bytes among them are kept.
    tn_asSent.push_back(
        {rpc.nm_ulType, rpc.IsReliable(), rpc.rpc_bScript, rpc.rpc_hTarget, rpc.rpc_iFunctionIndex,
         std::string(reinterpret_cast<const char *>(rpc.rpc_pubStack.get()), size_t(rpc.rpc_ctStackSize))});
  }
  void StartDemoCapture(void) override {}
  void StopDemoCapture(void) override {}
  void UpdateSession(void) override {}
  void OnObjectDeleted(ULONG) override {}
};

// An entity of a host class "CRpcTestEntity" (base "CRpcTestBase" with one
// function) whose second function is "CRpcTestEntity::Fire".
CDataType_Struct *_pdtsEntity = nullptr;

class CRpcTestEntity : public CEntity {
public:
  ENetworkBehaviour rte_eBehaviour = NEB_DYNAMIC;
  // The type is a member of the fixture and is made anew for each test, so it is reached through
  // the global that SetUp points at it.
  CDataType *mdGetDataType(void) const override { return _pdtsEntity; }
  ENetworkBehaviour GetNetworkBehaviour(void) override { return rte_eBehaviour; }
};

// Builds a class with one inherited and one own function, puts the test network in place and makes
// one entity. A test then lays a call out on the machine's stack and asks the machine about
// function 1.
class Rpc : public ScriptMachineTest {
protected:
  CTestNetwork rpc_tn;
  CDataType_Struct rpc_dtsBase{"CRpcTestBase", 1, nullptr, 0UL, 8, CDataTypeRef()};
  CDataType_Struct rpc_dtsEntity{"CRpcTestEntity", 1, nullptr, 0UL, 8, CDataTypeRef(&rpc_dtsBase)};
  CDataType_Function rpc_dtfFire{"Fire", 1, nullptr, 0UL, CDataTypeRef(), CDataTypeRef()};
  CMetaGlobal rpc_mgFire{"CRpcTestEntity::Fire", nullptr, -1, CDataTypeRef(&rpc_dtfFire), nullptr, 0, nullptr};
  CRpcTestEntity *rpc_pen = nullptr;
  CScriptVM *rpc_psvm = nullptr;

  void SetUp() override {
    ScriptMachineTest::SetUp();
    mdRegisterBuiltInTypes();
    _pdtsEntity = &rpc_dtsEntity;
    // Functions are numbered from the base class on: "Aim" is index 0 and "Fire", listed in the
    // derived class, is index 1.
    rpc_dtsBase.dts_adtrMemberFunctions.New(1);
    rpc_dtsBase.dts_adtrMemberFunctions[0] = CDataTypeRef("Aim");
    rpc_dtsEntity.dts_adtrMemberFunctions.New(1);
    rpc_dtsEntity.dts_adtrMemberFunctions[0] = CDataTypeRef("Fire");
    // Lookup goes by the full name "CRpcTestEntity::Fire". The registry refers to a fixture
    // member, so TearDown has to take it out again.
    mdRegisterMetaGlobal(&rpc_mgFire);
    net_pnlNetworkObject = &rpc_tn;
    rpc_pen = new (nullptr) CRpcTestEntity;
    rpc_psvm = vmGetScriptVM();
    rpc_psvm->svm_bExecutingRPC = FALSE;
  }
  void TearDown() override {
    net_pnlNetworkObject = nullptr;
    // A test may leave the flag TRUE, as the one on missing objects does, and the next user of the
    // machine must not inherit it.
    rpc_psvm->svm_bExecutingRPC = FALSE;
    // Deleted while _pdtsEntity is still set, so that the entity can name its type until it is
    // gone.
    memDeleteObject(rpc_pen);
    mdUnregisterMetaGlobal(&rpc_mgFire);
    _pdtsEntity = nullptr;
    ScriptMachineTest::TearDown();
  }

  // The frame entry's top: the this word and a return position.
  void PushLinkage(void *pvThis) {
    // Goes on after the arguments, which must lie below it. Both pushes together take the 2 *
    // VM_SLOT_SIZE that tests later subtract from the stack pointer.
    vmPushPointer(pvThis);
    vmPushZeros(VM_SLOT_SIZE);
  }
};

// Takes ints so that values such as 0xFE can be listed without a cast; zero bytes become part of
// the string.
std::string Bytes(std::initializer_list<int> aiBytes) {
  std::string str;
  for (int i : aiBytes) str.push_back(char(i));
  return str;
}
}  // namespace

TEST_F(Rpc, CheckDecidesByRoleAndFlags) {
  struct Case {
    ERole eRole;
    ULONG ulFlags;
    BOOL bExecutingRPC;
    BOOL bRuns;
    int ctSent;
  };
  // A client runs a SERVER function only while it executes a received call, and an observer not
  // even then. The server runs every case itself and sends only when both NETWORK and SERVER are
  // set.
  const std::vector<Case> acs = {
      {CLIENT, 0, FALSE, TRUE, 0},
      {CLIENT, SERVER, FALSE, FALSE, 0},
      {CLIENT, NETWORK | SERVER, TRUE, TRUE, 0},
      {CLIENT, NETWORK | SERVER, FALSE, FALSE, 0},
      {OBSERVER, NETWORK, FALSE, TRUE, 0},  // sent, but observers send nothing
      {OBSERVER, SERVER, TRUE, FALSE, 0},
      {SERVER_ROLE, NETWORK | SERVER, FALSE, TRUE, 1},
      {SERVER_ROLE, NETWORK | SERVER | RELIABLE, FALSE, TRUE, 1},
      {SERVER_ROLE, NETWORK, FALSE, TRUE, 0},
      {SERVER_ROLE, SERVER, TRUE, TRUE, 0},
      {NONE, NETWORK | SERVER, FALSE, TRUE, 0},
  };
  // Pushed once for all cases, because CheckRPC reads the stack without popping it.
  PushLinkage(rpc_pen);
  for (size_t i = 0; i < acs.size(); i++) {
    const Case &c = acs[i];
    SCOPED_TRACE(i);
    rpc_tn.tn_eRole = c.eRole;
    rpc_tn.tn_asSent.clear();
    rpc_dtfFire.dt_ulFlags = c.ulFlags;
    rpc_psvm->svm_bExecutingRPC = c.bExecutingRPC;
    EXPECT_EQ(rpc_psvm->CheckRPC(FALSE, 1), c.bRuns);
    // The check uses the flag up, so being inside a received call counts for one function and not
    // for those called from it.
    EXPECT_FALSE(rpc_psvm->svm_bExecutingRPC);
    ASSERT_EQ(int(rpc_tn.tn_asSent.size()), c.ctSent);
    if (c.ctSent == 1) {
      const CTestNetwork::Sent &s = rpc_tn.tn_asSent[0];
      // Reduced to 0 or 1, because EXPECT_EQ compares values and the masked flag would be 0x800.
      const BOOL bReliable = (c.ulFlags & RELIABLE) != 0;
      EXPECT_EQ(s.bReliable, bReliable);
      EXPECT_EQ(s.ulType, bReliable ? ULONG(NMT_RELIABLE_RPC) : ULONG(NMT_UNRELIABLE_RPC));
      EXPECT_FALSE(s.bScript);
      EXPECT_EQ(s.hTarget, hdlPointerToHandle(rpc_pen));
      EXPECT_EQ(s.iFunction, 1);
      EXPECT_TRUE(s.strBytes.empty());
    }
  }
}

TEST_F(Rpc, MissingObjectOrFunctionRunsNothingAndKeepsTheFlag) {
  rpc_tn.tn_eRole = SERVER_ROLE;
  rpc_psvm->svm_bExecutingRPC = TRUE;
  PushLinkage(nullptr);
  EXPECT_FALSE(rpc_psvm->CheckRPC(FALSE, 1));
  EXPECT_TRUE(rpc_psvm->svm_bExecutingRPC);
  // Lies above the null linkage, and the topmost one is read.
  PushLinkage(rpc_pen);
  EXPECT_FALSE(rpc_psvm->CheckRPC(FALSE, 7));  // past the class's functions
  EXPECT_FALSE(rpc_psvm->CheckRPC(FALSE, 0));  // "CRpcTestBase::Aim" is no global
  EXPECT_TRUE(rpc_psvm->svm_bExecutingRPC);
  // Index 1 does resolve, so the two refusals above come from their indices and not from the
  // setup.
  EXPECT_EQ(rpc_psvm->FindMember(FALSE, &rpc_dtsEntity, 1), &rpc_mgFire);
}

TEST_F(Rpc, OnAClientAnEntityWithoutRemoteHandleThrows) {
  rpc_tn.tn_eRole = CLIENT;
  rpc_dtfFire.dt_ulFlags = NETWORK;
  PushLinkage(rpc_pen);
  try {
    // A client's call to a NETWORK function has to name its target to the other side, and this
    // entity was made locally and has no handle there.
    rpc_psvm->CheckRPC(FALSE, 1);
    ADD_FAILURE() << "no exception";
  } catch (const CException &ex) {
    EXPECT_STREQ(ex.GetMessage(), "RPC call on client only entity.\n");
  }
  EXPECT_TRUE(rpc_tn.tn_asSent.empty());
}

TEST_F(Rpc, ArgumentsArePackedInDeclarationOrder) {
  // Fire(CString strText, IDENT idName, CRpcPlain plain, SLONG sl): arguments
  // are listed last first.
  CDataType_Struct dtsPlain{"CRpcPlain", 1, nullptr, ULONG(DTF_PLAIN), 6, CDataTypeRef()};
  // Index 3 is the first declared argument. Values are pushed in declaration order, so index 0
  // ends up nearest to the linkage.
  rpc_dtfFire.dtfn_aargArguments.New(4);
  rpc_dtfFire.dtfn_aargArguments[3].arg_dtrType = CDataTypeRef("CString");
  rpc_dtfFire.dtfn_aargArguments[2].arg_dtrType = CDataTypeRef("IDENT");
  rpc_dtfFire.dtfn_aargArguments[1].arg_dtrType = CDataTypeRef(&dtsPlain);
  rpc_dtfFire.dtfn_aargArguments[0].arg_dtrType = CDataTypeRef("SLONG");
  rpc_dtfFire.dt_ulFlags = NETWORK | SERVER;
  rpc_tn.tn_eRole = SERVER_ROLE;

  vmPushString("Hi");
  vmPushValue(IDENT::FromText("Door"));
  vmPushBytes("\x01\x02\x03\x04\x05\x06", 6);
  vmPushValue(SLONG(-2));
  PushLinkage(rpc_pen);
  EXPECT_TRUE(rpc_psvm->CheckRPC(FALSE, 1));
  ASSERT_EQ(rpc_tn.tn_asSent.size(), 1u);
  // 18 bytes: a two-byte length and "Hi", the index 100 that the network gave "Door", the six
  // plain bytes as they are, and -2 with its low byte first.
  EXPECT_EQ(rpc_tn.tn_asSent[0].strBytes,
            Bytes({2, 0, 'H', 'i', 100, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(rpc_tn.tn_mapIndices.count("Door"), 1u);

  // A type that is neither plain nor one the call knows how to send.
  CDataType_Struct dtsObject{"CRpcObject", 1, nullptr, 0UL, 6, CDataTypeRef()};
  // The arguments from the first call are still on the stack. The new type also has 6 bytes, so
  // the others keep their places and only the missing DTF_PLAIN matters.
  rpc_dtfFire.dtfn_aargArguments[1].arg_dtrType = CDataTypeRef(&dtsObject);
  try {
    rpc_psvm->CheckRPC(FALSE, 1);
    ADD_FAILURE() << "no exception";
  } catch (const CException &ex) {
    EXPECT_STREQ(ex.GetMessage(),
                 "Cannot pass argument of type \"CRpcObject\" as  a part of a RPC call to \"CRpcTestEntity::Fire\".\n");
  }
  // Drops the linkage, the SLONG, the six bytes and the IDENT. That leaves the string on top,
  // which needs its own pop to be deleted.
  _vm_slSP -= 2 * VM_SLOT_SIZE + 4 + 6 + VM_SLOT_SIZE;
  vmPopDeleteString();
}

TEST_F(Rpc, HandlesAreSentAsTheyAreOrRemappedOnAClient) {
  CDataType_Handle dthEntity{"Handle<CEntity>", 1, nullptr, 0UL, CDataTypeRef("CEntity")};
  rpc_dtfFire.dtfn_aargArguments.New(1);
  rpc_dtfFire.dtfn_aargArguments[0].arg_dtrType = CDataTypeRef(&dthEntity);
  const ULONG hEntity = hdlPointerToHandle(rpc_pen);
  const ULONG hStale = 0x7F000001;

  struct Case {
    ERole eRole;
    ULONG hArgument;
    const char *strError;  // null: sent
    ULONG hSent;
  };
  const CString strError = strPrintF("RPC send failed: handle could not be remapped (%1 - \"CRpcTestEntity::Fire\").\n",
                                     strFmt(hEntity, "#08X"));
  // Points into strError, which must therefore live as long as the table.
  const char *achError = strError.Text();
  // The server sends live and stale handles unchanged. A client sends 0 for the stale one and
  // refuses the live entity that has no remote handle.
  const std::vector<Case> acs = {
      {SERVER_ROLE, hEntity, nullptr, hEntity},
      {SERVER_ROLE, hStale, nullptr, hStale},
      {CLIENT, hStale, nullptr, 0},
      {CLIENT, hEntity, achError, 0},
  };
  for (const Case &c : acs) {
    SCOPED_TRACE(c.hArgument);
    rpc_tn.tn_eRole = c.eRole;
    vmPushValue(c.hArgument);
    PushLinkage(rpc_pen);
    CStream strm;
    strm.OpenMemory();
    try {
      // Called directly, so neither the function's flags nor the network decide anything and the
      // bytes can be read from the stream.
      rpc_psvm->PackRPCArguments(&rpc_dtfFire, strm, &rpc_mgFire);
      EXPECT_EQ(c.strError, nullptr);
      ASSERT_EQ(strm.GetSize(), 4);
      ULONG hSent = 0;
      strm.SetPos(0);
      strm.Read(&hSent, 4);
      EXPECT_EQ(hSent, c.hSent);
    } catch (const CException &ex) {
      ASSERT_NE(c.strError, nullptr) << ex.GetMessage();
      EXPECT_STREQ(ex.GetMessage(), c.strError);
    }
    // Needed after success and failure alike, since packing leaves the linkage and the four-byte
    // handle on the stack.
    _vm_slSP -= 2 * VM_SLOT_SIZE + 4;
  }
}
