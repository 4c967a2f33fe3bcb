/*
 * Carries a remote call as a message: a target handle, a function index, a script flag and a block
 * of raw argument bytes. Setup fills it from an argument stream; Pack and Unpack move it through a
 * memory cursor, Write and Read through a stream, with the same layout. Each message owns its
 * argument block, so the methods that replace the block call FreeStack first, and Clone copies
 * through Assign. The two concrete types put in their own message type on Reset.
 */
#include "engine/rcon/rpc_message.h"

#include <cstring>
#include <typeinfo>

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/handles/handles.h"
#include "core/ident/ident.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/data_type_kinds.h"
#include "core/meta/declare.h"
#include "engine/rcon/network_layer.h"

using QuorvelEngine::CException;

namespace {
// Lowest byte first: 0x0102 in two bytes becomes 02 01. Higher bytes that do not fit are dropped.
void PutLE(UBYTE *pub, ULONG ul, INDEX ctBytes) {
  for (INDEX i = 0; i < ctBytes; i++) pub[i] = UBYTE(ul >> (8 * i));
}

ULONG GetLE(const UBYTE *pub, INDEX ctBytes) {
  ULONG ul = 0;
  for (INDEX i = 0; i < ctBytes; i++) ul |= ULONG(pub[i]) << (8 * i);
  return ul;
}

// The name of the member function of the entity's class.
// Neutral until the script machine's member lookup exists.
CString FindMemberName(BOOL, void *, INDEX) { return CString(); }
}  // namespace

void CNetworkMessage::Reset(void) {
  nm_ulType = NMT_INVALID;
  nm_iBatchGeneralSequence = -1;
  nm_iBatchReliableSequence = -1;
  nm_iExtra = 0;
}

void CNetworkMessage::Dump(void) {
  // The name comes from the NetworkMessageType enum declared at the end, so a type left out there
  // has no name to find.
  conLog("Network message type: %1\n", mdGetValueFieldName(IDENT::FromText("NetworkMessageType"), SLONG(nm_ulType)));
  conLog("  Batch general sequence: %1     Batch reliable sequence: %2\n", nm_iBatchGeneralSequence,
         nm_iBatchReliableSequence);
}

CBaseRPCMessage::~CBaseRPCMessage(void) { FreeStack(); }

// Leaves rpc_ctStackSize alone; callers set it themselves, since Pack and Write copy that many
// bytes from the block.
void CBaseRPCMessage::FreeStack(void) {
  if (rpc_pubStack != nullptr) memFreeRaw(rpc_pubStack);
  rpc_pubStack = nullptr;
}

void CBaseRPCMessage::Reset(void) {
  CNetworkMessage::Reset();
  rpc_iFunctionIndex = -1;
  rpc_ctStackSize = 0;
  FreeStack();
}

BOOL CBaseRPCMessage::Setup(BOOL bScript, ULONG hTarget, INDEX iFunctionIndex, CStream &strmArguments) {
  rpc_bScript = bScript;
  rpc_hTarget = hTarget;
  rpc_iFunctionIndex = iFunctionIndex;
  // The old arguments go before the size check, so a refused call leaves the message without
  // arguments.
  FreeStack();
  rpc_ctStackSize = 0;
  const SLONG slSize = strmArguments.GetSize();
  // The size travels in 16 bits: a larger block would arrive cut short.
  if (slSize > RPC_MAX_STACK_SIZE) {
    conError(strTranslate("ZODUNetwork.RPCTooLarge=RPC arguments of %1 bytes exceed the limit of %2 bytes.\n"),
             slSize, RPC_MAX_STACK_SIZE);
    return FALSE;
  }
  // A call without arguments is valid; the block stays null.
  if (slSize <= 0) return TRUE;
  rpc_ctStackSize = slSize;
  rpc_pubStack = static_cast<UBYTE *>(memAllocateRaw(size_t(slSize)));
  try {
    strmArguments.SetPos(0);
    strmArguments.Read(rpc_pubStack, slSize);
  } catch (const CException &ex) {
    conError("%1\n", ex.GetMessage());
    // The size is kept and the call still succeeds, with zeros for arguments and not a half-read
    // block.
    std::memset(rpc_pubStack, 0, size_t(slSize));
  }
  return TRUE;
}

void CBaseRPCMessage::Assign(const CNetworkMessage &nm) {
  // Without this, FreeStack below would free the very block that is about to be copied.
  if (&nm == this) return;
  // The exact class must match: a reliable message does not take over an unreliable one.
  if (CODEGUARD_FAILS(typeid(nm) == typeid(*this))) return;
  const CBaseRPCMessage &rpc = static_cast<const CBaseRPCMessage &>(nm);
  rpc_hTarget = rpc.rpc_hTarget;
  rpc_iFunctionIndex = rpc.rpc_iFunctionIndex;
  rpc_bScript = rpc.rpc_bScript;
  FreeStack();
  rpc_ctStackSize = rpc.rpc_ctStackSize;
  if (rpc_ctStackSize > 0 && rpc.rpc_pubStack != nullptr) {
    rpc_pubStack = static_cast<UBYTE *>(memAllocateRaw(size_t(rpc_ctStackSize)));
    std::memcpy(rpc_pubStack, rpc.rpc_pubStack, size_t(rpc_ctStackSize));
  } else {
    // A size without a block would make Pack copy from null.
    rpc_ctStackSize = 0;
  }
}

void CBaseRPCMessage::Dump(void) {
  CNetworkMessage::Dump();
  conLog(rpc_bScript ? "  Script RPC\n" : "  C++ RPC\n");
  conLog("  Handle: %1,  Instance index: %2\n", strFmt(rpc_hTarget, "#X"), rpc_iFunctionIndex);
  conLog("  Function:   %1\n", strFmt(GetFunctionName(), "q"));
  conLog("  Stack size: %1\n", rpc_ctStackSize);
}

BOOL CBaseRPCMessage::Pack(UBYTE *&pubCursor, INDEX ctLeft) const {
  // Too little room leaves the cursor where it was.
  if (ctLeft < GetPackedSize()) return FALSE;
  UBYTE *pub = pubCursor;
  // Bytes 0 and 1 hold the type and the script flag, 2 to 5 the target, 6 to 9 the function index,
  // 10 and 11 the argument size; the arguments start at RPC_HEADER_SIZE. Unpack, Write and Read
  // use the same offsets, so a change has to reach all four.
  pub[0] = UBYTE(nm_ulType);
  pub[1] = UBYTE(rpc_bScript);
  PutLE(pub + 2, rpc_hTarget, 4);
  PutLE(pub + 6, ULONG(rpc_iFunctionIndex), 4);
  PutLE(pub + 10, ULONG(rpc_ctStackSize), 2);
  if (rpc_ctStackSize > 0) std::memcpy(pub + RPC_HEADER_SIZE, rpc_pubStack, size_t(rpc_ctStackSize));
  pubCursor += GetPackedSize();
  return TRUE;
}

BOOL CBaseRPCMessage::Unpack(const UBYTE *&pubCursor, INDEX ctLeft) {
  if (ctLeft < RPC_HEADER_SIZE) return FALSE;
  const UBYTE *pub = pubCursor;
  const INDEX ctStack = INDEX(GetLE(pub + 10, 2));
  // Checked before any field changes: with 8 bytes after the header and a size of 10, the message
  // and the cursor stay as they were.
  if (ctLeft - RPC_HEADER_SIZE < ctStack) return FALSE;
  nm_ulType = pub[0];
  rpc_bScript = pub[1];
  rpc_hTarget = GetLE(pub + 2, 4);
  // An index of -1 travels as four FF bytes and comes back as -1.
  rpc_iFunctionIndex = INDEX(GetLE(pub + 6, 4));
  FreeStack();
  rpc_ctStackSize = ctStack;
  if (ctStack > 0) {
    rpc_pubStack = static_cast<UBYTE *>(memAllocateRaw(size_t(ctStack)));
    std::memcpy(rpc_pubStack, pub + RPC_HEADER_SIZE, size_t(ctStack));
  }
  pubCursor += RPC_HEADER_SIZE + ctStack;
  return TRUE;
}

void CBaseRPCMessage::Write(CStream &strm) const {
  UBYTE aubHeader[RPC_HEADER_SIZE];
  UBYTE *pub = aubHeader;
  // The header alone: the arguments follow straight from their block.
  aubHeader[0] = UBYTE(nm_ulType);
  aubHeader[1] = UBYTE(rpc_bScript);
  PutLE(pub + 2, rpc_hTarget, 4);
  PutLE(pub + 6, ULONG(rpc_iFunctionIndex), 4);
  PutLE(pub + 10, ULONG(rpc_ctStackSize), 2);
  strm.Write(aubHeader, RPC_HEADER_SIZE);
  if (rpc_ctStackSize > 0) strm.Write(rpc_pubStack, rpc_ctStackSize);
}

void CBaseRPCMessage::Read(CStream &strm) {
  UBYTE aubHeader[RPC_HEADER_SIZE];
  const SQUAD slLeft = SQUAD(strm.GetSize()) - SQUAD(strm.GetPos());
  if (slLeft < RPC_HEADER_SIZE) strm.Throw(strTranslate("ZODUNetwork.ShortMessage=Network message ends too early."));
  // Only peeked, so a message that turns out too short throws with the stream position and the
  // fields unchanged.
  strm.Peek(aubHeader, RPC_HEADER_SIZE);
  const INDEX ctStack = INDEX(GetLE(aubHeader + 10, 2));
  if (slLeft - RPC_HEADER_SIZE < ctStack) {
    strm.Throw(strTranslate("ZODUNetwork.ShortMessage=Network message ends too early."));
  }
  strm.Read(aubHeader, RPC_HEADER_SIZE);
  nm_ulType = aubHeader[0];
  rpc_bScript = aubHeader[1];
  rpc_hTarget = GetLE(aubHeader + 2, 4);
  rpc_iFunctionIndex = INDEX(GetLE(aubHeader + 6, 4));
  FreeStack();
  rpc_ctStackSize = ctStack;
  if (ctStack > 0) {
    rpc_pubStack = static_cast<UBYTE *>(memAllocateRaw(size_t(ctStack)));
    strm.Read(rpc_pubStack, ctStack);
  }
}

CNetworkMessage *CRPCMessage::Clone(void) const {
  CRPCMessage *prpc = new CRPCMessage;
  prpc->Assign(*this);
  return prpc;
}

void CRPCMessage::Reset(void) {
  CBaseRPCMessage::Reset();
  // Has to follow the base Reset, which sets the type to NMT_INVALID.
  nm_ulType = NMT_UNRELIABLE_RPC;
}

CNetworkMessage *CReliableRPCMessage::Clone(void) const {
  CReliableRPCMessage *prpc = new CReliableRPCMessage;
  prpc->Assign(*this);
  return prpc;
}

void CReliableRPCMessage::Reset(void) {
  CBaseRPCMessage::Reset();
  nm_ulType = NMT_RELIABLE_RPC;
  rpc_bScript = TRUE;
}

CString CReliableRPCMessage::GetFunctionName(void) {
  // On a client the stored handle is the remote side's, so it is mapped before the local lookup.
  const ULONG hTarget = netIsClientSide() ? netMapRemoteHandle(rpc_hTarget) : rpc_hTarget;
  void *pvEntity = hdlHandleToPointer(hTarget);
  if (pvEntity == nullptr) return CString("Unknown");
  const CString strName = FindMemberName(rpc_bScript, pvEntity, rpc_iFunctionIndex);
  return strName.IsEmpty() ? CString("Unknown") : strName;
}

MD_DECLARATIONS(Engine) {
  MD_ENUM(NetworkMessageType, 0)
    MD_VALUE(NMT_REQ_CONNECT, "")
    MD_VALUE(NMT_REQ_CHALLENGE, "")
    MD_VALUE(NMT_REP_CHALLENGE, "")
    MD_VALUE(NMT_REP_CONNECT, "")
    MD_VALUE(NMT_DISCONNECT, "")
    MD_VALUE(NMT_SESSIONPARAMS, "")
    MD_VALUE(NMT_REMAPLIST, "")
    MD_VALUE(NMT_MODULEINDEX, "")
    MD_VALUE(NMT_STRINGINDEX, "")
    MD_VALUE(NMT_CREATE_ENTITY, "")
    MD_VALUE(NMT_DELETE_ENTITY, "")
    MD_VALUE(NMT_UPDATE, "")
    MD_VALUE(NMT_INITIAL_UPDATE, "")
    MD_VALUE(NMT_RELIABLE_RPC, "")
    MD_VALUE(NMT_UNRELIABLE_RPC, "")
    MD_VALUE(NMT_KEEPALIVE, "")
    MD_VALUE(NMT_RELIABLE_KEEPALIVE, "")
    MD_VALUE(NMT_PRE_WORLD_CHANGE, "")
    MD_VALUE(NMT_POST_WORLD_CHANGE, "")
  MD_END_ENUM()
}
