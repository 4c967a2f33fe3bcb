// The room of a module's large tables. A large module's code, line table,
// constants and function and type tables are blocks of hundreds of kilobytes,
// each a mapping of its own: fresh pages cost a fault each, and a compile
// that maps them anew spends more on faults than on compiling its first
// thousand lines. A deleted module therefore leaves its largest blocks here,
// and the next module that reserves room takes them over. The blocks are
// reset as they are taken, so a module never sees another module's bytes.
// Modules are made and deleted on the thread that registers their functions
// as meta globals, the same one that touches this store.

#include "engine/script/script_module.h"

#include <algorithm>
#include <type_traits>

namespace {
// Smaller blocks come from the heap's bins, which recycle them cheaply.
constexpr size_t SCM_ROOM_WORTH_KEEPING = 16384;

// The storage of each large table, as the last deleted module left it.
struct KeptRoom {
  CStaticArray<UBYTE> kr_aubCode;
  CStaticArray<CScriptLineRecord> kr_alrLines;
  CStaticArray<UBYTE> kr_aubConstants;
  CStaticArray<CMetaGlobal *> kr_apmgFunctions;
  CStaticArray<CDataType *> kr_apdtUsedTypes;
  CStaticArray<IndexHashNode> kr_aihnFunctionIndex;
  CStaticArray<void *> kr_apvFunctionRecords;
  CStaticArray<IndexHashNode> kr_aihnUsedTypeIndex;
  CStaticArray<void *> kr_apvUsedTypeRecords;
};

KeptRoom &Kept(void) {
  static KeptRoom kr;
  return kr;
}

// A block worth keeping and larger than the one kept replaces it.
template <class T> void Keep(CStaticArray<T> &saKept, CStaticStackArray<T> &ssa) {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  CStaticArray<T> &sa = ssa.ssa_saStorage;
  if (size_t(sa.Count()) * sizeof(T) < SCM_ROOM_WORTH_KEEPING || sa.Count() <= saKept.Count()) return;
  saKept.Clear();
  saKept.Swap(sa);
  ssa.ssa_ctUsed = 0;
}

// The kept block becomes the table's storage when it holds ctNeeded elements
// and the table's own does not: what the table holds is copied over and the
// rest reads as a freshly allocated block does. A kept block too small for
// the need is freed, since the table grows past it anyway.
template <class T> void Take(CStaticArray<T> &saKept, CStaticStackArray<T> &ssa, INDEX ctNeeded) {
  CStaticArray<T> &sa = ssa.ssa_saStorage;
  if (ctNeeded <= sa.Count() || saKept.Count() == 0) return;
  if (saKept.Count() < ctNeeded) {
    saKept.Clear();
    return;
  }
  T *pKept = saKept.sa_pArray;
  if (sa.Count() > 0) std::copy(sa.sa_pArray, sa.sa_pArray + sa.Count(), pKept);
  std::fill(pKept + sa.Count(), pKept + saKept.Count(), T());
  sa.Swap(saKept);
  saKept.Clear();
}

// Room for that many more records in a name table and its index.
void TakeRecords(CStaticArray<IndexHashNode> &aihnKept, CStaticArray<void *> &apvKept, CIdentHashTable &iht,
                 INDEX ctMore) {
  CStaticStackArray<IndexHashNode> &aihn = iht.iht_ihtIndex.iht_aihnNodes;
  Take(aihnKept, aihn, aihn.Count() + ctMore);
  aihn.Reserve(aihn.Count() + ctMore);
  CStaticStackArray<void *> &apv = iht.iht_stRecords.st_aSlots;
  Take(apvKept, apv, apv.Count() + ctMore);
  apv.Reserve(apv.Count() + ctMore);
}

template <class T> void TakeAndReserve(CStaticArray<T> &saKept, CStaticStackArray<T> &ssa, INDEX ctNeeded) {
  Take(saKept, ssa, ctNeeded);
  ssa.Reserve(ctNeeded);
}
}  // namespace

// Functions with loops, arithmetic and calls make a line record for about
// every 28 bytes of source, about 0.28 bytes of constants a byte, and a
// function and a type for about every 200 bytes. Every growth of a block this
// large maps new pages, copies and unmaps the old ones; a source that needs
// more still grows them as usual.
void CScriptModule::ReserveRoom(INDEX ctSourceBytes) {
  if (ctSourceBytes <= 0 || ctSourceBytes > 0x20000000) return;
  KeptRoom &kr = Kept();
  const INDEX ctDeclarations = ctSourceBytes / 160;
  TakeAndReserve(kr.kr_alrLines, scm_alrLines, scm_alrLines.Count() + ctSourceBytes / 24);
  TakeAndReserve(kr.kr_aubConstants, scm_aubConstants, scm_aubConstants.Count() + ctSourceBytes / 3);
  TakeAndReserve(kr.kr_apmgFunctions, scm_apmgFunctions, scm_apmgFunctions.Count() + ctDeclarations);
  TakeAndReserve(kr.kr_apdtUsedTypes, scm_apdtUsedTypes, scm_apdtUsedTypes.Count() + ctDeclarations);
  TakeRecords(kr.kr_aihnFunctionIndex, kr.kr_apvFunctionRecords, scm_ihtFunctions, ctDeclarations);
  TakeRecords(kr.kr_aihnUsedTypeIndex, kr.kr_apvUsedTypeRecords, scm_ihtUsedTypes, ctDeclarations);
}

void CScriptModule::TakeKeptCodeRoom(INDEX ctBytes) { Take(Kept().kr_aubCode, scm_aubCode, ctBytes); }

void CScriptModule::ReleaseKeptRoom(void) {
  KeptRoom &kr = Kept();
  kr.kr_aubCode.Clear();
  kr.kr_alrLines.Clear();
  kr.kr_aubConstants.Clear();
  kr.kr_apmgFunctions.Clear();
  kr.kr_apdtUsedTypes.Clear();
  kr.kr_aihnFunctionIndex.Clear();
  kr.kr_apvFunctionRecords.Clear();
  kr.kr_aihnUsedTypeIndex.Clear();
  kr.kr_apvUsedTypeRecords.Clear();
}

void CScriptModule::KeepRoom(void) {
  KeptRoom &kr = Kept();
  Keep(kr.kr_aubCode, scm_aubCode);
  Keep(kr.kr_alrLines, scm_alrLines);
  Keep(kr.kr_aubConstants, scm_aubConstants);
  Keep(kr.kr_apmgFunctions, scm_apmgFunctions);
  Keep(kr.kr_apdtUsedTypes, scm_apdtUsedTypes);
  Keep(kr.kr_aihnFunctionIndex, scm_ihtFunctions.iht_ihtIndex.iht_aihnNodes);
  Keep(kr.kr_apvFunctionRecords, scm_ihtFunctions.iht_stRecords.st_aSlots);
  Keep(kr.kr_aihnUsedTypeIndex, scm_ihtUsedTypes.iht_ihtIndex.iht_aihnNodes);
  Keep(kr.kr_apvUsedTypeRecords, scm_ihtUsedTypes.iht_stRecords.st_aSlots);
}
