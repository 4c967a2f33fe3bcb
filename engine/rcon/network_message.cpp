#include "engine/rcon/network_message.h"

#include <cstring>

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/log/console.h"

using QuorvelEngine::CException;

void CNetworkMessage::Reset(void) {
  nm_ulType = NMT_INVALID;
  nm_iBatchGeneralSequence = -1;
  nm_iBatchReliableSequence = -1;
  nm_iExtra = 0;
}

void CRPCMessage::Reset(void) {
  CNetworkMessage::Reset();
  nm_ulType = NMT_UNRELIABLE_RPC;
  rpc_iFunctionIndex = -1;
  rpc_pubStack.reset();
}

void CReliableRPCMessage::Reset(void) {
  CRPCMessage::Reset();
  nm_ulType = NMT_RELIABLE_RPC;
  rpc_bScript = TRUE;
}

BOOL CRPCMessage::Setup(BOOL bScript, ULONG hTarget, INDEX iFunction, CStream &strmArguments) {
  rpc_bScript = bScript;
  rpc_hTarget = hTarget;
  rpc_iFunctionIndex = iFunction;
  rpc_ctStackSize = strmArguments.GetSize();
  rpc_pubStack.reset();
  if (rpc_ctStackSize <= 0) return TRUE;
  rpc_pubStack = std::make_unique<UBYTE[]>(size_t(rpc_ctStackSize));
  try {
    strmArguments.SetPos(0);
    strmArguments.Read(rpc_pubStack.get(), rpc_ctStackSize);
  } catch (const CException &ex) {
    conError("%1\n", ex.GetMessage());
    memset(rpc_pubStack.get(), 0, size_t(rpc_ctStackSize));
    return FALSE;
  }
  return TRUE;
}
