#pragma once
// The chunk identifiers of a compiled script module's file.

#include <cstddef>

#include "core/files/zip_crc.h"
#include "core/meta/types/data_type.h"

inline constexpr const CHAR *SCB_SCB_ = "SCB_", *SCB_HASH = "HASH", *SCB_FNMS = "FNMS", *SCB_DBGI = "DBGI",
                            *SCB_USDT = "USDT", *SCB_EXDT = "EXDT", *SCB_DTTY = "DTTY", *SCB_DINT = "DINT",
                            *SCB_DIN_ = "DIN_", *SCB_DTIX = "DTIX", *SCB_DTNM = "DTNM", *SCB_CODE = "CODE",
                            *SCB_CNST = "CNST", *SCB_CSTR = "CSTR", *SCB_CIDS = "CIDS", *SCB_DTLT = "DTLT",
                            *SCB_DILT = "DILT", *SCB_ENCL = "ENCL", *SCB_END_ = "END_", *SCB_VFLD = "VFLD",
                            *SCB_VFEN = "VFEN", *SCB_ARRY = "ARRY", *SCB_ARDI = "ARDI", *SCB_FUNC = "FUNC",
                            *SCB_FRET = "FRET", *SCB_FARG = "FARG", *SCB_STTE = "STTE", *SCB_FNCS = "FNCS",
                            *SCB_LABS = "LABS", *SCB_VFT_ = "VFT_", *SCB_VST_ = "VST_", *SCB_VLT_ = "VLT_",
                            *SCB_LTNT = "LTNT", *SCB_LARG = "LARG", *SCB_CLAS = "CLAS", *SCB_CHNT = "CHNT",
                            *SCB_MBRS = "MBRS", *SCB_MMBR = "MMBR", *SCB_MHNT = "MHNT", *SCB_STTS = "STTS",
                            *SCB_LTTS = "LTTS", *SCB_CMPS = "CMPS", *SCB_COMP = "COMP", *SCB_CRC_ = "CRC_";

// The check value's chunk before "END_": "CRC_" and the CRC-32 (as zlib
// computes it, little-endian) of every byte before "CRC_". A file is read
// only when its bytes are exactly those its writer wrote.
inline constexpr SLONG SCB_CHECK_TAIL = 12;  // "CRC_", the value, "END_"
inline ULONG scrCompiledModuleCheckValue(const UBYTE *pub, size_t ct) { return zipCRC32(0, pub, ct); }

// The chunk of the kinds whose record is one target type.
inline const CHAR *scrIndirectChunk(SLONG slKind) {
  switch (slKind) {
    case DTT_POINTER: return "PNTR";
    case DTT_REFERENCE: return "REFE";
    case DTT_STATICARRAY: return "SARR";
    case DTT_STATICSTACKARRAY: return "STAR";
    case DTT_DYNAMICCONTAINER: return "DCTR";
    case DTT_SMARTPOINTER: return "SPTR";
    case DTT_HANDLE: return "HNDL";
    default: return "????";
  }
}
