/*
 * Builds the records a session queues in either direction. A typed line becomes a command record
 * for the server and a history entry, while text and redraw requests become custom records for the
 * client. Nothing is sent here: draining the queues is left to the Update of a derived session.
 */
#include "engine/rcon/rcon_session.h"

#include "core/errors/exception.h"
#include "core/meta/types/declare.h"

using QuorvelEngine::CException;

void CRConSession::Update(CBaseRConServerProtocol *) {}

void CRConSession::Close(void) {}

CString CRConSession::GetName(void) { return CString(); }

void CRConSession::SubmitCommand(const CString &strCommand) {
  CStream strm;
  try {
    strm.OpenMemory();
    rconWriteULONG(strm, RMK_COMMAND);
    rconWriteString(strm, strCommand);
  } catch (const CException &) {
    // Posted as far as it was written.
  }
  PostToServer(strm);
  rcs_rciwInput.AddToHistory(strCommand);
}

// The line is not cleared here: that waits for the record saying the command has run.
void CRConSession::ExecuteInputLine(void) { SubmitCommand(rcs_rciwInput.GetText()); }

// Carries no text, so the line is drawn as it stands when the record is taken out, not when it was
// posted.
void CRConSession::PostUpdateUserLine(void) {
  CStream strm;
  rconWriteCustomHeader(strm, RCON_CUSTOM_UPDATE_USER_LINE);
  PostToClient(strm);
}

void CRConSession::PostText(const CString &strText) {
  CStream strm;
  rconWriteCustomHeader(strm, RCON_CUSTOM_SEND_TEXT);
  try {
    rconWriteString(strm, strText);
  } catch (const CException &) {
    // Posted as far as it was written.
  }
  PostToClient(strm);
}

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CRConMessageQueue, 1)
    MD_MEMBER(ULONG, rcmq_ulTotalSize, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CRConSession, CObject, 1)
    MD_MEMBER(CRConMessageQueue, rcs_rcmqFromClient, 1, SMF_DONTSAVE)
    MD_MEMBER(CRConMessageQueue, rcs_rcmqToClient, 2, SMF_DONTSAVE)
    MD_MEMBER(CRConInputWrapper, rcs_rciwInput, 3, SMF_DONTSAVE)
  MD_END_CLASS()
}
