/*
 * Checks the table of (referrer, referenced) record pairs, which answers who refers to a given
 * record. Pairs live in an array of reusable slots, and two hash indexes, by first and by second
 * record, lead to them; adding or removing a pair must keep all three in agreement. The tests use
 * made-up addresses as records, so the table has to work without reading through them. The last
 * test repeats the small cases at a size where the indexes must grow, against a plain model kept
 * beside the table.
 */
#include "engine/world/entity_pair_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Records are only compared by address here.
CEntityProperties *Record(INDEX i) { return reinterpret_cast<CEntityProperties *>(UQUAD(0x10000) + UQUAD(i) * 64); }

// Copied to a vector in the table's order, so that the tests can compare both the content and the
// order in one step.
std::vector<CEntityProperties *> Referrers(CEntityPairTable &ept, CEntityProperties *pep) {
  CDynamicContainer<CEntityProperties> cep;
  ept.GetReferrers(pep, cep);
  std::vector<CEntityProperties *> apep;
  for (INDEX i = 0; i < cep.Count(); i++) apep.push_back(cep[i]);
  return apep;
}
}  // namespace

TEST(PairTable, KeyHashFoldsAndRotates) {
  // The hash rotates right by three bits. 0x8 becomes 1, while the low bits 101 of 0x5 wrap round
  // to the top and give 0xA0000000. In the last case the fold gives 9, whose low bit wraps round
  // to make 0x20000001.
  EXPECT_EQ(entHashPointer(reinterpret_cast<void *>(UQUAD(0x8))), 1u);
  EXPECT_EQ(entHashPointer(reinterpret_cast<void *>(UQUAD(0x5))), 0xA0000000u);
  // The high half is folded into the low half before the rotation.
  EXPECT_EQ(entHashPointer(reinterpret_cast<void *>(UQUAD(0x0000000100000008))), 0x20000001u);
}

TEST(PairTable, SlotsAreTakenLowestFirstThenLastFreed) {
  CEntityPairTable ept;
  ept.AddPair(Record(1), Record(2));
  EXPECT_EQ(ept.ept_apsPairs.Count(), 256);
  EXPECT_EQ(ept.ept_apsPairs[0].eps_pepFirst, Record(1));
  ept.AddPair(Record(3), Record(2));
  ept.AddPair(Record(4), Record(5));
  EXPECT_EQ(ept.ept_apsPairs[2].eps_pepFirst, Record(4));
  // Frees slot 1 and then slot 0. Freed slots are taken back last first, so the next two pairs go
  // into 0 and then 1, and slot 3 stays unused.
  ept.RemoveReferrer(Record(3));
  ept.RemoveReferrer(Record(1));
  ept.AddPair(Record(6), Record(7));
  EXPECT_EQ(ept.ept_apsPairs[0].eps_pepFirst, Record(6));
  ept.AddPair(Record(8), Record(7));
  EXPECT_EQ(ept.ept_apsPairs[1].eps_pepFirst, Record(8));
  EXPECT_EQ(ept.ept_apsPairs[3].eps_pepFirst, nullptr);
  // Growth appends 256 more slots once all are used.
  for (INDEX i = 0; i < 253; i++) ept.AddPair(Record(100 + i), Record(1));
  // Three slots were in use, and 253 more fill the 256 exactly. Growth waits for the next pair,
  // which lands in slot 256.
  EXPECT_EQ(ept.ept_apsPairs.Count(), 256);
  ept.AddPair(Record(9), Record(1));
  EXPECT_EQ(ept.ept_apsPairs.Count(), 512);
  EXPECT_EQ(ept.ept_apsPairs[256].eps_pepFirst, Record(9));
}

TEST(PairTable, BothSidesDuplicatesAndSelfPairs) {
  CEntityPairTable ept;
  ept.AddPair(Record(1), Record(1));
  EXPECT_EQ(ept.CountPairs(), 0);
  ept.AddPair(Record(1), Record(9));
  ept.AddPair(Record(2), Record(9));
  ept.AddPair(Record(1), Record(9));  // duplicates are kept
  ept.AddPair(Record(9), Record(3));
  // Records 1000 apart share a bucket.
  ept.AddPair(Record(1000 * 8 + 1), Record(9));
  // The four are 1, 2, 1 again and 8001. Record(i) hashes to 8192 + 8i, so records 1 and 8001 give
  // 8200 and 72200, a multiple of 1000 apart; sharing a bucket must not mix them up.
  EXPECT_EQ(Referrers(ept, Record(9)).size(), 4u);
  // Takes out both copies of the duplicate pair in one call.
  ept.RemoveReferrer(Record(1));
  EXPECT_EQ(Referrers(ept, Record(9)), (std::vector<CEntityProperties *>{Record(8001), Record(2)}));
  // Removes only the pairs in which record 9 is the second. The pair (9, 3) has it first and must
  // survive.
  ept.RemoveReferenced(Record(9));
  EXPECT_TRUE(Referrers(ept, Record(9)).empty());
  EXPECT_EQ(Referrers(ept, Record(3)), std::vector<CEntityProperties *>{Record(9)});
  EXPECT_EQ(ept.CountPairs(), 1);
  ept.RemoveReferenced(Record(3));
  EXPECT_EQ(ept.CountPairs(), 0);
  EXPECT_EQ(ept.ept_ihtBySecond.Count(), 0);
}

// A table of many pairs spreads them over more buckets, and each record's
// referrers still come newest first, as in one long chain; removals from
// either side leave exactly the others.
TEST(PairTable, ManyPairsGrowTheIndexesAndKeepTheOrder) {
  constexpr INDEX CT_REFERENCED = 3000;
  constexpr INDEX CT_PAIRS = 4 * CT_REFERENCED;
  CEntityPairTable ept;
  std::vector<std::vector<CEntityProperties *>> aapepExpected(CT_REFERENCED);
  for (INDEX i = 0; i < CT_PAIRS; i++) {
    // Referrers are numbered from 3000 to 8999, clear of the referenced 0 to 2999, so no pair is a
    // self pair. Pairs i and i + 6000 are equal, which puts duplicates in every chain: record 0
    // ends with 6000, 3000, 6000, 3000.
    CEntityProperties *pepReferrer = Record(CT_REFERENCED + i % (CT_PAIRS / 2));  // each refers twice
    ept.AddPair(pepReferrer, Record(i % CT_REFERENCED));
    auto &apep = aapepExpected[size_t(i % CT_REFERENCED)];
    apep.insert(apep.begin(), pepReferrer);
  }
  EXPECT_EQ(ept.CountPairs(), CT_PAIRS);
  EXPECT_GT(ept.ept_ihtByFirst.iht_ctBuckets, 1000);
  EXPECT_EQ(ept.ept_ihtBySecond.iht_ctBuckets, ept.ept_ihtByFirst.iht_ctBuckets);
  // ASSERT stops at the first record that differs and prints its number, where EXPECT could report
  // thousands.
  for (INDEX i = 0; i < CT_REFERENCED; i++) ASSERT_EQ(Referrers(ept, Record(i)), aapepExpected[size_t(i)]) << i;

  // Every third referenced record goes, then every fifth referrer.
  for (INDEX i = 0; i < CT_REFERENCED; i += 3) {
    ept.RemoveReferenced(Record(i));
    aapepExpected[size_t(i)].clear();
  }
  for (INDEX i = 0; i < CT_PAIRS / 2; i += 5) {
    CEntityProperties *pep = Record(CT_REFERENCED + i);
    ept.RemoveReferrer(pep);
    // std::erase drops every equal entry, as RemoveReferrer does with duplicates.
    for (auto &apep : aapepExpected) std::erase(apep, pep);
  }
  // Of 12000 pairs the first pass removes 1000 times 4. The second removes 1200 referrers, 400 of
  // them already without pairs, so 800 times 2 go and 6400 are left.
  INDEX ctLeft = 0;
  for (INDEX i = 0; i < CT_REFERENCED; i++) {
    ASSERT_EQ(Referrers(ept, Record(i)), aapepExpected[size_t(i)]) << i;
    ctLeft += INDEX(aapepExpected[size_t(i)].size());
  }
  EXPECT_EQ(ept.CountPairs(), ctLeft);
  EXPECT_EQ(ept.ept_ihtBySecond.Count(), ctLeft);
}
