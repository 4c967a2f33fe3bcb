#pragma once
// The operations of a data type: a table of 22 slots, each null when the type
// lacks the operation. Slot i belongs to the flag 1 << i, the form in which
// declarations list the operations of a class.

#include "core/meta/types/meta_pointer.h"
#include "core/types.h"

class CDataType;
class CString;
// The object walker's record of the value being read, skipped, written or
// measured: at least its address and the type under which it is stored.
class CMetaValueContext;

// Slots.
enum : INDEX {
  MDS_NEW = 0,
  MDS_DELETE = 1,
  MDS_CLEAR = 2,
  MDS_DYNAMICPOINTER = 3,
  MDS_BEFOREWRITE = 5,
  MDS_AFTERWRITE = 6,
  MDS_AFTERREAD = 7,
  MDS_AFTERCOPY = 8,
  MDS_CHANGENOTIFY = 9,
  MDS_WRITTENTHROUGH = 10,
  MDS_ASSIGN = 14,
  MDS_READ = 15,
  MDS_SKIP = 16,
  MDS_WRITE = 17,
  MDS_MEASURE = 18,
  MDS_DESCRIBE = 19,
  MDS_CONSTRUCT = 20,
  MDS_DESTRUCT = 21,
  MDS_COUNT = 22,
};

// Flags, one per slot.
enum : ULONG {
  MDF_NEW = 1u << MDS_NEW,
  MDF_DELETE = 1u << MDS_DELETE,
  MDF_CLEAR = 1u << MDS_CLEAR,
  MDF_DYNAMICPOINTER = 1u << MDS_DYNAMICPOINTER,
  MDF_BEFOREWRITE = 1u << MDS_BEFOREWRITE,
  MDF_AFTERWRITE = 1u << MDS_AFTERWRITE,
  MDF_AFTERREAD = 1u << MDS_AFTERREAD,
  MDF_AFTERCOPY = 1u << MDS_AFTERCOPY,
  MDF_CHANGENOTIFY = 1u << MDS_CHANGENOTIFY,
  MDF_WRITTENTHROUGH = 1u << MDS_WRITTENTHROUGH,
  MDF_ASSIGN = 1u << MDS_ASSIGN,
  MDF_READ = 1u << MDS_READ,
  MDF_SKIP = 1u << MDS_SKIP,
  MDF_WRITE = 1u << MDS_WRITE,
  MDF_MEASURE = 1u << MDS_MEASURE,
  MDF_DESCRIBE = 1u << MDS_DESCRIBE,
  MDF_CONSTRUCT = 1u << MDS_CONSTRUCT,
  MDF_DESTRUCT = 1u << MDS_DESTRUCT,
  MDF_ALLSLOTS = (1u << MDS_COUNT) - 1,
};

// The calling contract of each slot.
// new: a negative count makes one object, otherwise an array of count
// objects; the memory is charged to the type. {type, null} when out of memory.
typedef CMetaPointer (*MetaNewFunction)(CDataType *pdt, INDEX ct);
// delete: a negative count destroys and frees one object, otherwise an array
// made by new; the accounting is released against the type.
typedef void (*MetaDeleteFunction)(CDataType *pdt, void *pvObject, INDEX ct);
// clear, the hooks around writing, reading and copying, construct, destruct.
typedef void (*MetaObjectFunction)(CDataType *pdt, void *pvObject);
// dynamic pointer: the object with its most-derived type.
typedef CMetaPointer (*MetaDynamicPointerFunction)(CDataType *pdt, void *pvObject);
// change notification, written through: non-zero stops the notification.
typedef ULONG (*MetaNotifyFunction)(CDataType *pdt, void *pvObject, CDataType *pdtInner, void *pvInner);
// assign: the member flags are those of the member being copied (0 outside a
// class).
typedef void (*MetaAssignFunction)(CDataType *pdtDst, void *pvDst, CDataType *pdtSrc, const void *pvSrc,
                                   ULONG ulMemberFlags);
// read, skip, write, measure.
typedef void (*MetaValueFunction)(CMetaValueContext &mvc);
// describe: a one-line text.
typedef CString (*MetaDescribeFunction)(CDataType *pdt, void *pvObject);

// Untyped code of a slot; each slot is called through its own signature.
typedef void (*MetaCode)(void);

template <INDEX SLOT> struct MetaSlotSignature { typedef MetaObjectFunction Type; };
template <> struct MetaSlotSignature<MDS_NEW> { typedef MetaNewFunction Type; };
template <> struct MetaSlotSignature<MDS_DELETE> { typedef MetaDeleteFunction Type; };
template <> struct MetaSlotSignature<MDS_DYNAMICPOINTER> { typedef MetaDynamicPointerFunction Type; };
template <> struct MetaSlotSignature<MDS_CHANGENOTIFY> { typedef MetaNotifyFunction Type; };
template <> struct MetaSlotSignature<MDS_WRITTENTHROUGH> { typedef MetaNotifyFunction Type; };
template <> struct MetaSlotSignature<MDS_ASSIGN> { typedef MetaAssignFunction Type; };
template <> struct MetaSlotSignature<MDS_READ> { typedef MetaValueFunction Type; };
template <> struct MetaSlotSignature<MDS_SKIP> { typedef MetaValueFunction Type; };
template <> struct MetaSlotSignature<MDS_WRITE> { typedef MetaValueFunction Type; };
template <> struct MetaSlotSignature<MDS_MEASURE> { typedef MetaValueFunction Type; };
template <> struct MetaSlotSignature<MDS_DESCRIBE> { typedef MetaDescribeFunction Type; };

// The slot of a flag: -1 unless the flag is one of the 22 single bits.
INDEX mdSlotOfFunctionFlag(ULONG ulFlag);

namespace QuorvelEngine {
constexpr INDEX SlotOfFlag(ULONG ulFlag) {
  for (INDEX i = 0; i < MDS_COUNT; i++) {
    if (ulFlag == (1u << i)) return i;
  }
  return -1;
}
}  // namespace QuorvelEngine

class CDataTypeFunctions {
public:
  MetaCode dtfs_apfSlots[MDS_COUNT] = {};

  template <INDEX SLOT> typename MetaSlotSignature<SLOT>::Type Get(void) const {
    static_assert(SLOT >= 0 && SLOT < MDS_COUNT);
    return reinterpret_cast<typename MetaSlotSignature<SLOT>::Type>(dtfs_apfSlots[SLOT]);
  }
  template <INDEX SLOT> void Set(typename MetaSlotSignature<SLOT>::Type pf) {
    static_assert(SLOT >= 0 && SLOT < MDS_COUNT);
    dtfs_apfSlots[SLOT] = reinterpret_cast<MetaCode>(pf);
  }
  // Stores the code into the slot of the flag; FALSE (nothing stored) when the
  // flag is not one of the 22 single bits.
  BOOL SetByFlag(ULONG ulFlag, MetaCode pf);
  // The union of the flags of the slots that hold an operation.
  ULONG GetFlags(void) const;
};

// One operation of a list, typed by its flag: mdOperation<MDF_DESCRIBE>(&fn).
struct MetaFunctionEntry {
  ULONG mfe_ulFlag;  // 0 ends a list
  MetaCode mfe_pfCode;
};
template <ULONG FLAG>
inline MetaFunctionEntry mdOperation(typename MetaSlotSignature<QuorvelEngine::SlotOfFlag(FLAG)>::Type pf) {
  static_assert(QuorvelEngine::SlotOfFlag(FLAG) >= 0, "not an operation flag");
  return MetaFunctionEntry{FLAG, reinterpret_cast<MetaCode>(pf)};
}

// An empty table, charged to "CDataTypeFunctions" and never freed: types
// share their tables and keep them for the whole process.
CDataTypeFunctions *mdNewFunctions(void);
// A table from (flag, code) pairs ended by a 0 flag; pairs whose flag is not
// one of the 22 single bits are ignored.
CDataTypeFunctions *mdMakeFunctions(const MetaFunctionEntry *amfe);
