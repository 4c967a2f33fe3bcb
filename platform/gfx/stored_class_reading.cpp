/*
 * Reads a class value from a metadata file one inheritance level at a time, matching each stored
 * type to the program's type through dt_pdtTwin. A class's read operation fetches the stored class
 * with gfxGetStoredClass, then reads the base levels, then the own members. The order matters
 * because all calls draw on the one current reader. Stored parts with no counterpart in the object
 * are skipped, which still moves the reader past them.
 */
#include "platform/gfx/stored_class_reading.h"

#include "core/meta/types/data_type_kinds.h"
#include "core/meta/files/meta_loader.h"
#include "core/meta/files/meta_reader.h"
#include "core/meta/files/stored_type.h"
#include "core/meta/files/stored_type_values.h"
#include "core/meta/walk/walker.h"

namespace {
CDataType *BaseTypeOf(CDataType *pdt) { return static_cast<CDataType_Struct *>(pdt)->dts_dtrBase.Resolve(); }
}  // namespace

CDataType *gfxGetStoredClass(CDataType *pdtCurrent) {
  CDataType *pdtStored = pdtCurrent != nullptr ? pdtCurrent->dt_pdtTwin : nullptr;
  if (pdtStored == nullptr || pdtStored == pdtCurrent) mdGetCurrentMetaReader().Error("Value of an unknown type");
  return pdtStored;
}

void gfxReadStoredBaseLevels(CDataType *pdtStored, CDataType *pdtCurrent, void *pvObject, ULONG ulMemberFlags) {
  CDataType *pdtStoredBase = BaseTypeOf(pdtStored);
  if (pdtStoredBase == nullptr) return;
  CDataType *pdtCurrentBase = BaseTypeOf(pdtCurrent);
  CDataType *pdtTwin = pdtStoredBase->dt_pdtTwin;
  // The twin may be the program's direct base or any class above it, so a level added in between
  // does no harm. If the file has B over A and the program has B over N over A, A is still read.
  if (pdtCurrentBase != nullptr && pdtTwin != nullptr && pdtTwin != pdtStoredBase &&
      (pdtTwin == pdtCurrentBase || CDataType::IsDerivedFrom(pdtCurrentBase, pdtTwin))) {
    mdReadStoredValue(pdtStoredBase, pvObject, pdtTwin, ulMemberFlags);
  } else {
    mdSkipStoredValue(pdtStoredBase);
  }
}

void gfxReadStoredOwnMembers(CDataType *pdtStored, void *pvObject) {
  CMetaReader &mr = mdGetCurrentMetaReader();
  CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdtStored);
  mr.BeginBlock("Struct", "");
  for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
    const CDataType_StructMember &smStored = pdts->dts_asmMembers[i];
    CDataType_StructMember *psm = mdGetLinkedMember(pdtStored, i);
    mr.BeginBlock("", "");
    if (psm != nullptr) {
      // The stored type says how to read the value; offset, target type and flags come from the
      // program's member.
      mdReadStoredValue(smStored.sm_dtrType.dtr_pdtType, static_cast<UBYTE *>(pvObject) + psm->sm_slOffset,
                        psm->sm_dtrType.Resolve(), psm->sm_ulFlags);
    } else {
      mdSkipStoredValue(smStored.sm_dtrType.dtr_pdtType);
    }
    mr.EndBlock();
  }
  mr.EndBlock();
}

void gfxSkipStoredClass(CMetaValueContext &mvc) {
  CDataType *pdtStored = mvc.mvc_pdtType;
  CDataType *pdtBase = BaseTypeOf(pdtStored);
  if (pdtBase != nullptr) mdSkipStoredValue(pdtBase);
  mdSkipStoredBaseLevels(pdtStored, nullptr);
}
