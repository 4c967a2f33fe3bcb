#pragma once
// Network messages and the two that carry a remote procedure call: a member
// function of an entity, called on the other side of a session with the
// argument bytes the caller packed. The network object serialises a message
// before its send returns. Byte format, little-endian, back to back: type
// (1 byte), script flag (1), target handle (4), function index (4), argument
// size (2, unsigned), then the argument bytes.

#include <memory>

#include "core/files/stream.h"
#include "core/types.h"

enum NetworkMessageType : ULONG {
  NMT_INVALID = 0,
  NMT_REQ_CONNECT = 1,
  NMT_REQ_CHALLENGE = 2,
  NMT_REP_CHALLENGE = 3,
  NMT_REP_CONNECT = 4,
  NMT_DISCONNECT = 5,
  NMT_SESSIONPARAMS = 6,
  NMT_REMAPLIST = 7,
  NMT_MODULEINDEX = 8,
  NMT_STRINGINDEX = 9,
  NMT_CREATE_ENTITY = 10,
  NMT_DELETE_ENTITY = 11,
  NMT_UPDATE = 12,
  NMT_INITIAL_UPDATE = 13,
  NMT_RELIABLE_RPC = 14,
  NMT_UNRELIABLE_RPC = 15,
  NMT_KEEPALIVE = 16,
  NMT_RELIABLE_KEEPALIVE = 17,
  NMT_PRE_WORLD_CHANGE = 18,
  NMT_POST_WORLD_CHANGE = 19,
};

// Bytes of the header in front of the arguments.
constexpr INDEX RPC_HEADER_SIZE = 12;
// The largest argument block the 16-bit size can carry.
constexpr INDEX RPC_MAX_STACK_SIZE = 65535;

class CNetworkMessage {
public:
  ULONG nm_ulType = NMT_INVALID;  // only the low byte travels
  INDEX nm_iBatchGeneralSequence = -1;
  INDEX nm_iBatchReliableSequence = -1;
  INDEX nm_iExtra = 0;

  virtual ~CNetworkMessage(void) = default;
  // Copies another message of the same class; a message assigned to itself
  // stays as it is.
  virtual void Assign(const CNetworkMessage &nm) = 0;
  virtual CNetworkMessage *Clone(void) const = 0;
  virtual void Reset(void);
  virtual BOOL IsReliable(void) const = 0;
  virtual INDEX GetPackedSize(void) const = 0;
  virtual ULONG GetTargetHandle(void) const { return 0; }
  // Log lines describing the message.
  virtual void Dump(void);
  // Writes at the cursor and moves it past what was written; FALSE, with
  // nothing written, when fewer bytes are left than the message needs.
  virtual BOOL Pack(UBYTE *&pubCursor, INDEX ctLeft) const = 0;
  // Reads at the cursor and moves it past what was read; FALSE, with the
  // message unchanged, when the bytes left do not hold a whole message.
  virtual BOOL Unpack(const UBYTE *&pubCursor, INDEX ctLeft) = 0;
  virtual void Write(CStream &strm) const = 0;
  // Throws the stream's exception when the stream does not hold a whole
  // message.
  virtual void Read(CStream &strm) = 0;
};

// Sent when losing the call does not matter. The reliable message is the
// same call with delivery guaranteed.
class CRPCMessage : public CNetworkMessage {
public:
  ULONG rpc_hTarget = 0;                  // the entity whose function is called
  INDEX rpc_iFunctionIndex = -1;          // in the script or native function table, by rpc_bScript
  INDEX rpc_ctStackSize = 0;              // argument bytes
  std::unique_ptr<UBYTE[]> rpc_pubStack;  // null without arguments
  BOOL rpc_bScript = FALSE;

  CRPCMessage(void) { CRPCMessage::Reset(); }

  // Takes the whole argument stream; a block the 16-bit size cannot carry is
  // refused with an error line (FALSE, no arguments), bytes that cannot be
  // read are reported and left zero (FALSE).
  BOOL Setup(BOOL bScript, ULONG hTarget, INDEX iFunctionIndex, CStream &strmArguments);
  void Assign(const CNetworkMessage &nm) override;
  CNetworkMessage *Clone(void) const override;
  void Reset(void) override;
  BOOL IsReliable(void) const override { return FALSE; }
  INDEX GetPackedSize(void) const override { return RPC_HEADER_SIZE + rpc_ctStackSize; }
  ULONG GetTargetHandle(void) const override { return rpc_hTarget; }
  void Dump(void) override;
  BOOL Pack(UBYTE *&pubCursor, INDEX ctLeft) const override;
  BOOL Unpack(const UBYTE *&pubCursor, INDEX ctLeft) override;
  void Write(CStream &strm) const override;
  void Read(CStream &strm) override;

protected:
  // The name of the called function for the dump.
  virtual CString GetFunctionName(void) { return CString("Unknown"); }

private:
  void SetStack(const UBYTE *pubBytes, INDEX ctBytes);
};

class CReliableRPCMessage : public CRPCMessage {
public:
  CReliableRPCMessage(void) { CReliableRPCMessage::Reset(); }
  CNetworkMessage *Clone(void) const override;
  void Reset(void) override;
  BOOL IsReliable(void) const override { return TRUE; }

protected:
  // Resolves the target entity and asks the script machine for the member.
  CString GetFunctionName(void) override;
};
