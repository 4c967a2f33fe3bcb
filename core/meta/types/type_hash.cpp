#include "core/meta/types/type_hash.h"

#include <array>
#include <cstring>

#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/type_linking.h"

namespace {
constexpr std::array<ULONG, 256> MakeCRCTable(void) {
  std::array<ULONG, 256> aul{};
  for (ULONG i = 0; i < 256; i++) {
    ULONG ul = i;
    for (INDEX iBit = 0; iBit < 8; iBit++) ul = (ul & 1) ? 0xEDB88320u ^ (ul >> 1) : ul >> 1;
    aul[i] = ul;
  }
  return aul;
}
constexpr std::array<ULONG, 256> md_aulCRCTable = MakeCRCTable();

// Feeds the type's own register, kept in its record while it is hashed.
class CHashFeed {
public:
  explicit CHashFeed(CDataType *pdt) : hf_pdt(pdt) {}
  void Bytes(const void *pv, size_t ct) {
    hf_pdt->dt_ulStructureHash = mdUpdateCRC(hf_pdt->dt_ulStructureHash, pv, ct);
  }
  void Byte(UBYTE ub) { Bytes(&ub, 1); }
  // Most significant byte first, whatever the host's byte order.
  void Long(ULONG ul) {
    const UBYTE aub[4] = {UBYTE(ul >> 24), UBYTE(ul >> 16), UBYTE(ul >> 8), UBYTE(ul)};
    Bytes(aub, 4);
  }
  void Hash(const CDataTypeRef &dtr) { Long(dtr.IsEmpty() ? 0 : mdGetTypeHash(dtr)); }
  template <class T> void Hashes(const CStaticArray<T> &a) {
    Long(ULONG(a.Count()));
    for (INDEX i = 0; i < a.Count(); i++) Hash(a[i]);
  }
  void Arguments(const CStaticArray<CDataType_FunctionArgument> &aarg) {
    Long(ULONG(aarg.Count()));
    for (INDEX i = 0; i < aarg.Count(); i++) {
      Hash(aarg[i].arg_dtrType);
      Long(aarg[i].arg_ulWord);
    }
  }

private:
  CDataType *hf_pdt;
};

void FeedClass(CHashFeed &hf, const CDataType_Struct &dts) {
  hf.Hash(dts.dts_dtrBase);
  hf.Long(dts.dts_ulFunctionFlags);
  hf.Long(ULONG(dts.dts_asmMembers.Count()));
  for (INDEX i = 0; i < dts.dts_asmMembers.Count(); i++) {
    const CDataType_StructMember &sm = dts.dts_asmMembers[i];
    hf.Long(ULONG(sm.sm_slOffset));
    hf.Long(sm.sm_ulFlags);
    hf.Byte(sm.sm_ubSecond);
    hf.Hash(sm.sm_dtrType);
  }
  hf.Hashes(dts.dts_adtrMemberFunctions);
  hf.Hashes(dts.dts_adtrStates);
  hf.Hashes(dts.dts_adtrLatents);
  hf.Long(ULONG(dts.dts_acmpComponents.Count()));
  for (INDEX i = 0; i < dts.dts_acmpComponents.Count(); i++) hf.Hash(dts.dts_acmpComponents[i].cmp_dtrType);
  hf.Long(ULONG(dts.dts_apmgFunctionTable.Count()));
  hf.Long(ULONG(dts.dts_apmgStateTable.Count()));
  hf.Long(ULONG(dts.dts_apmgLatentTable.Count()));
}

void FeedKind(CHashFeed &hf, CDataType *pdt) {
  switch (pdt->dt_slKind) {
    case DTT_SIMPLE: hf.Long(ULONG(static_cast<CDataType_Simple *>(pdt)->dtsi_slEndianUnit)); return;
    case DTT_VALUEFIELD: {
      const CDataType_ValueField &dtvf = *static_cast<CDataType_ValueField *>(pdt);
      hf.Long(ULONG(dtvf.dtvf_avfeEntries.Count()));
      for (INDEX i = 0; i < dtvf.dtvf_avfeEntries.Count(); i++) hf.Long(ULONG(dtvf.dtvf_avfeEntries[i].vfe_slValue));
      return;
    }
    case DTT_ARRAY: {
      const CDataType_Array &dta = *static_cast<CDataType_Array *>(pdt);
      hf.Long(ULONG(dta.dta_ctDimensions));
      for (INDEX i = 0; i < dta.dta_ctDimensions; i++) hf.Long(ULONG(dta.dta_aslDimensions[i]));
      return;
    }
    case DTT_STRUCT: FeedClass(hf, *static_cast<CDataType_Struct *>(pdt)); return;
    case DTT_FUNCTION: {
      const CDataType_Function &dtfn = *static_cast<CDataType_Function *>(pdt);
      hf.Hash(dtfn.dtfn_dtrOwner);
      hf.Hash(dtfn.dtfn_dtrReturn);
      hf.Arguments(dtfn.dtfn_aargArguments);
      return;
    }
    case DTT_SCRIPTSTATE: {
      const CDataType_ScriptState &dtst = *static_cast<CDataType_ScriptState *>(pdt);
      hf.Hash(dtst.dtst_dtrOwner);
      hf.Hash(dtst.dtst_dtrBase);
      hf.Hashes(dtst.dtst_adtrFunctions);
      hf.Long(ULONG(dtst.dtst_alblLabels.Count()));
      for (INDEX i = 0; i < dtst.dtst_alblLabels.Count(); i++) {
        hf.Long(ULONG(dtst.dtst_alblLabels[i].lbl_slCodePos));
        hf.Long(ULONG(dtst.dtst_alblLabels[i].lbl_slByteCount));
      }
      hf.Long(dtst.dtst_ulData);
      return;
    }
    case DTT_SCRIPTLATENT: {
      const CDataType_ScriptLatent &dtsl = *static_cast<CDataType_ScriptLatent *>(pdt);
      hf.Hash(dtsl.dtsl_dtrOwner);
      hf.Arguments(dtsl.dtsl_aargArguments);
      return;
    }
    case DTT_NONE:
    case DTT_POINTER:
    case DTT_REFERENCE:
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
    case DTT_DYNAMICCONTAINER:
    case DTT_VOID:
    case DTT_SMARTPOINTER:
    case DTT_HANDLE:
    case DTT_TYPEDEF:
    case DTT_UNKNOWN:
      // Element types enter only through the type's name.
      return;
  }
}

}  // namespace

ULONG mdUpdateCRC(ULONG ulRegister, const void *pvBytes, size_t ctBytes) {
  const UBYTE *pub = static_cast<const UBYTE *>(pvBytes);
  for (size_t i = 0; i < ctBytes; i++) ulRegister = md_aulCRCTable[(ulRegister ^ pub[i]) & 0xFF] ^ (ulRegister >> 8);
  return ulRegister;
}

ULONG mdGetTypeHash(CDataType *pdt) {
  if (pdt == nullptr) return 0;
  if (pdt->dt_ulStructureHash != 0) return pdt->dt_ulStructureHash;
  pdt->dt_ulStructureHash = 0xFFFFFFFFu;
  CHashFeed hf(pdt);
  const char *strName = pdt->dt_idName.GetText();
  hf.Bytes(strName, std::strlen(strName));
  hf.Long(ULONG(pdt->dt_slKind));
  hf.Long(ULONG(pdt->dt_slVersion));
  hf.Long(ULONG(pdt->dt_slSize));
  hf.Long(pdt->dt_ulFlags & ~ULONG(0x300));
  FeedKind(hf, pdt);
  pdt->dt_ulStructureHash = ~pdt->dt_ulStructureHash;
  return pdt->dt_ulStructureHash;
}

ULONG mdGetTypeHash(const CDataTypeRef &dtr) { return mdGetTypeHash(dtr.Resolve()); }
