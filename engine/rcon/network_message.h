#pragma once
// Messages that the network layer carries between the sides of a session,
// and the remote procedure calls among them: a call of a member function of
// an entity with the call's argument bytes.

#include <memory>

#include "core/types.h"

class CStream;

enum NetworkMessageType : ULONG {
  NMT_INVALID = 0,
  NMT_RELIABLE_RPC = 14,
  NMT_UNRELIABLE_RPC = 15,
};

class CNetworkMessage {
public:
  ULONG nm_ulType = NMT_INVALID;
  INDEX nm_iBatchGeneralSequence = -1;  // -1: carried by no batch yet
  INDEX nm_iBatchReliableSequence = -1;
  INDEX nm_iExtra = 0;

  virtual ~CNetworkMessage() = default;
  virtual void Reset(void);
  virtual BOOL IsReliable(void) = 0;
  // The weak handle of the object the message is about; 0 for none.
  virtual ULONG GetTargetHandle(void) { return 0; }
};

// A call sent without delivery guarantee.
class CRPCMessage : public CNetworkMessage {
public:
  ULONG rpc_hTarget = 0;          // the entity whose function is called
  INDEX rpc_iFunctionIndex = -1;  // in the script or native function table, by rpc_bScript
  INDEX rpc_ctStackSize = 0;      // argument bytes
  std::unique_ptr<UBYTE[]> rpc_pubStack;
  BOOL rpc_bScript = FALSE;

  CRPCMessage(void) { CRPCMessage::Reset(); }
  void Reset(void) override;
  BOOL IsReliable(void) override { return FALSE; }
  ULONG GetTargetHandle(void) override { return rpc_hTarget; }
  // Takes the call and the whole stream's bytes; bytes that cannot be read
  // are reported and left zero.
  BOOL Setup(BOOL bScript, ULONG hTarget, INDEX iFunction, CStream &strmArguments);
};

// A call the layer delivers for certain.
class CReliableRPCMessage : public CRPCMessage {
public:
  CReliableRPCMessage(void) { CReliableRPCMessage::Reset(); }
  void Reset(void) override;
  BOOL IsReliable(void) override { return TRUE; }
};
