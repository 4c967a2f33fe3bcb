/*
 * Encodes and decodes the fields of remote-console records and keeps whole records in a
 * byte-bounded queue until the other side takes them. Numbers go out byte by byte, so the format
 * does not depend on the host's byte order. Push copies a stream into a buffer of its own and Pop
 * hands the oldest copy back; both maintain the byte total that decides when a new record is
 * refused. An overflow is queued as a shared marker, which Pop turns into an error line for the
 * reader.
 */
#include "engine/rcon/rcon_records.h"

#include <cstring>

#include "core/errors/exception.h"
#include "core/files/data_buffer.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"

using QuorvelEngine::CException;

const char *const RCON_CUSTOM_UPDATE_USER_LINE = "CustomMessage.UpdateUserLine";
const char *const RCON_CUSTOM_SEND_TEXT = "CustomMessage.SendText";
const char *const RCON_CUSTOM_DISCONNECT_CLIENT = "CustomMessage.DisconnectClient";
const char *const RCON_CUSTOM_SEND_COMMAND = "CustomMessage.SendCommand";

SLONG rcon_slMaxBufferSize = 131072;

namespace {
// Never allocated from: its address is the marker.
CDataBuffer rcon_dbOverflowMarker;
const char *const RCON_OVERFLOW_TEXT =
    "RCon buffer too small. Size can be ajdusted with 'rcon_slMaxBufferSize' cvar.\n";
}  // namespace

CDataBuffer *rconOverflowMarker(void) { return &rcon_dbOverflowMarker; }

void rconWriteULONG(CStream &strm, ULONG ul) {
  const UBYTE aub[4] = {UBYTE(ul), UBYTE(ul >> 8), UBYTE(ul >> 16), UBYTE(ul >> 24)};
  strm.Write(aub, 4);
}

ULONG rconReadULONG(CStream &strm) {
  UBYTE aub[4] = {};
  if (strm.Read(aub, 4) != 4) strm.Throw(strTranslate("ZODURCon.ShortRecord=Record ends too early."));
  return ULONG(aub[0]) | ULONG(aub[1]) << 8 | ULONG(aub[2]) << 16 | ULONG(aub[3]) << 24;
}

void rconWriteString(CStream &strm, const CString &str) { str.WriteToStream(strm); }

CString rconReadString(CStream &strm) {
  CString str;
  if (!str.ReadFromStream(strm)) strm.Throw(strTranslate("ZODURCon.ShortRecord=Record ends too early."));
  return str;
}

void rconWriteCustomHeader(CStream &strm, const char *strCustomName) {
  strm.OpenMemory();
  rconWriteULONG(strm, RMK_CUSTOM);
  rconWriteString(strm, strCustomName);
}

CRConMessageQueue::~CRConMessageQueue(void) {
  for (INDEX i = 0; i < rcmq_apbBuffers.Count(); i++) {
    // The marker is a static object, so only the other entries may be deleted.
    if (rcmq_apbBuffers[i] != rconOverflowMarker()) delete rcmq_apbBuffers[i];
  }
}

void CRConMessageQueue::Push(CStream &strm) {
  // One record may still go past the limit: the check is on what is queued.
  if (SQUAD(rcmq_ulTotalSize) > SQUAD(rcon_slMaxBufferSize)) {
    // The total is above the limit, for example 131073 against 131072, so this record is dropped.
    // A run of drops adds a single marker, because the last entry already is one.
    const INDEX ct = rcmq_apbBuffers.Count();
    if (ct == 0 || rcmq_apbBuffers[ct - 1] != rconOverflowMarker()) rcmq_apbBuffers.Push(rconOverflowMarker());
    return;
  }
  CDataBuffer *pdb = new CDataBuffer;
  const SLONG slSize = strm.GetSize();
  pdb->Allocate(slSize);
  if (slSize > 0) {
    // Zeroed first, so a read that fails part-way leaves zeros and not stray memory in the record.
    std::memset(pdb->db_pvData, 0, size_t(slSize));
    try {
      strm.SetPos(0);
      strm.Read(pdb->db_pvData, slSize);
    } catch (const CException &) {
      // What could be read is queued: a record is posted as far as it got.
    }
  }
  rcmq_apbBuffers.Push(pdb);
  rcmq_ulTotalSize += ULONG(pdb->db_slSize);
}

void CRConMessageQueue::Pop(CStream &strm) {
  if (IsEmpty()) return;
  CDataBuffer *pdb = rcmq_apbBuffers[0];
  rcmq_apbBuffers.RemoveAt(0);
  // The marker was never counted in rcmq_ulTotalSize, so nothing is subtracted for it.
  if (pdb == rconOverflowMarker()) {
    rconWriteULONG(strm, RMK_CONSOLE_TEXT);
    rconWriteULONG(strm, CMT_ERROR);
    rconWriteString(strm, RCON_OVERFLOW_TEXT);
    strm.SetPos(0);
    return;
  }
  rcmq_ulTotalSize -= ULONG(pdb->db_slSize);
  // The buffer has already left the queue, so it has to be freed here even when the write throws.
  try {
    strm.WriteBuffer(*pdb);
    strm.SetPos(0);
  } catch (const CException &) {
    delete pdb;
    throw;
  }
  delete pdb;
}

MD_DECLARATIONS(Engine) { MD_VARIABLE(SLONG, rcon_slMaxBufferSize, MGF_COMPLETION) }
