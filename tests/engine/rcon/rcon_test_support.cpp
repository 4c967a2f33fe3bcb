/*
 * Gives the remote-console tests their set-up, their byte-level records and a way to call console
 * functions. The fixture registers the types, enables the console's line handlers and starts the
 * base server, then undoes the last two after each test. Records are built from little-endian
 * words and length-prefixed strings, sent through a client protocol, and read back into plain
 * structs that the small query functions search. Console functions are found by name and called
 * through their stubs on the script stack, whose pointer is put back afterwards.
 */
#include "tests/engine/rcon/rcon_test_support.h"

#include "core/files/memory_stream.h"
#include "core/log/console.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/type_linking.h"
#include "core/modules/service.h"
#include "engine/core/engine_metadata.h"
#include "engine/rcon/rcon_protocol.h"
#include "tests/core/ident/log_lines.h"

void RegisterRConTestTypes(void) {
  static bool bDone = false;
  if (bDone) return;
  bDone = true;
  mdRegisterBuiltInTypes();
  mdRegisterCoreMetadata();
  mdRegisterEngineMetadata();
  // The name selects the MD_DECLARATIONS block of the input tests. The data types are updated
  // last, when all four sets of declarations are in.
  mdProcessModuleDeclarations("RConTest");
  mdUpdateDataTypes();
}

std::string RecordBytes(CStream &strm) {
  // The cast holds only for a stream opened with OpenMemory; any other kind has a different
  // implementation object behind it.
  CMemoryStreamImp *pmsi = static_cast<CMemoryStreamImp *>(strm.strm_pimp);
  // An empty stream returns early, so its data pointer is not used. Otherwise the whole content is
  // copied, whatever the current position.
  if (pmsi->msi_slSize == 0) return std::string();
  return std::string(reinterpret_cast<const char *>(pmsi->msi_pubData), size_t(pmsi->msi_slSize));
}

void FillStream(CStream &strm, const std::string &strBytes) {
  strm.OpenMemory();
  strm.Write(strBytes.data(), SLONG(strBytes.size()));
  // Writing leaves the position at the end; the rewind lets a reader start at the first byte.
  strm.SetPos(0);
}

std::string Le32(ULONG ul) {
  std::string str;
  // The lowest byte goes first: 0x01020304 becomes the bytes 04 03 02 01, whatever the byte order
  // of the machine.
  for (int i = 0; i < 4; i++) str += char((ul >> (8 * i)) & 0xFF);
  return str;
}

std::string StringField(const std::string &str) { return Le32(ULONG(str.size())) + str; }

void StartService(const char *strName) { svcStartService(IDENT::FromText(strName)); }

void StopService(const char *strName) {
  CService *psvc = svcFindService(IDENT::FromText(strName));
  // An unknown or stopped service is passed over, so TearDown can name all of them without knowing
  // which ones a test started.
  if (psvc != nullptr && (psvc->svc_ulFlags & SVCF_RUNNING)) svcStopServiceRecord(psvc);
}

void RConServerTest::SetUp() {
  RegisterRConTestTypes();
  // The state is saved before the handlers are enabled; taken afterwards it would always be true
  // and TearDown could not restore it.
  rst_bLineHandlers = conAreLineHandlersEnabled();
  conEnableLineHandlers();
  StartService("Service.RConServer");
}

void RConServerTest::TearDown() {
  // The base server that SetUp started is stopped last, after the clients and the protocol
  // servers.
  for (const char *strName : {"Service.RConClient_File", "Service.RConClient_Local", "Service.RConServer_File",
                              "Service.RConServer_Local", "Service.RConServer_Telnet", "Service.RConServer"}) {
    StopService(strName);
  }
  if (!rst_bLineHandlers) conDisableLineHandlers();
}

std::vector<ReceivedRecord> ReceiveAll(CBaseRConClientProtocol &rccp) {
  std::vector<ReceivedRecord> arr;
  for (;;) {
    // Each round gets a new stream, so no bytes of an earlier record remain. The loop ends at the
    // first Receive that has nothing to give.
    CStream strm;
    if (!rccp.Receive(strm)) break;
    ReceivedRecord rr;
    rr.rr_ulKind = rconReadULONG(strm);
    if (rr.rr_ulKind == RMK_CONSOLE_TEXT) {
      rr.rr_ulType = rconReadULONG(strm);
      rr.rr_strText = rconReadString(strm).Text();
    }
    arr.push_back(rr);
  }
  return arr;
}

size_t CountKind(const std::vector<ReceivedRecord> &arr, ULONG ulKind) {
  size_t ct = 0;
  for (const ReceivedRecord &rr : arr) ct += rr.rr_ulKind == ulKind;
  return ct;
}

bool HasLine(const std::vector<ReceivedRecord> &arr, const std::string &strText) {
  for (const ReceivedRecord &rr : arr) {
    if (rr.rr_ulKind == RMK_CONSOLE_TEXT && rr.rr_strText == strText) return true;
  }
  return false;
}

void SendCommand(CBaseRConClientProtocol &rccp, const std::string &strCommand) {
  CStream strm;
  FillStream(strm, Le32(RMK_COMMAND) + StringField(strCommand));
  rccp.Send(strm);
}

INDEX CallConsoleIndex(const char *strName) {
  CMetaGlobal *pmg = mdFindMetaGlobal(strName);
  EXPECT_NE(pmg, nullptr) << strName;
  // EXPECT_NE reports the failure but does not leave the function, so this return keeps the null
  // pointer from being used below.
  if (pmg == nullptr) return -1;
  vmInitStack();
  const SLONG slSP = _vm_slSP;
  // Zeroed room for the result goes onto the stack before the null pointer. The stub leaves its
  // result on top, where vmPopValue reads it, and restoring the saved stack pointer drops whatever
  // is left.
  vmPushZeros(INDEX(sizeof(INDEX)));
  vmPushPointer(nullptr);
  reinterpret_cast<MetaStub>(pmg->mg_pvAddress)();
  const INDEX iResult = vmPopValue<INDEX>();
  _vm_slSP = slSP;
  return iResult;
}

bool CallConsole(const char *strName, const char *strArgument) {
  CMetaGlobal *pmg = mdFindMetaGlobal(strName);
  if (pmg == nullptr) return false;
  vmInitStack();
  const SLONG slSP = _vm_slSP;
  if (strArgument != nullptr) vmPushString(strArgument);
  vmPushPointer(nullptr);
  reinterpret_cast<MetaStub>(pmg->mg_pvAddress)();
  // The pointer slot lies above the string, so it is popped first. The string needs its own
  // deleting pop, because resetting the stack pointer would not release it.
  vmPop(VM_SLOT_SIZE);
  if (strArgument != nullptr) vmPopDeleteString();
  _vm_slSP = slSP;
  return true;
}
