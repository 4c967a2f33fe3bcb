// Addresses, handles and types, creating, deleting, copying and constructing
// objects, and the type checks between handles and pointers.

#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/handles/handles.h"
#include "core/log/console.h"
#include "core/meta/walk/clone.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/element_copy.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/meta_pointer.h"
#include "core/meta/types/type_names.h"
#include "core/meta/types/type_operations.h"
#include "core/objects/smart_object.h"
#include "core/resources/stock.h"
#include "engine/script/bytecode.h"
#include "engine/script/class_functions.h"
#include "engine/script/script_vm.h"
#include "engine/script/script_vm_profile.h"
#include "engine/script/stack_objects.h"

using QuorvelEngine::CException;

namespace {
// A handle that no longer names an object.
void ReportInvalidHandle(void) {
  conError("Access to invalid handle detected.\n");
  vmDumpStackOnError();
}

// Returns null for a handle that does not resolve; bReport only decides whether that is also
// reported, so callers must still handle the null.
void *ResolveHandle(ULONG ulHandle, BOOL bReport) {
  void *pv = hdlHandleToPointer(ulHandle);
  if (pv == nullptr && bReport) ReportInvalidHandle();
  return pv;
}

// The object pointer held in a cell, and the class type an object stores at
// an offset of itself.
void *HeldPointer(void *pvCell) { return vmLoad<void *>(pvCell); }
// The offset counts bytes from the start of the object. The object must not be null, since the
// type is read straight from its memory.
CDataType *StoredType(const void *pvObject, SWORD swOffset) {
  return vmLoad<CDataType *>(static_cast<const UBYTE *>(pvObject) + swOffset);
}

// Turns a handle into a pointer. The destination receives null when the handle does not resolve,
// in the reporting and the silent form alike.
void LoadEffectiveAddress(BOOL bReport) {
  void **ppv = vmWriteOperand<void *>();
  const ULONG ulHandle = vmReadValue<ULONG>();
  vmStore(ppv, ResolveHandle(ulHandle, bReport));
}
void Lea(void) { LoadEffectiveAddress(TRUE); }
void LeaCmp(void) { LoadEffectiveAddress(FALSE); }

// Counterpart of MoveToSmartPointer with a handle as its source. Reference the new object, store,
// then release the old one: in any other order, assigning the object already held could drop its
// last reference.
void LeaToSmartPointer(void) {
  void *pvCell = vmWriteOperand<CSmartObject *>();
  CSmartObject *psoNew = static_cast<CSmartObject *>(ResolveHandle(vmReadValue<ULONG>(), TRUE));
  CSmartObject *psoOld = vmLoad<CSmartObject *>(pvCell);
  CSmartObject::AddRef(psoNew);
  vmStore(pvCell, psoNew);
  CSmartObject::Release(psoOld);
}

void LoadAddress(void) {
  void **ppv = vmWriteOperand<void *>();
  // The address itself is the value: a null one is stored, not reported.
  void *pvA;
  vmDecodeOperand(pvA, 0);
  vmStore(ppv, pvA);
}

// The reverse of Lea: the operand is a cell holding an object pointer, and the result is that
// object's handle.
void LoadHandle(void) {
  ULONG *pul = vmWriteOperand<ULONG>();
  vmStore(pul, hdlPointerToHandle(HeldPointer(vmReadOperand<void *>())));
}

// A data instance that is not found gives a null address.
void LoadDataInstanceAddress(void) {
  void **ppv = vmWriteOperand<void *>();
  const CMetaGlobal *pmg = vmGetDataInstance(vmReadValue<ULONG>());
  vmStore(ppv, pmg != nullptr ? pmg->mg_pvAddress : nullptr);
}

void LoadDataType(void) {
  CDataType **ppdt = vmWriteOperand<CDataType *>();
  vmStore(ppdt, vmGetUsedType(vmReadValue<ULONG>()));
}

// Checks a state index against the class before storing it. -1 is accepted beside the real states,
// so a class with 3 states takes -1 to 2 and throws on 3.
void LoadClassStateIndex(void) {
  INDEX *pi = vmWriteOperand<INDEX>();
  const ULONG ulType = vmReadValue<ULONG>();
  const INDEX iState = vmReadValue<INDEX>();
  // The index is compared as a 64-bit value before the lookup. An index past the table gives a
  // null type, then a count of -1, and so ends in the exception below.
  CDataType *pdt = SQUAD(ulType) < _vm_pscmCurrent->scm_apdtUsedTypes.Count() ? vmGetUsedType(ulType) : nullptr;
  const INDEX ctStates = pdt != nullptr && pdt->dt_slKind == DTT_STRUCT ? scrGetStateCount(pdt) : -1;
  if (ctStates < 0 || iState < -1 || iState >= ctStates) {
    excThrowF("Invalid state transition for type: %1.", pdt != nullptr ? pdt->GetName().GetText() : "");
  }
  vmStore(pi, iState);
}

// A class of another module runs its constructor or destructor in its own
// module's code; the instruction's module is current again afterwards,
// whichever way the call ends.
class CModuleKept {
public:
  // Captures the current module on construction, so it must be created before the call that may
  // switch modules. The destructor also runs when an exception unwinds, and copying is disabled so
  // that there is one restore per guard.
  CModuleKept(void) : mk_pscm(_vm_pscmCurrent) {}
  ~CModuleKept(void) { _vm_pscmCurrent = mk_pscm; }
  CModuleKept(const CModuleKept &) = delete;
  CModuleKept &operator=(const CModuleKept &) = delete;

private:
  CScriptModule *mk_pscm;
};

// The inner block ends both guards before the handle is stored, so the instruction's own module is
// current again and the profile pause is over by then.
void NewObject(CDataType *pdt, ULONG *pulHandle) {
  CMetaPointer mp;
  {
    CVMProfilePause pp;
    CModuleKept mk;
    mp = mdNewObject(CDataTypeRef(pdt));
  }
  vmStore(pulHandle, hdlPointerToHandle(mp.mp_pvObject));
}
// The destination is decoded and the type looked up before NewObject runs any constructor.
void New(void) {
  ULONG *pul = vmWriteOperand<ULONG>();
  NewObject(vmGetUsedType(vmReadValue<ULONG>()), pul);
}
void NewExtern(void) {
  ULONG *pul = vmWriteOperand<ULONG>();
  NewObject(vmGetExternalType(vmReadValue<ULONG>()), pul);
}

// The type to delete comes from the object itself, at the offset given by the instruction. An
// unresolved handle is reported and nothing is deleted.
void Delete(void) {
  const ULONG ulHandle = vmReadValue<ULONG>();
  const SWORD swOffset = vmReadValue<SWORD>();
  void *pv = ResolveHandle(ulHandle, TRUE);
  if (pv == nullptr) return;
  CVMProfilePause pp;
  CModuleKept mk;
  mdDeleteObject(StoredType(pv, swOffset), pv);
}
// Here the instruction names the type, as an external one, instead of the object. Both operands
// are read before the handle is tested, so the early return leaves none unread.
void DeleteExtern(void) {
  const ULONG ulHandle = vmReadValue<ULONG>();
  CDataType *pdt = vmGetExternalType(vmReadValue<ULONG>());
  void *pv = ResolveHandle(ulHandle, TRUE);
  if (pv == nullptr) return;
  CVMProfilePause pp;
  CModuleKept mk;
  mdDeleteObject(pdt, pv);
}

// Copies the source into the destination, both of one most-derived type;
// handles whose targets are not copied keep their values.
void CopyObject(const CMetaPointer &mpDst, const CMetaPointer &mpSrc) {
  // The types must be identical; a derived object does not copy into one of its base class.
  if (mpDst.mp_pdtType != mpSrc.mp_pdtType) {
    excThrowF("Tried to copy objects of incompatible types: %1 to %2.",
              strFmt(mdGetDataTypeName(mpDst.mp_pdtType), "q"), strFmt(mdGetDataTypeName(mpSrc.mp_pdtType), "q"));
  }
  CVMProfilePause pp;
  CKeepReferences kr;
  // The clone works through a local copy of the reference, so the caller's mpDst stays as it was.
  CMetaPointer mpResult = mpDst;
  mdCloneObject(mpResult, mpSrc);
}
// pdt is only the declared type. Both sides are first resolved to their most-derived types, so two
// different classes derived from pdt are refused by CopyObject.
void CopyAs(CDataType *pdt, void *pvDstCell, void *pvSrcCell) {
  CopyObject(mdGetDynamicPointer(pdt, HeldPointer(pvDstCell)), mdGetDynamicPointer(pdt, HeldPointer(pvSrcCell)));
}
void Copy(void) {
  // These are the cells that hold the pointers; CopyAs loads the objects from them. The type index
  // comes last in the instruction.
  void *pvDst = vmReadOperand<void *>();
  void *pvSrc = vmReadOperand<void *>();
  CopyAs(vmGetUsedType(vmReadValue<ULONG>()), pvDst, pvSrc);
}
void CopyExtern(void) {
  void *pvDst = vmReadOperand<void *>();
  void *pvSrc = vmReadOperand<void *>();
  CopyAs(vmGetExternalType(vmReadValue<ULONG>()), pvDst, pvSrc);
}

// The new object gets the source's most-derived type, not the declared one, so a derived object is
// cloned whole and CopyObject's test for equal types holds.
void CloneAs(CDataType *pdt, ULONG *pulHandle, void *pvSrcCell) {
  const CMetaPointer mpSrc = mdGetDynamicPointer(pdt, HeldPointer(pvSrcCell));
  CMetaPointer mpNew;
  {
    CVMProfilePause pp;
    CModuleKept mk;
    mpNew = mdNewObject(CDataTypeRef(mpSrc.mp_pdtType));
  }
  // The handle is stored before the contents are copied, so d already names the new object if the
  // copy throws.
  vmStore(pulHandle, hdlPointerToHandle(mpNew.mp_pvObject));
  if (mpNew.IsValid() && mpSrc.IsValid()) CopyObject(mpNew, mpSrc);
}
void Clone(void) {
  ULONG *pul = vmWriteOperand<ULONG>();
  void *pvSrc = vmReadOperand<void *>();
  CloneAs(vmGetUsedType(vmReadValue<ULONG>()), pul, pvSrc);
}
void CloneExtern(void) {
  ULONG *pul = vmWriteOperand<ULONG>();
  void *pvSrc = vmReadOperand<void *>();
  CloneAs(vmGetExternalType(vmReadValue<ULONG>()), pul, pvSrc);
}

// Constructs a run of adjacent elements in place. Nothing happens for an invalid address, an
// unknown type or a count of 0 or less, but all three operands have been read by then.
void ConstructExtern(void) {
  void *pvFirst;
  const BOOL bValid = vmGetReadOperand(pvFirst, 0);
  CDataType *pdt = vmGetExternalType(vmReadValue<ULONG>());
  const SLONG ctElements = vmReadValue<SLONG>();
  if (!bValid || ctElements <= 0 || pdt == nullptr) return;
  // The whole run is checked before the first constructor. The size is computed in 64 bits: 100000
  // elements of 50000 bytes are 5000000000, too many for 32.
  vmCheckBlock(pvFirst, SQUAD(ctElements) * pdt->dt_slSize);
  CVMProfilePause pp;
  for (SLONG i = 0; i < ctElements; i++)
    mdConstructInPlace(pdt, static_cast<UBYTE *>(pvFirst) + SQUAD(i) * pdt->dt_slSize);
  // Recorded only after every element is constructed; DestructExtern removes the record by the
  // same first address.
  vmKeepStackObjects(pvFirst, pdt, ctElements);
}

// A component resource of the object's class, loaded and cached by the
// class on first use.
void LoadResourcePointer(void) {
  void **ppv = vmWriteOperand<void *>();
  void *pvObject;
  const BOOL bValid = vmGetReadOperand(pvObject, 0);
  const SWORD swOffset = vmReadValue<SWORD>();
  const ULONG ulResource = vmReadValue<ULONG>();
  // Without an object there is no class type to read at the offset.
  if (!bValid) {
    vmStore(ppv, static_cast<void *>(nullptr));
    return;
  }
  CDataType *pdtClass = StoredType(pvObject, swOffset);
  // The order of the tests matters: the kind must be DTT_STRUCT before the cast to
  // CDataType_Struct and the look at its component table.
  if (pdtClass == nullptr || pdtClass->dt_slKind != DTT_STRUCT ||
      SQUAD(ulResource) >= static_cast<CDataType_Struct *>(pdtClass)->dts_acmpComponents.Count()) {
    excThrowF(strTranslate("ZODUScript.TableIndex=Script code refers to %1 %2, which does not exist."), "component",
              SQUAD(ulResource));
  }
  // Taken by reference, because the cached pointer is written back into the class and shared by
  // all objects of that type.
  CDataType_Component &se = static_cast<CDataType_Struct *>(pdtClass)->dts_acmpComponents[INDEX(ulResource)];
  // A reloaded resource takes the place of the one it replaced.
  if (se.cmp_psoCached != nullptr) {
    CSmartObject *psoNow = se.cmp_psoCached->Resolve();
    if (psoNow != se.cmp_psoCached.Get()) se.cmp_psoCached = psoNow;
  }
  // A failed load is logged and leaves the cache null, so the instruction stores null and the next
  // run tries again. An entry without a file name is never loaded.
  if (se.cmp_psoCached == nullptr && !se.cmp_strFile.IsEmpty()) {
    try {
      CVMProfilePause pp;
      se.cmp_psoCached = resObtainResource(se.cmp_dtrType.Resolve(), se.cmp_strFile.Text(), "").Get();
    } catch (const CException &ex) {
      conError("%1\n", ex.GetMessage());
    }
  }
  vmStore(ppv, static_cast<void *>(se.cmp_psoCached.Get()));
}

void DestructExtern(void) {
  void *pvFirst;
  const BOOL bValid = vmGetReadOperand(pvFirst, 0);
  CDataType *pdt = vmGetExternalType(vmReadValue<ULONG>());
  const SLONG ctElements = vmReadValue<SLONG>();
  if (!bValid || ctElements <= 0 || pdt == nullptr) return;
  vmCheckBlock(pvFirst, SQUAD(ctElements) * pdt->dt_slSize);
  // The record is dropped before the destructors run, so it no longer lists the elements while
  // they are being destroyed.
  vmDropStackObjects(pvFirst);
  CVMProfilePause pp;
  vmDestroyObjects(pdt, pvFirst, ctElements);
}

// The type check: d receives the source when its object's most-derived type
// is the target type or derives from it, else 0.
template <BOOL bSourceHandle, BOOL bResultHandle> void TypeCheck(void) {
  // The operands come as target type, destination, source type, source value, and must be read in
  // that order.
  const ULONG ulTarget = vmReadValue<ULONG>();
  void *pvD;
  // The destination is 4 bytes for a handle and a full slot for a pointer.
  vmGetWriteOperand(pvD, bResultHandle ? 4 : VM_SLOT_SIZE);
  const ULONG ulSource = vmReadValue<ULONG>();
  CDataType *pdtTarget = nullptr;
  CDataType *pdtSource = nullptr;
  vmResolveTypeReferences(ulTarget, ulSource, pdtTarget, pdtSource);
  void *pvObject = nullptr;
  if (bSourceHandle) {
    // A handle that does not resolve is not reported here; it fails the check like a null pointer
    // and gives 0.
    pvObject = hdlHandleToPointer(vmReadValue<ULONG>());
  } else {
    pvObject = HeldPointer(vmReadOperand<void *>());
  }
  BOOL bPasses = FALSE;
  if (pvObject != nullptr) {
    // The source type only serves to find the object's real class. An object declared as a base
    // but created as a derived class passes a check for the derived one.
    const CMetaPointer mp = mdGetDynamicPointer(pdtSource, pvObject);
    bPasses = CDataType::IsDerivedFrom(mp.mp_pdtType, pdtTarget);
  }
  if (bResultHandle) {
    vmStore(pvD, bPasses ? hdlPointerToHandle(pvObject) : 0UL);
  } else {
    vmStore(pvD, bPasses ? pvObject : static_cast<void *>(nullptr));
  }
}
}  // namespace

// The top bit selects the table and the other 31 bits are the index: 0x80000003 is external type
// 3, 0x00000003 is used type 3.
void vmResolveTypeReferences(ULONG ulFirst, ULONG ulSecond, CDataType *&pdtFirst, CDataType *&pdtSecond) {
  auto Resolve = [](ULONG ul) {
    return (ul & 0x80000000UL) ? vmGetExternalType(ul & 0x7FFFFFFFUL) : vmGetUsedType(ul);
  };
  pdtFirst = Resolve(ulFirst);
  pdtSecond = Resolve(ulSecond);
}

void vmInstallObjectHandlers(void) {
  vmSetHandler(OP_LEA, &Lea);
  vmSetHandler(OP_LEA_CMP, &LeaCmp);
  vmSetHandler(OP_LEA2SP, &LeaToSmartPointer);
  vmSetHandler(OP_LADDR, &LoadAddress);
  vmSetHandler(OP_LHANDLE, &LoadHandle);
  vmSetHandler(OP_LADDR_EX, &LoadDataInstanceAddress);
  vmSetHandler(OP_LPDT, &LoadDataType);
  vmSetHandler(OP_LCSI, &LoadClassStateIndex);
  vmSetHandler(OP_NEW, &New);
  vmSetHandler(OP_NEW_EXTERN, &NewExtern);
  vmSetHandler(OP_DELETE, &Delete);
  vmSetHandler(OP_DELETE_EXTERN, &DeleteExtern);
  vmSetHandler(OP_COPY, &Copy);
  vmSetHandler(OP_COPY_EXTERN, &CopyExtern);
  vmSetHandler(OP_CLONE, &Clone);
  vmSetHandler(OP_CLONE_EXTERN, &CloneExtern);
  vmSetHandler(OP_CONSTRUCT_EXTERN, &ConstructExtern);
  vmSetHandler(OP_DESTRUCT_EXTERN, &DestructExtern);
  vmSetHandler(OP_LRESPTR, &LoadResourcePointer);
  // The template flags are source is a handle, then result is a handle, matching the two halves of
  // the opcode names.
  vmSetHandler(OP_RTTC_H2H, &TypeCheck<TRUE, TRUE>);
  vmSetHandler(OP_RTTC_H2PTR, &TypeCheck<TRUE, FALSE>);
  vmSetHandler(OP_RTTC_PTR2H, &TypeCheck<FALSE, TRUE>);
  vmSetHandler(OP_RTTC_PTR2PTR, &TypeCheck<FALSE, FALSE>);
}
