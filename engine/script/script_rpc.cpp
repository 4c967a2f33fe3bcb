// Network functions of entities: whether a call runs on this side, and
// sending it to the other side as a remote procedure call with its
// arguments packed from the machine's stack.

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/format/format_args.h"
#include "core/handles/handles.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/type_names.h"
#include "core/meta/types/type_registry.h"
#include "core/resources/resource.h"
#include "engine/rcon/network_layer.h"
#include "engine/rcon/network_message.h"
#include "engine/script/bytecode.h"
#include "engine/script/class_functions.h"
#include "engine/script/script_vm.h"
#include "engine/script/short_string.h"
#include "engine/world/entity.h"

namespace {
// Flags of a function's type, from its declaration.
constexpr ULONG FUNCTION_NETWORK = 0x400;   // "reliable" or "unreliable"
constexpr ULONG FUNCTION_RELIABLE = 0x800;  // "reliable"
// Also tested without the network flag: a function that is only "server" is refused on a client.
constexpr ULONG FUNCTION_SERVER = 0x1000;   // "server"

// At frame entry the top holds the called object's this word and the return
// position.
CEntity *CalledObject(void) { return static_cast<CEntity *>(vmGetAt<void *>(_vm_slSP - 2 * VM_SLOT_SIZE)); }

// A function whose type does not resolve reports no flags, so CheckRPC lets it run on either side
// and does not send it.
ULONG FunctionFlags(CMetaGlobal *pmg) {
  CDataType *pdt = pmg->mg_dtrType.Resolve();
  return pdt != nullptr ? pdt->dt_ulFlags : 0;
}

// Writes the low byte first whatever the host's byte order: 0x12345678 goes out as 78 56 34 12.
void WriteULong(CStream &strm, ULONG ul) {
  const UBYTE aub[4] = {UBYTE(ul), UBYTE(ul >> 8), UBYTE(ul >> 16), UBYTE(ul >> 24)};
  strm.Write(aub, 4);
}

// With no CResource type registered the answer is FALSE, and a smart pointer argument then has to
// pass the later tests of PackRPCArguments or throws there.
BOOL IsResourceType(CDataType *pdt) {
  CDataType *pdtResource = mdFindDataTypeByName("CResource");
  return pdtResource != nullptr && CDataType::IsDerivedFrom(pdt, pdtResource);
}
}  // namespace

CMetaGlobal *CScriptVM::FindMember(BOOL bScriptFunction, CDataType *pdtClass, INDEX iFunction) {
  if (bScriptFunction) return scrGetClassFunction(pdtClass, iFunction);
  CDataType *pdtDeclaring = nullptr;
  const IDENT idFunction = scrFindInheritedFunction(pdtClass, iFunction, pdtDeclaring);
  if (pdtDeclaring == nullptr) return nullptr;
  // The lookup name uses the declaring class, not the object's: a function inherited from a base
  // is found under the base's name.
  const CString strGlobal = CString(pdtDeclaring->GetName().GetText()) + "::" + idFunction.GetText();
  return mdFindMetaGlobal(strGlobal.Text());
}

// Where netIsClientSide holds, a call without the network flag runs unless it is marked server, a
// network server function runs only when it was received, and another network function is sent and
// also runs here. Elsewhere the call runs, and a server sends its network server functions as
// well. A missing object or function fails the guard and the call does not run.
BOOL CScriptVM::CheckRPC(BOOL bScriptFunction, INDEX iFunction) {
  CEntity *pen = CalledObject();
  if (CODEGUARD_FAILS(pen != nullptr)) return FALSE;
  CMetaGlobal *pmg = FindMember(bScriptFunction, pen->mdGetDataType(), iFunction);
  if (CODEGUARD_FAILS(pmg != nullptr)) return FALSE;

  const ULONG ulFlags = FunctionFlags(pmg);
  const BOOL bNetwork = (ulFlags & FUNCTION_NETWORK) != 0;
  const BOOL bServer = (ulFlags & FUNCTION_SERVER) != 0;
  const BOOL bReceived = svm_bExecutingRPC;
  // The mark covers one call only. Cleared before the function's body starts, it does not make
  // calls from inside a received function look received too.
  svm_bExecutingRPC = FALSE;
  if (netIsClientSide()) {
    if (!bNetwork) return !bServer;
    if (bServer) return bReceived;
    SendRPC(bScriptFunction, iFunction);
    return TRUE;
  }
  if (bNetwork && bServer && netIsServer()) SendRPC(bScriptFunction, iFunction);
  return TRUE;
}

// Observers drop out first and silently, although CheckRPC still lets the function run for them.
void CScriptVM::SendRPC(BOOL bScriptFunction, INDEX iFunction) {
  if (netIsObserver()) return;
  CEntity *pen = CalledObject();
  if (CODEGUARD_FAILS(pen != nullptr)) return;
  if (CODEGUARD_FAILS(pen->GetNetworkBehaviour() != NEB_NONE)) return;
  CMetaGlobal *pmg = FindMember(bScriptFunction, pen->mdGetDataType(), iFunction);
  if (CODEGUARD_FAILS(pmg != nullptr)) return;

  ULONG hTarget = hdlPointerToHandle(pen);
  if (netIsClient()) {
    // The receiver knows the entity by its own handle. A mapping of 0 means the entity exists only
    // here, and the call ends in an exception.
    hTarget = netMapLocalHandle(hTarget);
    if (hTarget == 0) excThrowF("RPC call on client only entity.\n");
  }
  CStream strm;
  strm.OpenMemory();
  // Packing can throw. It comes before either message is set up, so a call with an argument that
  // cannot be sent goes out not at all rather than half written.
  PackRPCArguments(pmg->mg_dtrType.Resolve(), strm, pmg);
  if (FunctionFlags(pmg) & FUNCTION_RELIABLE) {
    CReliableRPCMessage msg;
    msg.Setup(bScriptFunction, hTarget, iFunction, strm);
    netSendMessage(&msg);
  } else {
    CRPCMessage msg;
    msg.Setup(bScriptFunction, hTarget, iFunction, strm);
    netSendMessage(&msg);
  }
}

void CScriptVM::PackRPCArguments(CDataType *pdtFunction, CStream &strm, CMetaGlobal *pmgFunction) {
  if (CODEGUARD_FAILS(pdtFunction != nullptr && pdtFunction->dt_slKind == DTT_FUNCTION)) return;
  const CDataType_Function &dtf = *static_cast<CDataType_Function *>(pdtFunction);
  const CString strFunction = pmgFunction != nullptr ? CString(pmgFunction->mg_idName.GetText()) : CString();
  // The arguments lie below the result slot, the this word and the return
  // position, the first declared argument lowest.
  CDataType *pdtResult = dtf.dtfn_dtrReturn.Resolve();
  SQUAD sqArea = pdtResult != nullptr ? pdtResult->dt_slSize : 0;
  const INDEX ctArguments = dtf.dtfn_aargArguments.Count();
  for (INDEX i = 0; i < ctArguments; i++) {
    CDataType *pdt = dtf.dtfn_aargArguments[i].arg_dtrType.Resolve();
    sqArea += pdt != nullptr ? pdt->dt_slSize : 0;
  }
  // Start of the lowest argument cell. With 8-byte slots, a stack pointer of 100, a 4-byte result
  // and arguments of 4 and 8 bytes, the area is 16 and the cell starts at 100 - 16 - 16 = 68.
  SQUAD sqCell = SQUAD(_vm_slSP) - 2 * VM_SLOT_SIZE - sqArea;

  const BOOL bClient = netIsClient();
  for (INDEX iSource = ctArguments - 1; iSource >= 0; iSource--) {
    CDataType *pdtDeclared = dtf.dtfn_aargArguments[iSource].arg_dtrType.Resolve();
    CDataType *pdt = CDataType::SkipTypedefs(pdtDeclared);
    if (pdt == nullptr) {
      excThrowF("Cannot pass argument of type %1 as  a part of a RPC call to %2.\n",
                strFmt(dtf.dtfn_aargArguments[iSource].arg_dtrType.GetName().GetText(), "q"), strFmt(strFunction, "q"));
    }
    const INDEX ctBytes = INDEX(pdtDeclared->dt_slSize);
    // The cell is read through a raw pointer below, so its whole range has to be checked first.
    vmCheckStackRange(sqCell, ctBytes);
    const UBYTE *pubCell = _vm_aubStack + sqCell;
    // Tested ahead of the plain-bytes case, so that a handle is not copied out without being
    // mapped.
    if (pdt->dt_slKind == DTT_HANDLE) {
      ULONG hValue = vmLoad<ULONG>(pubCell);
      if (bClient) {
        // A handle whose object is gone goes out as 0; only a live object with no counterpart on
        // the other side throws.
        if (hdlHandleToPointer(hValue) == nullptr) {
          hValue = 0;
        } else {
          const ULONG hRemote = netMapLocalHandle(hValue);
          if (hRemote == 0) {
            excThrowF("RPC send failed: handle could not be remapped (%1 - %2).\n", strFmt(hValue, "#08X"),
                      strFmt(strFunction, "q"));
          }
          hValue = hRemote;
        }
      }
      WriteULong(strm, hValue);
    } else if (pdt->dt_slKind == DTT_SMARTPOINTER && IsResourceType(CDataType::GetInnerType(pdt))) {
      // A resource travels as the string index of its file name, not as a pointer, which means
      // nothing in another process. A null pointer takes the same path with an empty name.
      CSmartObject *pso = vmLoad<CSmartObject *>(pubCell);
      CResource *pres = dynamic_cast<CResource *>(pso != nullptr ? pso->Resolve() : nullptr);
      const CString strName = pres != nullptr ? pres->GetFileName() : CString();
      WriteULong(strm, ULONG(netGetStringIndex(strName)));
    } else if (pdt == mdFindDataTypeByName("IDENT")) {
      const IDENT id = vmLoad<IDENT>(pubCell);
      WriteULong(strm, ULONG(netGetStringIndex(CString(id.GetText()))));
    } else if (pdt == strGetStringDataType()) {
      strWriteShortString(strm, vmGetStringCellText(pubCell));
    } else if (pdt->dt_ulFlags & DTF_PLAIN) {
      // The bytes go out as they lie in memory, so both sides must agree on the type's size and
      // layout.
      strm.Write(pubCell, INDEX(pdt->dt_slSize));
    } else {
      excThrowF("Cannot pass argument of type %1 as  a part of a RPC call to %2.\n",
                strFmt(mdGetDataTypeName(pdtDeclared), "q"), strFmt(strFunction, "q"));
    }
    sqCell += ctBytes;
  }
}
