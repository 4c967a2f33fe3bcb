#pragma once
// Demo recording: the frame of a recording of a network game's traffic. The
// file starts with tagged header chunks ("DMST", "AVTR", "TIME"), then the
// network object writes its frames while its demo capture runs, and "DMEN"
// ends it.

#include "core/files/stream.h"
#include "core/time/time.h"

// The folder of automatically named demos.
extern const CString demDemoFolder;
// The open demo file; closed while idle.
CStream &demGetDemoStream(void);
extern BOOL demIsRecording;
extern Time demStartSimTime;
extern Time demStartWallTime;
// A limit for the network layer's capture; nothing here reads it.
extern INDEX dem_iMaxDemoBPS;

// The first free "Demo_NNNN.dem" in the demo folder; throws when the folder
// cannot be made or every number is taken.
CString demMakeDemoFileName(void);
// An empty name records into the next free numbered file.
void demStartRecording(const CString &strFileName);
void demStopRecording(void);
