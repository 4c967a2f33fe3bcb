/*
 * Builds, copies and serialises the messages that carry a function call and its argument bytes
 * between the two sides of a session. Setup fills a message from an argument stream; Pack and
 * Unpack move it through a memory buffer, Write and Read through a stream. These four each spell
 * out the same header layout, so a change to it has to be made in all of them. The message owns
 * its argument block, and SetStack replaces the block and its size together so that they stay in
 * step.
 */
#include "engine/rcon/network_message.h"

#include <cstring>
#include <typeinfo>

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/handles/handles.h"
#include "core/ident/ident.h"
#include "core/log/console.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/meta_global.h"
#include "core/objects/object.h"
#include "engine/rcon/network_layer.h"
#include "engine/script/script_vm.h"

using QuorvelEngine::CException;

namespace {
// Bytes above ctBytes are dropped: 65536 written in 2 bytes gives 0, 0, which is why Setup caps
// the argument size.
void PutLE(UBYTE *pub, ULONG ul, INDEX ctBytes) {
  for (INDEX i = 0; i < ctBytes; i++) pub[i] = UBYTE(ul >> (8 * i));
}

ULONG GetLE(const UBYTE *pub, INDEX ctBytes) {
  ULONG ul = 0;
  // The cast comes before the shift: a plain UBYTE would promote to int, and a top byte of 0x80
  // shifted by 24 would land in the sign bit.
  for (INDEX i = 0; i < ctBytes; i++) ul |= ULONG(pub[i]) << (8 * i);
  return ul;
}

}  // namespace

void CNetworkMessage::Reset(void) {
  nm_ulType = NMT_INVALID;
  nm_iBatchGeneralSequence = -1;
  nm_iBatchReliableSequence = -1;
  nm_iExtra = 0;
}

void CNetworkMessage::Dump(void) {
  conLog("Network message type: %1\n", mdGetValueFieldName(IDENT::FromText("NetworkMessageType"), SLONG(nm_ulType)));
  conLog("  Batch general sequence: %1     Batch reliable sequence: %2\n", nm_iBatchGeneralSequence,
         nm_iBatchReliableSequence);
}

// A negative count is stored as zero, and a null source leaves the new block zeroed for the caller
// to fill. The old block is released first, so pubBytes must not point into it.
void CRPCMessage::SetStack(const UBYTE *pubBytes, INDEX ctBytes) {
  rpc_pubStack.reset();
  rpc_ctStackSize = ctBytes > 0 ? ctBytes : 0;
  if (rpc_ctStackSize == 0) return;
  rpc_pubStack = std::make_unique<UBYTE[]>(size_t(rpc_ctStackSize));
  if (pubBytes != nullptr) std::memcpy(rpc_pubStack.get(), pubBytes, size_t(rpc_ctStackSize));
}

void CRPCMessage::Reset(void) {
  // The base reset stores NMT_INVALID, so the real type has to be set after it.
  CNetworkMessage::Reset();
  nm_ulType = NMT_UNRELIABLE_RPC;
  rpc_iFunctionIndex = -1;
  SetStack(nullptr, 0);
}

BOOL CRPCMessage::Setup(BOOL bScript, ULONG hTarget, INDEX iFunctionIndex, CStream &strmArguments) {
  rpc_bScript = bScript;
  rpc_hTarget = hTarget;
  rpc_iFunctionIndex = iFunctionIndex;
  SetStack(nullptr, 0);
  const SLONG slSize = strmArguments.GetSize();
  // The size travels in 16 bits: a larger block would arrive cut short.
  if (slSize > RPC_MAX_STACK_SIZE) {
    conError(strTranslate("ZODUNetwork.RPCTooLarge=RPC arguments of %1 bytes exceed the limit of %2 bytes.\n"), slSize,
             RPC_MAX_STACK_SIZE);
    return FALSE;
  }
  if (slSize <= 0) return TRUE;
  SetStack(nullptr, slSize);
  try {
    // Rewinding lets the caller pass the stream as it stands after writing the arguments.
    strmArguments.SetPos(0);
    strmArguments.Read(rpc_pubStack.get(), slSize);
  } catch (const CException &ex) {
    conError("%1\n", ex.GetMessage());
    // A failed read may have filled part of the block; zeroing drops that part while the size
    // stays.
    std::memset(rpc_pubStack.get(), 0, size_t(slSize));
    return FALSE;
  }
  return TRUE;
}

void CRPCMessage::Assign(const CNetworkMessage &nm) {
  if (&nm == this) return;
  // The exact class must match, so a plain and a reliable message cannot be assigned to each
  // other. The type, the sequence numbers and nm_iExtra are not copied.
  if (CODEGUARD_FAILS(typeid(nm) == typeid(*this))) return;
  const CRPCMessage &rpc = static_cast<const CRPCMessage &>(nm);
  rpc_hTarget = rpc.rpc_hTarget;
  rpc_iFunctionIndex = rpc.rpc_iFunctionIndex;
  rpc_bScript = rpc.rpc_bScript;
  SetStack(rpc.rpc_pubStack.get(), rpc.rpc_pubStack != nullptr ? rpc.rpc_ctStackSize : 0);
}

void CRPCMessage::Dump(void) {
  CNetworkMessage::Dump();
  conLog(rpc_bScript ? "  Script RPC\n" : "  C++ RPC\n");
  conLog("  Handle: %1,  Instance index: %2\n", strFmt(rpc_hTarget, "#X"), rpc_iFunctionIndex);
  conLog("  Function:   %1\n", strFmt(GetFunctionName(), "q"));
  conLog("  Stack size: %1\n", rpc_ctStackSize);
}

BOOL CRPCMessage::Pack(UBYTE *&pubCursor, INDEX ctLeft) const {
  // With 3 argument bytes 15 are needed; at 14 the cursor stays put.
  if (ctLeft < GetPackedSize()) return FALSE;
  UBYTE *pub = pubCursor;
  pub[0] = UBYTE(nm_ulType);
  pub[1] = UBYTE(rpc_bScript);
  PutLE(pub + 2, rpc_hTarget, 4);
  PutLE(pub + 6, ULONG(rpc_iFunctionIndex), 4);
  PutLE(pub + 10, ULONG(rpc_ctStackSize), 2);
  if (rpc_ctStackSize > 0) std::memcpy(pub + RPC_HEADER_SIZE, rpc_pubStack.get(), size_t(rpc_ctStackSize));
  pubCursor += GetPackedSize();
  return TRUE;
}

BOOL CRPCMessage::Unpack(const UBYTE *&pubCursor, INDEX ctLeft) {
  if (ctLeft < RPC_HEADER_SIZE) return FALSE;
  const UBYTE *pub = pubCursor;
  const INDEX ctStack = INDEX(GetLE(pub + 10, 2));
  // With 20 bytes left, 8 remain after the header: a stated size of 8 passes, 9 is refused before
  // any field changes.
  if (ctLeft - RPC_HEADER_SIZE < ctStack) return FALSE;
  nm_ulType = pub[0];
  rpc_bScript = pub[1];
  rpc_hTarget = GetLE(pub + 2, 4);
  // An index of -1 travels as four 0xFF bytes, and the cast turns it back into -1.
  rpc_iFunctionIndex = INDEX(GetLE(pub + 6, 4));
  SetStack(pub + RPC_HEADER_SIZE, ctStack);
  pubCursor += RPC_HEADER_SIZE + ctStack;
  return TRUE;
}

void CRPCMessage::Write(CStream &strm) const {
  UBYTE aubHeader[RPC_HEADER_SIZE];
  UBYTE *pub = aubHeader;
  // The header alone: the arguments follow straight from their block.
  aubHeader[0] = UBYTE(nm_ulType);
  aubHeader[1] = UBYTE(rpc_bScript);
  PutLE(pub + 2, rpc_hTarget, 4);
  PutLE(pub + 6, ULONG(rpc_iFunctionIndex), 4);
  PutLE(pub + 10, ULONG(rpc_ctStackSize), 2);
  strm.Write(aubHeader, RPC_HEADER_SIZE);
  if (rpc_ctStackSize > 0) strm.Write(rpc_pubStack.get(), rpc_ctStackSize);
}

void CRPCMessage::Read(CStream &strm) {
  UBYTE aubHeader[RPC_HEADER_SIZE];
  const SQUAD slLeft = SQUAD(strm.GetSize()) - SQUAD(strm.GetPos());
  if (slLeft < RPC_HEADER_SIZE) strm.Throw(strTranslate("ZODUNetwork.ShortMessage=Network message ends too early."));
  // Peeking leaves the position at the start of the message, so the throw for missing arguments
  // comes before anything is consumed or any field changes.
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
  SetStack(nullptr, ctStack);
  if (ctStack > 0) strm.Read(rpc_pubStack.get(), ctStack);
}

CNetworkMessage *CRPCMessage::Clone(void) const {
  CRPCMessage *prpc = new CRPCMessage;
  prpc->Assign(*this);
  return prpc;
}

// Assign checks the exact class, so the inherited Clone, which makes a CRPCMessage, could not copy
// a reliable message.
CNetworkMessage *CReliableRPCMessage::Clone(void) const {
  CReliableRPCMessage *prpc = new CReliableRPCMessage;
  prpc->Assign(*this);
  return prpc;
}

void CReliableRPCMessage::Reset(void) {
  CRPCMessage::Reset();
  nm_ulType = NMT_RELIABLE_RPC;
  rpc_bScript = TRUE;
}

CString CReliableRPCMessage::GetFunctionName(void) {
  // On the client side the handle in the message is the other side's and is mapped to a local one
  // before the lookup.
  const ULONG hTarget = netIsClientSide() ? netMapRemoteHandle(rpc_hTarget) : rpc_hTarget;
  CObject *pobj = static_cast<CObject *>(hdlHandleToPointer(hTarget));
  if (pobj == nullptr) return CString("Unknown");
  CMetaGlobal *pmg = vmGetScriptVM()->FindMember(rpc_bScript, pobj->mdGetDataType(), rpc_iFunctionIndex);
  return pmg != nullptr ? CString(pmg->mg_idName.GetText()) : CString("Unknown");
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
