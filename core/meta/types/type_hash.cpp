/*
 * Computes a type's structure hash: a CRC-32 over its name, its general fields and the parts its
 * kind owns, with referenced types entering by their own hashes. mdGetTypeHash starts the register
 * in the type's record, CHashFeed steps it there, and the inverted end value stays in the same
 * field as the cached result. The order and width of the fed values define the hash, so changing
 * either changes the hashes of the types concerned and of those that refer to them. No lock is
 * taken here.
 */
#include "core/meta/types/type_hash.h"

#include <array>
#include <cstring>

#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/type_linking.h"

namespace {
// Each entry is its index after eight shifts through the reflected CRC-32 polynomial. Index 128
// shifts down to 1 in seven steps, and the eighth gives 0xEDB88320 itself.
constexpr std::array<ULONG, 256> MakeCRCTable(void) {
  std::array<ULONG, 256> aul{};
  for (ULONG i = 0; i < 256; i++) {
    ULONG ul = i;
    for (INDEX iBit = 0; iBit < 8; iBit++) ul = (ul & 1) ? 0xEDB88320u ^ (ul >> 1) : ul >> 1;
    aul[i] = ul;
  }
  return aul;
}
// The same register steps eight bytes at a time: table k gives a byte's
// effect after k further zero bytes, so that the eight lookups of a step are
// independent of one another.
constexpr std::array<std::array<ULONG, 256>, 8> MakeCRCSlices(void) {
  std::array<std::array<ULONG, 256>, 8> aaul{};
  aaul[0] = MakeCRCTable();
  for (size_t iSlice = 1; iSlice < 8; iSlice++) {
    for (size_t i = 0; i < 256; i++) {
      const ULONG ul = aaul[iSlice - 1][i];
      // Passes one more zero byte through the previous table's entry: its low byte is looked up
      // and the rest moves down.
      aaul[iSlice][i] = aaul[0][ul & 0xFF] ^ (ul >> 8);
    }
  }
  return aaul;
}
// Built at compile time, so hashes can be taken even while static initialisers run.
constexpr std::array<std::array<ULONG, 256>, 8> md_aaulCRCSlices = MakeCRCSlices();

// Assembled byte by byte, so neither the alignment of the data nor the host's byte order matters.
inline ULONG LoadLE32(const UBYTE *pub) {
  return ULONG(pub[0]) | ULONG(pub[1]) << 8 | ULONG(pub[2]) << 16 | ULONG(pub[3]) << 24;
}

// Feeds the type's own register, kept in its record while it is hashed.
class CHashFeed {
public:
  explicit CHashFeed(CDataType *pdt) : hf_pdt(pdt) {}
  void Bytes(const void *pv, size_t ct) {
    hf_pdt->dt_ulStructureHash = mdUpdateCRC(hf_pdt->dt_ulStructureHash, pv, ct);
  }
  // The single byte and the four of a number step the register here, not
  // through a call: a class's hash feeds several numbers per member.
  void Byte(UBYTE ub) {
    const ULONG ulRegister = hf_pdt->dt_ulStructureHash;
    hf_pdt->dt_ulStructureHash = md_aaulCRCSlices[0][(ulRegister ^ ub) & 0xFF] ^ (ulRegister >> 8);
  }
  // Most significant byte first, whatever the host's byte order: the byte
  // that enters first is the number's top byte.
  void Long(ULONG ul) {
    // The register consumes its low byte first, hence the swap: 0x11223344 becomes 0x44332211 and
    // 0x11 enters first. That byte has three more after it and so uses table 3, the last one table
    // 0.
    const ULONG ulIn = hf_pdt->dt_ulStructureHash ^ (ul >> 24 | (ul >> 8 & 0xFF00u) | (ul << 8 & 0xFF0000u) | ul << 24);
    const auto &aaul = md_aaulCRCSlices;
    hf_pdt->dt_ulStructureHash =
        aaul[3][ulIn & 0xFF] ^ aaul[2][(ulIn >> 8) & 0xFF] ^ aaul[1][(ulIn >> 16) & 0xFF] ^ aaul[0][ulIn >> 24];
  }
  // An empty reference still feeds four zero bytes, which keeps the values after it at their
  // places in the stream.
  void Hash(const CDataTypeRef &dtr) { Long(dtr.IsEmpty() ? 0 : mdGetTypeHash(dtr)); }
  template <class T> void Hashes(const CStaticArray<T> &a) {
    // The count goes first so that neighbouring lists stay apart: one entry followed by an empty
    // list differs from an empty list followed by one entry.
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

// Member names are not fed, so renaming a member keeps the hash, while moving, retyping or
// reflagging one changes it.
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
  // Of the three tables only the lengths enter, not what their entries point to.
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
      // Only the values count; renaming an entry leaves the hash as it is.
      for (INDEX i = 0; i < dtvf.dtvf_avfeEntries.Count(); i++) hf.Long(ULONG(dtvf.dtvf_avfeEntries[i].vfe_slValue));
      return;
    }
    case DTT_ARRAY: {
      const CDataType_Array &dta = *static_cast<CDataType_Array *>(pdt);
      hf.Long(ULONG(dta.dta_ctDimensions));
      // The sizes enter here but the element type does not.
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

// Neither presets nor inverts the register, so data may be fed in pieces with the same result as
// in one call. Fifteen bytes take one step of eight, one of four and three single ones.
ULONG mdUpdateCRC(ULONG ulRegister, const void *pvBytes, size_t ctBytes) {
  const UBYTE *pub = static_cast<const UBYTE *>(pvBytes);
  const auto &aaul = md_aaulCRCSlices;
  for (; ctBytes >= 8; ctBytes -= 8, pub += 8) {
    const ULONG ulLow = LoadLE32(pub) ^ ulRegister;
    const ULONG ulHigh = LoadLE32(pub + 4);
    // The register is folded into the first four bytes only. The first byte has seven more after
    // it in this step and uses table 7, the eighth uses table 0.
    ulRegister = aaul[7][ulLow & 0xFF] ^ aaul[6][(ulLow >> 8) & 0xFF] ^ aaul[5][(ulLow >> 16) & 0xFF] ^
                 aaul[4][ulLow >> 24] ^ aaul[3][ulHigh & 0xFF] ^ aaul[2][(ulHigh >> 8) & 0xFF] ^
                 aaul[1][(ulHigh >> 16) & 0xFF] ^ aaul[0][ulHigh >> 24];
  }
  if (ctBytes >= 4) {
    const ULONG ulLow = LoadLE32(pub) ^ ulRegister;
    ulRegister =
        aaul[3][ulLow & 0xFF] ^ aaul[2][(ulLow >> 8) & 0xFF] ^ aaul[1][(ulLow >> 16) & 0xFF] ^ aaul[0][ulLow >> 24];
    ctBytes -= 4;
    pub += 4;
  }
  for (size_t i = 0; i < ctBytes; i++) ulRegister = aaul[0][(ulRegister ^ pub[i]) & 0xFF] ^ (ulRegister >> 8);
  return ulRegister;
}

ULONG mdGetTypeHash(CDataType *pdt) {
  if (pdt == nullptr) return 0;
  // Zero means not hashed yet. A type reached again through its own members or owner finds its
  // unfinished register here and returns it, which ends the recursion. A finished hash is not
  // renewed when the type changes later.
  if (pdt->dt_ulStructureHash != 0) return pdt->dt_ulStructureHash;
  // Must be set before anything is fed, since a reference back to this type would otherwise start
  // the hash anew without end.
  pdt->dt_ulStructureHash = 0xFFFFFFFFu;
  CHashFeed hf(pdt);
  const char *strName = pdt->dt_idName.GetText();
  // Neither the length nor the closing zero is fed, and the name must have a text.
  hf.Bytes(strName, std::strlen(strName));
  hf.Long(ULONG(pdt->dt_slKind));
  hf.Long(ULONG(pdt->dt_slVersion));
  hf.Long(ULONG(pdt->dt_slSize));
  // Types that differ only in the two masked flag bits hash alike.
  hf.Long(pdt->dt_ulFlags & ~ULONG(0x300));
  FeedKind(hf, pdt);
  pdt->dt_ulStructureHash = ~pdt->dt_ulStructureHash;
  return pdt->dt_ulStructureHash;
}

// A reference that resolves to null gives 0, the same value that an empty one feeds.
ULONG mdGetTypeHash(const CDataTypeRef &dtr) { return mdGetTypeHash(dtr.Resolve()); }
