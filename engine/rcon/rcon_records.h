#pragma once
// What remote-console clients and servers exchange: records, each a block of
// bytes that starts with a 32-bit little-endian kind, and the byte-bounded
// queue that holds them between frames.

#include "core/containers/static_stack_array.h"
#include "core/files/stream.h"
#include "core/strings/string.h"

class CDataBuffer;

enum RConMessageKind : ULONG {
  RMK_POLL = 0,          // client to server; ignored
  RMK_CUSTOM = 1,        // server to client: custom name, then its payload
  RMK_COMMAND = 2,       // client to server: the command line
  RMK_COMMAND_DONE = 3,  // server to client: the command ran
  RMK_CONSOLE_TEXT = 4,  // server to client: message type, then the text
};

// Names of custom records; they compare ignoring case.
extern const char *const RCON_CUSTOM_UPDATE_USER_LINE;
extern const char *const RCON_CUSTOM_SEND_TEXT;
extern const char *const RCON_CUSTOM_DISCONNECT_CLIENT;
extern const char *const RCON_CUSTOM_SEND_COMMAND;

// Bytes a queue holds before it drops records.
extern SLONG rcon_slMaxBufferSize;

// Record fields. A read past the record's end (a count larger than the bytes
// left) throws the stream's exception: records come from outside.
void rconWriteULONG(CStream &strm, ULONG ul);
ULONG rconReadULONG(CStream &strm);
void rconWriteString(CStream &strm, const CString &str);
CString rconReadString(CStream &strm);
// Opens the stream as a new memory stream holding kind 1 and the name.
void rconWriteCustomHeader(CStream &strm, const char *strCustomName);

// A first-in first-out queue of whole records, bounded in bytes. When it
// overflows, records are dropped and the reader gets one error line in their
// place for each overflow.
class CRConMessageQueue {
public:
  ULONG rcmq_ulTotalSize = 0;                        // the queued records' bytes
  CStaticStackArray<CDataBuffer *> rcmq_apbBuffers;  // oldest first; may hold the marker

  CRConMessageQueue(void) = default;
  ~CRConMessageQueue(void);
  CRConMessageQueue(const CRConMessageQueue &) = delete;
  CRConMessageQueue &operator=(const CRConMessageQueue &) = delete;

  // Queues the stream's bytes from position 0 to its end.
  void Push(CStream &strm);
  // Writes the oldest record to the stream and sets it to position 0;
  // nothing when empty.
  void Pop(CStream &strm);
  BOOL IsEmpty(void) const { return rcmq_apbBuffers.Count() == 0; }
};

// The overflow marker: an address no queued buffer can have.
CDataBuffer *rconOverflowMarker(void);
