/*
 * Frames a demo recording on one shared stream. demStartRecording writes the header chunks, lets
 * the network layer start its capture and only then raises demIsRecording; demStopRecording ends
 * the capture, writes the closing chunk and closes the file. Failures of the engine's exception
 * type are printed to the console instead of reaching the caller, and a failed start leaves the
 * flag down.
 */
#include "engine/rcon/demo_recording.h"

#include "core/errors/exception.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/time/timer.h"
#include "engine/rcon/network_layer.h"
#include "engine/world/simulation.h"

using QuorvelEngine::CException;

const CString demDemoFolder("Content/QuorvelYoq2/Demos/");
BOOL demIsRecording = FALSE;
Time demStartSimTime;
Time demStartWallTime;
INDEX dem_iMaxDemoBPS = 50000;

CStream &demGetDemoStream(void) {
  // A function's static is built at its first use, so callers need not mind the order of global
  // constructors.
  static CStream strm;
  return strm;
}

namespace {
// The avatar a server records; a client records its own.
constexpr ULONG DEM_SERVER_AVATAR = 16;

void WriteULONG(CStream &strm, ULONG ul) {
  // Low byte first on any platform: 0x01020304 is stored as 04 03 02 01.
  const UBYTE aub[4] = {UBYTE(ul), UBYTE(ul >> 8), UBYTE(ul >> 16), UBYTE(ul >> 24)};
  strm.Write(aub, 4);
}
}  // namespace

CString demMakeDemoFileName(void) {
  if (!filCreateDirectoryPath(demDemoFolder)) {
    excThrowF(strTranslate("ZODUDemoPlayback.CannotCreateFolder=Cannot create folder for demos.\n"));
  }
  const CString strBase = strPrintF("%1Demo", demDemoFolder);
  // Tries Demo_0000 to Demo_9999 and returns the first gap, so a deleted number is used again.
  for (INDEX i = 0; i <= 9999; i++) {
    const CString strName = strPrintF("%1_%2.dem", strBase, strFmt(i, "04"));
    if (!filFileExistsOnDisk(strName)) return strName;
  }
  // Every number taken: an old recording is not overwritten.
  excThrowF(strTranslate("ZODUDemoPlayback.NoFreeName=Every demo file name in %1 is taken."), demDemoFolder);
}

void demStartRecording(const CString &strFileName) {
  if (demIsRecording) {
    // The message has no line end of its own.
    conError("%1\n",
             strTranslate("ZODUDemoPlayback.CannotStartDemo=Can't start demo recording - already in progress."));
    return;
  }
  try {
    const CString strName = strFileName.IsEmpty() ? demMakeDemoFileName() : strFileName;
    demGetDemoStream().Open(strName, "w");
    demGetDemoStream().WriteChunkID(CChunkID("DMST"));
    demGetDemoStream().WriteChunkID(CChunkID("AVTR"));
    WriteULONG(demGetDemoStream(), netIsClientSide() ? netGetNetworkObject()->nl_ulDemoAvatar : DEM_SERVER_AVATAR);
    demGetDemoStream().WriteChunkID(CChunkID("TIME"));
    demStartSimTime = simGetCurrentTime();
    // The 64-bit time goes out as two halves, low then high, which with WriteULONG makes eight
    // bytes, lowest first.
    const UQUAD uqTime = UQUAD(demStartSimTime.value);
    WriteULONG(demGetDemoStream(), ULONG(uqTime));
    WriteULONG(demGetDemoStream(), ULONG(uqTime >> 32));
    conLog(strTranslate("ZODUDemoPlayback.StartedRecording=Started recording demo to file: %1.\n"),
           strFmt(strName, "q"));
    demStartWallTime = timGetCurrentTime();
    // No frame may land ahead of the header, so the capture starts once that is complete.
    netStartDemoCapture();
    demIsRecording = TRUE;
  } catch (const CException &ex) {
    conError("%1\n", ex.GetMessage());
    try {
      demGetDemoStream().Close();
    } catch (const CException &) {
      // The start failed already; that is what is reported.
    }
  }
}

void demStopRecording(void) {
  if (!demIsRecording) return;
  // Capture ends first so that no frame follows DMEN, and the flag falls before the writes, so a
  // write error still leaves recording stopped.
  netStopDemoCapture();
  demIsRecording = FALSE;
  try {
    demGetDemoStream().WriteChunkID(CChunkID("DMEN"));
    demGetDemoStream().Close();
  } catch (const CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
  conLog(strTranslate("ZODUDemoPlayback.DemoRecordingStopped=Demo recording stopped. Demo duration: %1s.\n"),
         timTimeToSeconds(timSubTime(timGetCurrentTime(), demStartWallTime)));
}

MD_DECLARATIONS(Engine) { MD_VARIABLE(INDEX, dem_iMaxDemoBPS, 0) }
