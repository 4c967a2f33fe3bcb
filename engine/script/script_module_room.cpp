// The room of a module's large tables. A large module's code, line table,
// constants and function and type tables are blocks of hundreds of kilobytes,
// each a mapping of its own: fresh pages cost a fault each, and a compile
// that maps them anew spends more on faults than on compiling its first
// thousand lines. A deleted module therefore leaves its largest blocks here,
// and the next module takes them over. A module never sees what another one
// left: the tables start empty and the code's room reads as zeros.

#include "engine/script/script_module.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "core/meta/types/data_type.h"
#include "core/meta/types/meta_global.h"
#include "core/threads/mutex.h"

namespace {
// Smaller blocks come from the heap's bins, which recycle them cheaply.
constexpr size_t SCM_ROOM_WORTH_KEEPING = 16384;
// The constants' first room: a small module's all.
constexpr INDEX SCM_FIRST_CONSTANTS = 0x4000;
// A large module declares thousands of types and functions, each found by
// name while it compiles. An odd bucket count: the names' hashes come from
// aligned addresses, whose low bit hardly varies. Room grows by about a
// thousand records at a time, so that a growing table is not copied over and
// over.
constexpr INDEX SCM_NAME_BUCKETS = 1021;
constexpr INDEX SCM_NAME_ROOM = 1;

IDENT TypeKey(const void *pv) { return static_cast<const CDataType *>(pv)->GetName(); }
IDENT FunctionKey(const void *pv) { return static_cast<const CMetaGlobal *>(pv)->mg_idName; }

// The storage of each large table, as the deleted module with the largest
// one left it; a name table is kept whole, with its index.
struct KeptRoom {
  CStaticArray<UBYTE> kr_aubCode;
  CStaticArray<CScriptLineRecord> kr_alrLines;
  CStaticArray<UBYTE> kr_aubConstants;
  CStaticArray<CMetaGlobal *> kr_apmgFunctions;
  CStaticArray<CDataType *> kr_apdtUsedTypes;
  CIdentHashTable kr_ihtFunctions;
  CIdentHashTable kr_ihtUsedTypes;
};

KeptRoom &Kept(void) {
  static KeptRoom kr;
  return kr;
}

// Modules may be loaded as resources on other threads than the one that
// compiles: the kept room changes hands under a lock.
CMutex &KeptRoomMutex(void) {
  static CMutex mx;
  return mx;
}

template <class T> BOOL WorthKeeping(const CStaticArray<T> &sa, const CStaticArray<T> &saKept) {
  return size_t(sa.Count()) * sizeof(T) >= SCM_ROOM_WORTH_KEEPING && sa.Count() > saKept.Count();
}

// A block worth keeping and larger than the one kept replaces it.
template <class T> void Keep(CStaticArray<T> &saKept, CStaticStackArray<T> &ssa) {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  if (!WorthKeeping(ssa.ssa_saStorage, saKept)) return;
  saKept.Clear();
  saKept.Swap(ssa.ssa_saStorage);
  ssa.ssa_ctUsed = 0;
}

void KeepNameTable(CIdentHashTable &ihtKept, CIdentHashTable &iht) {
  if (!WorthKeeping(iht.iht_ihtIndex.iht_aihnNodes.ssa_saStorage, ihtKept.iht_ihtIndex.iht_aihnNodes.ssa_saStorage)) {
    return;
  }
  // The module frees what was kept before.
  std::swap(ihtKept, iht);
}

// The kept block becomes the table's storage when it holds ctNeeded elements
// and the table's own does not; what the table holds is copied over, and with
// bZeroRest the rest reads as zeros. A kept block too small for the need is
// freed, since the table grows past it anyway.
template <class T> void Take(CStaticArray<T> &saKept, CStaticStackArray<T> &ssa, INDEX ctNeeded, BOOL bZeroRest) {
  CStaticArray<T> &sa = ssa.ssa_saStorage;
  if (ctNeeded <= sa.Count() || saKept.Count() == 0) return;
  if (saKept.Count() < ctNeeded) {
    saKept.Clear();
    return;
  }
  T *pKept = saKept.sa_pArray;
  if (sa.Count() > 0) std::copy(sa.sa_pArray, sa.sa_pArray + sa.Count(), pKept);
  if (bZeroRest) std::fill(pKept + sa.Count(), pKept + saKept.Count(), T());
  sa.Swap(saKept);
  saKept.Clear();
}

template <class T> void TakeAndReserve(CStaticArray<T> &saKept, CStaticStackArray<T> &ssa, INDEX ctNeeded) {
  Take(saKept, ssa, ctNeeded, FALSE);
  ssa.Reserve(ctNeeded);
}

// An empty name table becomes the kept one, emptied.
BOOL TakeNameTable(CIdentHashTable &ihtKept, CIdentHashTable &iht, CIdentHashTable::KeyFunction pfKey) {
  if (iht.Count() != 0 || ihtKept.iht_ihtIndex.iht_ctBuckets != SCM_NAME_BUCKETS) return FALSE;
  std::swap(iht, ihtKept);
  ihtKept = CIdentHashTable();
  iht.Empty();
  iht.iht_pfKey = pfKey;
  return TRUE;
}

void StartNameTable(CIdentHashTable &ihtKept, CIdentHashTable &iht, CIdentHashTable::KeyFunction pfKey) {
  if (!TakeNameTable(ihtKept, iht, pfKey)) iht.Init(SCM_NAME_BUCKETS, SCM_NAME_ROOM, SCM_NAME_ROOM, pfKey);
}

// Room for that many more records in a name table and its index.
void ReserveRecords(CIdentHashTable &ihtKept, CIdentHashTable &iht, CIdentHashTable::KeyFunction pfKey, INDEX ctMore) {
  TakeNameTable(ihtKept, iht, pfKey);
  CStaticStackArray<IndexHashNode> &aihn = iht.iht_ihtIndex.iht_aihnNodes;
  aihn.Reserve(aihn.Count() + ctMore);
  iht.iht_stRecords.st_aSlots.Reserve(iht.iht_stRecords.Count() + ctMore);
}
}  // namespace

void CScriptModule::StartRoom(void) {
  CMutexLocker ml(&KeptRoomMutex(), TRUE);
  KeptRoom &kr = Kept();
  TakeAndReserve(kr.kr_aubConstants, scm_aubConstants, SCM_FIRST_CONSTANTS);
  StartNameTable(kr.kr_ihtUsedTypes, scm_ihtUsedTypes, &TypeKey);
  StartNameTable(kr.kr_ihtFunctions, scm_ihtFunctions, &FunctionKey);
}

// Functions with loops, arithmetic and calls make a line record for about
// every 28 bytes of source, about 0.28 bytes of constants a byte, and a
// function and a type for about every 200 bytes. Every growth of a block this
// large maps new pages, copies and unmaps the old ones; a source that needs
// more still grows them as usual.
void CScriptModule::ReserveRoom(INDEX ctSourceBytes) {
  if (ctSourceBytes <= 0 || ctSourceBytes > 0x20000000) return;
  CMutexLocker ml(&KeptRoomMutex(), TRUE);
  KeptRoom &kr = Kept();
  const INDEX ctDeclarations = ctSourceBytes / 160;
  TakeAndReserve(kr.kr_alrLines, scm_alrLines, scm_alrLines.Count() + ctSourceBytes / 24);
  TakeAndReserve(kr.kr_aubConstants, scm_aubConstants, scm_aubConstants.Count() + ctSourceBytes / 3);
  TakeAndReserve(kr.kr_apmgFunctions, scm_apmgFunctions, scm_apmgFunctions.Count() + ctDeclarations);
  TakeAndReserve(kr.kr_apdtUsedTypes, scm_apdtUsedTypes, scm_apdtUsedTypes.Count() + ctDeclarations);
  ReserveRecords(kr.kr_ihtFunctions, scm_ihtFunctions, &FunctionKey, ctDeclarations);
  ReserveRecords(kr.kr_ihtUsedTypes, scm_ihtUsedTypes, &TypeKey, ctDeclarations);
}

// The code's bytes past its used count go into the compiled file: the room
// taken over is cleared.
void CScriptModule::TakeKeptCodeRoom(INDEX ctBytes) {
  CMutexLocker ml(&KeptRoomMutex(), TRUE);
  Take(Kept().kr_aubCode, scm_aubCode, ctBytes, TRUE);
}

void CScriptModule::ReleaseKeptRoom(void) {
  CMutexLocker ml(&KeptRoomMutex(), TRUE);
  Kept() = KeptRoom();
}

void CScriptModule::KeepRoom(void) {
  CMutexLocker ml(&KeptRoomMutex(), TRUE);
  KeptRoom &kr = Kept();
  Keep(kr.kr_aubCode, scm_aubCode);
  Keep(kr.kr_alrLines, scm_alrLines);
  Keep(kr.kr_aubConstants, scm_aubConstants);
  Keep(kr.kr_apmgFunctions, scm_apmgFunctions);
  Keep(kr.kr_apdtUsedTypes, scm_apdtUsedTypes);
  KeepNameTable(kr.kr_ihtFunctions, scm_ihtFunctions);
  KeepNameTable(kr.kr_ihtUsedTypes, scm_ihtUsedTypes);
}
