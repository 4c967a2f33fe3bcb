/*
 * Tracks occlusion queries from the frame that begins them to the frame that reads them, in one
 * pool shared by the functions below. Taking a record stamps it with the frame and enters its
 * index in a hash table under the effective key; the same index names the query in the API.
 * Reading a known result takes the record out of the table and puts it back on the free stack,
 * while the per-frame upkeep retires records that nobody read. Initialisation must come first,
 * since a table without buckets turns requests away.
 */
#include "platform/gfx/occlusion_queries.h"

#include <algorithm>
#include <cmath>

#include "core/containers/index_hash_table.h"
#include "core/containers/static_stack_array.h"
#include "core/meta/types/declare.h"
#include "core/profiler/profiler.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"

INDEX gfx_ctMaxOcclusionQueries = 1024;
BOOL gfx_bRelaxedOcclusionTest = FALSE;

namespace {
struct OcclusionRecord {
  SLONG oq_slFrameStamp = 0;  // 0 once released, or its API object deleted
  ULONG oq_ulKey = 0;         // effective key; 0 = not keyed
  UBYTE oq_ubUserValue = 0;
  UBYTE oq_ubPriority = 0;
  UBYTE oq_ubKind = 0;  // 0 an API query, 1 assumed visible, 2 assumed hidden
};

constexpr INDEX OQ_POOL_STEP = 256;
constexpr INDEX OQ_WINDOW = 32;

struct OcclusionPool {
  CStaticStackArray<OcclusionRecord> op_aoqRecords;
  CStaticStackArray<SLONG> op_aslFree;
  CIndexHashTable op_ihtKeys;
  INDEX op_ctLimit = 0;
  // One past the highest index taken. The upkeep scans below it and lowers it once the topmost
  // records are retired.
  INDEX op_iHighWater = 0;
  INDEX op_iWindow = 0;
  // Links gfxBeginOcclusionTest to gfxEndOcclusionTest; -1 while no query is open.
  INDEX op_iBegunLast = -1;
};
OcclusionPool &Pool(void) {
  static OcclusionPool s_op;
  return s_op;
}

BOOL HasQueries(void) { return (gfx_ulCapabilities & GFX_CAP_OCCLUSIONQUERIES) != 0; }
// Rotates right by three bits: key 8 hashes to 1, and the low bits move to the top instead of
// being lost.
ULONG HashOf(ULONG ulKey) { return ulKey >> 3 | ulKey << 29; }

// Draw ports with different CRCs get separate records for the same key. The relaxed test also
// mixes in the frame's parity: a query begun in frame 10 is not found in frame 11, but is in frame
// 12.
ULONG EffectiveKey(ULONG ulKey) {
  ulKey ^= gfx_ulDrawPortCRC;
  if (gfx_bRelaxedOcclusionTest) ulKey ^= gfx_ulFrameNumber & 1;
  return ulKey;
}

INDEX InUse(void) { return Pool().op_aoqRecords.Count() - Pool().op_aslFree.Count(); }

INDEX ClampLimit(void) {
  gfx_ctMaxOcclusionQueries = std::clamp<INDEX>(gfx_ctMaxOcclusionQueries, 64, 4096);
  return gfx_ctMaxOcclusionQueries;
}

// Derives the hash from the stored key, so it must run before that key is changed or cleared.
void Unkey(INDEX i) {
  OcclusionPool &op = Pool();
  if (op.op_ihtKeys.iht_ctBuckets > 0) op.op_ihtKeys.Remove(i, HashOf(op.op_aoqRecords[i].oq_ulKey));
}

// A record for the key; -1 when the pool is full.
INDEX TakeRecord(ULONG ulKey, FLOAT fImportance, UBYTE ubUserValue, UBYTE ubKind) {
  OcclusionPool &op = Pool();
  if (op.op_ihtKeys.iht_ctBuckets <= 0) return -1;
  // Importance is meant to lie in 0 to 1: 0.5 gives 128 and 1 gives 255. The mask wraps instead of
  // clamping, so 2 would give 254.
  const UBYTE ubPriority = UBYTE(std::lround(fImportance * 255.0f) & 0xFF);
  INDEX i = -1;
  const INDEX ctInUse = InUse();
  if (ctInUse >= op.op_ctLimit) {
    // A full pool gives way to priority 255 alone; with a limit of 0 there is nothing to take
    // over.
    if (ubPriority != 255 || ctInUse == 0) return -1;
    // Takes over the first keyed record of lower priority (records of key 0
    // are free or expired: they wait on the free stack).
    for (INDEX j = 0; j < ctInUse && j < op.op_aoqRecords.Count(); j++) {
      const OcclusionRecord &oq = op.op_aoqRecords[j];
      if (oq.oq_ulKey != 0 && oq.oq_ubPriority < 255) {
        i = j;
        break;
      }
    }
    if (i < 0) return -1;
    Unkey(i);
  } else {
    if (op.op_aslFree.Count() == 0) {
      const INDEX iFirst = op.op_aoqRecords.Count();
      for (INDEX k = 0; k < OQ_POOL_STEP; k++) op.op_aoqRecords.Push(OcclusionRecord());
      // Pushed from the highest index down, so the stack hands out iFirst first and used records
      // stay packed low.
      for (INDEX k = OQ_POOL_STEP - 1; k >= 0; k--) op.op_aslFree.Push(iFirst + k);
    }
    i = op.op_aslFree[op.op_aslFree.Count() - 1];
    op.op_aslFree.RemoveAt(op.op_aslFree.Count() - 1);
  }
  OcclusionRecord &oq = op.op_aoqRecords[i];
  oq.oq_slFrameStamp = SLONG(gfx_ulFrameNumber);
  oq.oq_ubUserValue = ubUserValue;
  oq.oq_ubPriority = ubPriority;
  oq.oq_ulKey = EffectiveKey(ulKey);
  oq.oq_ubKind = ubKind;
  op.op_ihtKeys.Insert(i, HashOf(oq.oq_ulKey));
  op.op_iHighWater = std::max(op.op_iHighWater, i + 1);
  return i;
}

// Makes no API call. Wiping the stamp also tells the upkeep that there is no API object to delete
// for this index.
void Release(INDEX i) {
  OcclusionPool &op = Pool();
  Unkey(i);
  op.op_aoqRecords[i] = OcclusionRecord();
  op.op_aslFree.Push(i);
}
}  // namespace

BOOL gfxBeginOcclusionTest(ULONG ulKey, FLOAT fImportance, UBYTE ubUserValue) {
  if (!HasQueries()) return FALSE;
  const INDEX i = TakeRecord(ulKey, fImportance, ubUserValue, 0);
  if (i < 0) return FALSE;
  gfx_ftAPI.BeginOcclusionQuery(i);
  Pool().op_iBegunLast = i;
  return TRUE;
}

// Pairs with a gfxBeginOcclusionTest that returned TRUE. One index is remembered, so tests cannot
// be nested.
void gfxEndOcclusionTest(void) {
  if (!HasQueries()) return;
  gfx_ftAPI.EndOcclusionQuery(Pool().op_iBegunLast);
  Pool().op_iBegunLast = -1;
}

BOOL gfxSetOcclusionTestResult(ULONG ulKey, BOOL bVisible, FLOAT fImportance, UBYTE ubUserValue) {
  return TakeRecord(ulKey, fImportance, ubUserValue, bVisible ? 1 : 2) >= 0;
}

// With a null pslPixels the API is not asked: the record counts as read and is released at once.
// The user value is written even while the result is pending.
BOOL gfxGetOcclusionTestResult(ULONG ulKey, SLONG *pslPixels, UBYTE *pubUserValue, ULONG *pulExtra) {
  if (!HasQueries()) return FALSE;
  OcclusionPool &op = Pool();
  if (op.op_ihtKeys.iht_ctBuckets <= 0) return TRUE;
  const ULONG ulEffective = EffectiveKey(ulKey);
  const INDEX i =
      op.op_ihtKeys.Find(HashOf(ulEffective), [&](INDEX j) { return op.op_aoqRecords[j].oq_ulKey == ulEffective; });
  if (i < 0) return TRUE;
  const OcclusionRecord &oq = op.op_aoqRecords[i];
  BOOL bResult = TRUE;
  if (pslPixels != nullptr) {
    if (oq.oq_ubKind == 1) {
      *pslPixels = 0x7FFFFFFF;
    } else if (oq.oq_ubKind == 2) {
      *pslPixels = 0;
    } else {
      bResult = gfx_ftAPI.GetOcclusionQueryResult(i, pslPixels, pulExtra);
    }
  }
  if (pubUserValue != nullptr) *pubUserValue = oq.oq_ubUserValue;
  // Must come last, because Release resets the record that oq refers to.
  if (bResult) Release(i);
  return bResult;
}

void gfxInitOcclusionQueries(void) {
  OcclusionPool &op = Pool();
  op.op_ctLimit = ClampLimit();
  // One bucket for 16 records of the limit: 1024 gives 64.
  op.op_ihtKeys.Init(std::max<INDEX>(op.op_ctLimit / 16, 1), 1, 1);
  op.op_iHighWater = 0;
  op.op_iWindow = 0;
  op.op_aslFree.SetGrowStep(16);
  // Records already in the pool stay, but no key leads to them any more.
  for (INDEX i = 0; i < op.op_aoqRecords.Count(); i++) {
    OcclusionRecord &oq = op.op_aoqRecords[i];
    if (oq.oq_ulKey == 0) continue;
    oq.oq_ulKey = 0;
    op.op_aslFree.Push(i);
  }
}

void gfxResetOcclusionQueries(void) {
  OcclusionPool &op = Pool();
  for (INDEX i = 0; i < op.op_aoqRecords.Count(); i++) {
    op.op_aoqRecords[i] = OcclusionRecord();
    gfx_ftAPI.DeleteOcclusionQuery(i);
  }
  op.op_aoqRecords.Clear();
  op.op_aslFree.Clear();
  op.op_ihtKeys.Clear();
  // No clamped limit equals 0, so the next upkeep sets the pool up again if the API has queries;
  // until then taking a record fails.
  op.op_ctLimit = 0;
  op.op_iHighWater = 0;
  op.op_iWindow = 0;
  op.op_iBegunLast = -1;
}

void gfxUpdateOcclusionQueries(void) {
  if (!HasQueries()) return;
  OcclusionPool &op = Pool();
  if (ClampLimit() != op.op_ctLimit) {
    gfxResetOcclusionQueries();
    gfxInitOcclusionQueries();
    return;
  }
  const INDEX ctInUse = InUse();
  if (op.op_iHighWater > 0 && prf_bShowProfiler) {
    prfAddSample(FLOAT(ctInUse), "total:used occlusion queries", op.op_iHighWater + 1);
  }
  // Ages in frames, growing with the logarithm of the load. With 255 in use, slF is 255 * 8 =
  // 2040: keyed records expire after 63 frames, and API objects of unkeyed ones after 255.
  const SLONG slF = SLONG(std::lround(255.0f * std::log2(FLOAT(ctInUse + 1))));
  const SLONG slKeyedAge = slF >> 5, slObjectAge = slF >> 3;

  INDEX iFirst = op.op_iWindow * OQ_WINDOW;
  BOOL bLast = FALSE;
  // Past the mark the scan starts over. With a mark of 64, windows 0 and 1 cover 0 to 63, and
  // window 2 falls back to 0 to 31 and ends the round.
  if (iFirst >= op.op_iHighWater) {
    iFirst = 0;
    bLast = TRUE;
  }
  INDEX iEnd = iFirst + OQ_WINDOW - 1;
  if (iEnd > op.op_iHighWater - 1) {
    iEnd = op.op_iHighWater - 1;
    bLast = TRUE;
  }
  // Going downwards lets the mark drop over several retired records in one pass.
  for (INDEX i = iEnd; i >= iFirst; i--) {
    OcclusionRecord &oq = op.op_aoqRecords[i];
    // Unsigned subtraction survives a wrap of the frame counter; a stamp ahead of the counter
    // gives a negative age, which counts as expired.
    const SLONG slAge = SLONG(gfx_ulFrameNumber - ULONG(oq.oq_slFrameStamp));
    if (oq.oq_ulKey == 0) {
      if (oq.oq_slFrameStamp != 0) {
        if (slAge >= 0 && slAge <= slObjectAge) continue;
        gfx_ftAPI.DeleteOcclusionQuery(i);
        oq.oq_slFrameStamp = 0;
      }
      if (i == op.op_iHighWater - 1) op.op_iHighWater--;
      continue;
    }
    // The stamp stays, so a later visit can still delete the API object if the index is not taken
    // again by then.
    if (slAge < 0 || slAge > slKeyedAge) {
      Unkey(i);
      oq.oq_ulKey = 0;
      oq.oq_ubUserValue = oq.oq_ubPriority = oq.oq_ubKind = 0;
      op.op_aslFree.Push(i);
    }
  }
  op.op_iWindow++;
  if (bLast) {
    op.op_iWindow = 0;
    CStaticStackArray<SLONG> &asl = op.op_aslFree;
    // Descending order puts the lowest index on top of the stack, so new records fill the low end
    // and the mark can fall.
    if (asl.Count() > 0) std::sort(&asl[0], &asl[0] + asl.Count(), [](SLONG a, SLONG b) { return a > b; });
  }
}

INDEX gfxCountOcclusionQueries(void) { return InUse(); }

MD_DECLARATIONS(Engine) {
  MD_VARIABLE(INDEX, gfx_ctMaxOcclusionQueries, 0)
  MD_VARIABLE(BOOL, gfx_bRelaxedOcclusionTest, 0)
}
