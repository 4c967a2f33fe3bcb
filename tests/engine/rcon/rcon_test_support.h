#pragma once
// What the remote-console tests share: the engine's types registered once,
// records built and read back in memory, and the console lines printed since
// a mark.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/stream.h"
#include "core/types.h"
#include "tests/support/log_mark.h"

// Registers the built-in, core and engine types once per process.
void RegisterRConTestTypes(void);

// A record as bytes: the kind, then the given fields (32-bit words and
// strings in their stream form).
std::string RecordBytes(CStream &strm);
void FillStream(CStream &strm, const std::string &strBytes);
std::string Le32(ULONG ul);
std::string StringField(const std::string &str);

class CBaseRConClientProtocol;

// Starts and stops services by name; the fixture stops every remote-console
// service still running and puts the console's line handlers back.
void StartService(const char *strName);
void StopService(const char *strName);

class RConServerTest : public ::testing::Test {
protected:
  BOOL rst_bLineHandlers = FALSE;
  void SetUp() override;
  void TearDown() override;
};

// A record as a client reads it back.
struct ReceivedRecord {
  ULONG rr_ulKind = 0;
  ULONG rr_ulType = 0;     // console lines
  std::string rr_strText;  // console lines
};
// Every record the client protocol has for its user now.
std::vector<ReceivedRecord> ReceiveAll(CBaseRConClientProtocol &rccp);
size_t CountKind(const std::vector<ReceivedRecord> &arr, ULONG ulKind);
// Whether a console line with exactly that text arrived.
bool HasLine(const std::vector<ReceivedRecord> &arr, const std::string &strText);
// A kind-2 record.
void SendCommand(CBaseRConClientProtocol &rccp, const std::string &strCommand);

// Runs a console function through its binding stub, as the console does,
// with no argument or one text argument; false when no such function exists.
bool CallConsole(const char *strName, const char *strArgument = nullptr);
// Runs a console function without arguments that returns an INDEX, and gives
// its result.
INDEX CallConsoleIndex(const char *strName);
