#pragma once
// One connected remote-console client as the server sees it: the records
// waiting in each direction and the client's input line, for clients that
// send keystrokes.

#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "engine/rcon/input_wrapper.h"
#include "engine/rcon/rcon_records.h"

class CBaseRConServerProtocol;

class CRConSession : public CObject {
public:
  MD_DECLARE_TYPE()
  CRConMessageQueue rcs_rcmqFromClient;
  CRConMessageQueue rcs_rcmqToClient;
  CRConInputWrapper rcs_rciwInput;

  // Moves records between the queues and the transport; the protocol owns
  // the session and may remove it here.
  virtual void Update(CBaseRConServerProtocol *prcsp);
  // The transport's end, just before the session is deleted.
  virtual void Close(void);
  // Empty: listed by position.
  virtual CString GetName(void);

  void PostToServer(CStream &strm) { rcs_rcmqFromClient.Push(strm); }
  void PostToClient(CStream &strm) { rcs_rcmqToClient.Push(strm); }
  void ReadFromClient(CStream &strm) { rcs_rcmqFromClient.Pop(strm); }
  void ReadForClient(CStream &strm) { rcs_rcmqToClient.Pop(strm); }
  BOOL HasFromClient(void) const { return !rcs_rcmqFromClient.IsEmpty(); }
  BOOL HasForClient(void) const { return !rcs_rcmqToClient.IsEmpty(); }

  // Posts the text as a command for the server and keeps it in the history.
  void SubmitCommand(const CString &strCommand);
  // Submits the current input line; the server's reply clears it.
  void ExecuteInputLine(void);
  void PostUpdateUserLine(void);
  void PostText(const CString &strText);
};
