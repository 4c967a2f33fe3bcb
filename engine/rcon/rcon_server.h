#pragma once
// The remote-console server: the one process-wide object that owns the
// running server protocols, runs the commands their clients send at every
// tick, and forwards every console line to all connected clients. It exists
// while "Service.RConServer" runs; its work happens under one recursive
// mutex, which the console listener only tries (a thread printing while a
// command runs elsewhere loses that line rather than deadlock).

#include "core/containers/static_stack_array.h"
#include "core/strings/string.h"
#include "core/threads/mutex.h"

class CBaseRConServerProtocol;

// TRUE when it handled the command.
typedef BOOL (*RConCommandHandler)(const CString &strCommand);

struct RConCommandHandlerEntry {
  INDEX rcche_iPriority = 100;  // not used for ordering
  RConCommandHandler rcche_pfHandler = nullptr;
};

class CRConServer {
public:
  CStaticStackArray<RConCommandHandlerEntry> rcsv_achHandlers;  // in order of registration
  // In order of addition; the services that created them own them.
  CStaticStackArray<CBaseRConServerProtocol *> rcsv_aprcspProtocols;

  INDEX FindProtocol(const CBaseRConServerProtocol *prcsp) const;
};

// Null while the service is stopped.
extern CRConServer *rcon_prcsvServer;
CMutex &rconGetServerMutex(void);

void rconStartServer(void);
void rconStopServer(void);
// Appends the protocol and starts it.
void rconAddProtocol(CBaseRConServerProtocol *prcsp);
// Disconnects every session of the protocol and lets it go; the caller
// deletes it.
void rconRemoveProtocol(CBaseRConServerProtocol *prcsp);
void rconAddCommandHandler(RConCommandHandler pfHandler);
void rconRemoveCommandHandler(RConCommandHandler pfHandler);
// The tick handler: updates the protocols and runs the waiting commands.
void rconUpdateServer(void *pvUserData);
// The console listener; the user data is the server.
void rconOnConsoleLine(void *pvServer);
// Runs "exec <file>" as a configuration file.
BOOL rconExecHandler(const CString &strCommand);
// The console's list of protocols and their connections.
void rconDumpConnections(void);
