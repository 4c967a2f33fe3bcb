/*
 * Builds type records, maps kind numbers to names and turns named references into record pointers.
 * A reference asks the registry only while its pointer is null; a successful lookup is kept in
 * that pointer, so later calls skip the search. Records also pair up through their twin pointers,
 * which start at the record itself and are unhooked on destruction.
 */
#include "core/meta/types/data_type.h"

#include "core/errors/exception.h"
#include "core/meta/types/type_registry.h"

const DataTypeKindName md_adtknKindNames[] = {
    {DTT_SIMPLE, "DTT_SIMPLE"},
    {DTT_VALUEFIELD, "DTT_VALUEFIELD"},
    {DTT_POINTER, "DTT_POINTER"},
    {DTT_REFERENCE, "DTT_REFERENCE"},
    {DTT_ARRAY, "DTT_ARRAY"},
    {DTT_STRUCT, "DTT_STRUCT"},
    {DTT_STATICARRAY, "DTT_STATICARRAY"},
    {DTT_STATICSTACKARRAY, "DTT_STATICSTACKARRAY"},
    {DTT_DYNAMICCONTAINER, "DTT_DYNAMICCONTAINER"},
    {DTT_FUNCTION, "DTT_FUNCTION"},
    {DTT_VOID, "DTT_VOID"},
    {DTT_UNKNOWN, "DTT_UNKNOWN"},
    {DTT_SMARTPOINTER, "DTT_SMARTPOINTER"},
    {DTT_HANDLE, "DTT_HANDLE"},
    {DTT_TYPEDEF, "DTT_TYPEDEF"},
    {DTT_SCRIPTSTATE, "DTT_SCRIPTSTATE"},
    {DTT_SCRIPTLATENT, "DTT_SCRIPTLATENT"},
    {-1, ""},
};

const char *mdGetKindName(SLONG slKind) {
  // The walk ends at the -1 entry, so DTT_NONE, itself -1, gives the empty text, as does the
  // unassigned 14.
  for (const DataTypeKindName *pdtkn = md_adtknKindNames; pdtkn->dtkn_slKind != -1; pdtkn++) {
    if (pdtkn->dtkn_slKind == slKind) return pdtkn->dtkn_strName;
  }
  return "";
}

CDataType::CDataType(SLONG slKind) : dt_slKind(DataTypeKind(slKind)), dt_pdtTwin(this) {}

CDataType::CDataType(SLONG slKind, const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags,
                     SLONG slSize)
    : dt_slKind(DataTypeKind(slKind)),
      dt_idName(IDENT::FromText(strName)),
      dt_slVersion(slVersion),
      dt_slSize(slSize),
      dt_ulFlags(ulFlags),
      dt_pdtfFunctions(pdtf),
      dt_pdtTwin(this) {}

CDataType::~CDataType() {
  // Only a mutual pair is undone: when A and B are twins, destroying A makes B its own twin again.
  // The test reads the partner, so the partner must still be alive here.
  if (dt_pdtTwin != nullptr && dt_pdtTwin != this && dt_pdtTwin->dt_pdtTwin == this) {
    dt_pdtTwin->dt_pdtTwin = dt_pdtTwin;
  }
}

CDataTypeRef::CDataTypeRef(const char *strName) {
  if (strName != nullptr && strName[0] != 0) dtr_idName = IDENT::FromText(strName);
}

CDataType *CDataTypeRef::ResolveByName(void) const {
  if (dtr_pdtType == nullptr && dtr_idName != IDENT()) dtr_pdtType = mdFindDataType(dtr_idName);
  return dtr_pdtType;
}

CDataType *CDataTypeRef::ResolveByNameOrThrow(void) const {
  CDataType *pdt = ResolveByName();
  if (pdt == nullptr) excThrowF("Cannot resolve type '%1'", GetName().GetText());
  return pdt;
}

IDENT CDataTypeRef::GetName(void) const {
  // The stored name wins even after resolving; only a reference made from a pointer takes the
  // record's name.
  if (dtr_idName != IDENT()) return dtr_idName;
  if (dtr_pdtType != nullptr) return dtr_pdtType->dt_idName;
  return IDENT();
}
