// Whatever graph the writer writes, in either form, the reader reads back:
// graphs made from a seeded generator hold every kind of value as a member,
// as an array element (arrays empty or not) and as the root, and a second
// write of what was read gives the bytes of the first.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/containers/dynamic_container.h"
#include "core/containers/static_array.h"
#include "core/containers/static_stack_array.h"
#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/ident/ident.h"
#include "core/meta/files/meta_binary_writer.h"
#include "core/meta/files/meta_binary_writer_file.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_linking.h"
#include "core/objects/object.h"
#include "core/strings/string.h"
#include "tests/core/meta/files/meta_golden.h"

enum ERtColour {
  RTC_RED = 0,
  RTC_GREEN = 1,
  RTC_BLUE = 7,
};

struct SRtPoint {
  SLONG rp_slX = 0;
  FLOAT rp_fY = 0;
};

// Element types that the graph holds in its empty arrays only.
struct SRtOnlyInStack {
  SLONG ros_sl = 0;
};
class CRtOnlyInArray : public CObject {
public:
  MD_DECLARE_TYPE()
  INDEX roa_i = 0;
};

class CRtLeaf : public CObject {
public:
  MD_DECLARE_TYPE()
  INDEX rl_iValue = 0;
  CString rl_strName;
};

class CRtNode : public CObject {
public:
  MD_DECLARE_TYPE()
  SLONG rn_sl = 0;
  UBYTE rn_ub = 0;
  DOUBLE rn_d = 0;
  CString rn_str;
  IDENT rn_id;
  ERtColour rn_eColour = RTC_RED;
  SRtPoint rn_pt;
  SLONG rn_aslFixed[3] = {};
  CStaticArray<SLONG> rn_asl;
  CStaticArray<ERtColour> rn_aeColours;
  CStaticArray<CRtLeaf *> rn_aprlLeaves;
  CStaticArray<SRtPoint> rn_apt;
  CStaticArray<CRtOnlyInArray> rn_aroa;
  CStaticStackArray<SRtOnlyInStack> rn_saros;
  CStaticStackArray<CRtLeaf *> rn_saprl;
  CStaticStackArray<ERtColour> rn_saeColours;
  CStaticStackArray<CString> rn_sastr;
  CDynamicContainer<CRtLeaf> rn_crlOwned;  // SMF_OWNED
  CRtLeaf *rn_prlFirst = nullptr;
  CRtNode *rn_prnNext = nullptr;
  // Always null: the walk meets the element types of the empty arrays first
  // as pointer targets, which need no description.
  CRtOnlyInArray *rn_proaNone = nullptr;
  SRtOnlyInStack *rn_prosNone = nullptr;
};

class CRtGraph : public CObject {
public:
  MD_DECLARE_TYPE()
  CDynamicContainer<CRtNode> rg_crnNodes;  // SMF_OWNED
};

MD_DECLARATIONS(MetaRoundTrip) {
  MD_ENUM(ERtColour, 0)
    MD_VALUE(RTC_RED, "Red")
    MD_VALUE(RTC_GREEN, "Green")
    MD_VALUE(RTC_BLUE, "Blue")
  MD_END_ENUM()

  MD_STRUCT(SRtPoint, 1)
    MD_MEMBER(SLONG, rp_slX, 1, 0)
    MD_MEMBER(FLOAT, rp_fY, 2, 0)
  MD_END_CLASS()

  MD_STRUCT(SRtOnlyInStack, 1)
    MD_MEMBER(SLONG, ros_sl, 1, 0)
  MD_END_CLASS()

  MD_CLASS(CRtOnlyInArray, CObject, 1)
    MD_MEMBER(INDEX, roa_i, 1, 0)
  MD_END_CLASS()

  MD_CLASS(CRtLeaf, CObject, 1)
    MD_MEMBER(INDEX, rl_iValue, 1, 0)
    MD_MEMBER(CString, rl_strName, 2, 0)
  MD_END_CLASS()

  MD_CLASS(CRtNode, CObject, 1)
    MD_MEMBER(SLONG, rn_sl, 1, 0)
    MD_MEMBER(UBYTE, rn_ub, 2, 0)
    MD_MEMBER(DOUBLE, rn_d, 3, 0)
    MD_MEMBER(CString, rn_str, 4, 0)
    MD_MEMBER(IDENT, rn_id, 5, 0)
    MD_MEMBER(ERtColour, rn_eColour, 6, 0)
    MD_MEMBER(SRtPoint, rn_pt, 7, 0)
    MD_MEMBER(SLONG[3], rn_aslFixed, 8, 0)
    MD_MEMBER(CStaticArray<SLONG>, rn_asl, 9, 0)
    MD_MEMBER(CStaticArray<ERtColour>, rn_aeColours, 10, 0)
    MD_MEMBER(CStaticArray<CRtLeaf *>, rn_aprlLeaves, 11, 0)
    MD_MEMBER(CStaticArray<SRtPoint>, rn_apt, 12, 0)
    MD_MEMBER(CStaticArray<CRtOnlyInArray>, rn_aroa, 13, 0)
    MD_MEMBER(CStaticStackArray<SRtOnlyInStack>, rn_saros, 14, 0)
    MD_MEMBER(CStaticStackArray<CRtLeaf *>, rn_saprl, 15, 0)
    MD_MEMBER(CStaticStackArray<ERtColour>, rn_saeColours, 16, 0)
    MD_MEMBER(CStaticStackArray<CString>, rn_sastr, 17, 0)
    MD_MEMBER(CDynamicContainer<CRtLeaf>, rn_crlOwned, 18, SMF_OWNED)
    MD_MEMBER(CRtLeaf *, rn_prlFirst, 19, 0)
    MD_MEMBER(CRtNode *, rn_prnNext, 20, 0)
    MD_MEMBER(CRtOnlyInArray *, rn_proaNone, 21, 0)
    MD_MEMBER(SRtOnlyInStack *, rn_prosNone, 22, 0)
  MD_END_CLASS()

  MD_CLASS(CRtGraph, CObject, 1)
    MD_MEMBER(CDynamicContainer<CRtNode>, rg_crnNodes, 1, SMF_OWNED)
  MD_END_CLASS()
}

namespace {
void RegisterRoundTripTypes(void) {
  mdRegisterBuiltInTypes();
  mdProcessModuleDeclarations("MetaRoundTrip");
  mdUpdateDataTypes();
}

template <class T> T *NewObject(void) { return static_cast<T *>(mdCreateObject(mdGetType<T>()).mp_pvObject); }

// Makes a graph from the seed: counts from none to three, values over each
// kind's range, references to any leaf or node of the graph or to none.
class CGraphMaker {
public:
  explicit CGraphMaker(unsigned uSeed) : gm_rng(uSeed) {}

  CRtGraph *Make(void) {
    CRtGraph *prg = NewObject<CRtGraph>();
    const INDEX ctNodes = 1 + Count();
    for (INDEX i = 0; i < ctNodes; i++) prg->rg_crnNodes.Add(MakeNode());
    for (INDEX i = 0; i < ctNodes; i++) Link(prg, prg->rg_crnNodes[i]);
    return prg;
  }

private:
  std::mt19937 gm_rng;

  INDEX Count(void) { return INDEX(gm_rng() % 4); }
  SLONG Number(void) { return SLONG(gm_rng()); }
  ERtColour Colour(void) {
    static const ERtColour aeColours[] = {RTC_RED, RTC_GREEN, RTC_BLUE};
    return aeColours[gm_rng() % 3];
  }
  CString Text(void) {
    static const char *const astrTexts[] = {"", "a", "line\nbreak", "\"quoted\" \\", "\xC3\xA9t\xC3\xA9"};
    return astrTexts[gm_rng() % 5];
  }
  SRtPoint Point(void) {
    SRtPoint pt;
    pt.rp_slX = Number();
    pt.rp_fY = FLOAT(Number()) / 256.0f;
    return pt;
  }

  CRtNode *MakeNode(void) {
    CRtNode *prn = NewObject<CRtNode>();
    prn->rn_sl = Number();
    prn->rn_ub = UBYTE(Number());
    prn->rn_d = DOUBLE(Number()) / 3.0;
    prn->rn_str = Text();
    prn->rn_id = IDENT::FromText(gm_rng() % 2 ? "RoundTrip.Kind" : "");
    prn->rn_eColour = Colour();
    prn->rn_pt = Point();
    for (SLONG &sl : prn->rn_aslFixed) sl = Number();
    INDEX ct = Count();
    if (ct > 0) prn->rn_asl.New(ct);
    for (INDEX i = 0; i < ct; i++) prn->rn_asl[i] = Number();
    ct = Count();
    if (ct > 0) prn->rn_aeColours.New(ct);
    for (INDEX i = 0; i < ct; i++) prn->rn_aeColours[i] = Colour();
    ct = Count();
    if (ct > 0) prn->rn_apt.New(ct);
    for (INDEX i = 0; i < ct; i++) prn->rn_apt[i] = Point();
    ct = Count();
    for (INDEX i = 0; i < ct; i++) prn->rn_saeColours.Push() = Colour();
    ct = Count();
    for (INDEX i = 0; i < ct; i++) prn->rn_sastr.Push() = Text();
    ct = Count();
    for (INDEX i = 0; i < ct; i++) {
      CRtLeaf *prl = NewObject<CRtLeaf>();
      prl->rl_iValue = Number();
      prl->rl_strName = Text();
      prn->rn_crlOwned.Add(prl);
    }
    return prn;
  }

  // Any leaf of any node, or none.
  CRtLeaf *AnyLeaf(CRtGraph *prg) {
    CRtNode *prn = prg->rg_crnNodes[INDEX(gm_rng() % ULONG(prg->rg_crnNodes.Count()))];
    const INDEX ct = prn->rn_crlOwned.Count();
    const INDEX i = INDEX(gm_rng() % ULONG(ct + 1));
    return i < ct ? prn->rn_crlOwned[i] : nullptr;
  }

  void Link(CRtGraph *prg, CRtNode *prn) {
    INDEX ct = Count();
    if (ct > 0) prn->rn_aprlLeaves.New(ct);
    for (INDEX i = 0; i < ct; i++) prn->rn_aprlLeaves[i] = AnyLeaf(prg);
    ct = Count();
    for (INDEX i = 0; i < ct; i++) prn->rn_saprl.Push() = AnyLeaf(prg);
    prn->rn_prlFirst = AnyLeaf(prg);
    const INDEX iNext = INDEX(gm_rng() % ULONG(prg->rg_crnNodes.Count() + 1));
    prn->rn_prnNext = iNext < prg->rg_crnNodes.Count() ? prg->rg_crnNodes[iNext] : nullptr;
  }
};

void FreeGraph(CRtGraph *prg) {
  if (prg == nullptr) return;
  for (INDEX i = 0; i < prg->rg_crnNodes.Count(); i++) {
    CRtNode *prn = prg->rg_crnNodes[i];
    for (INDEX j = 0; j < prn->rn_crlOwned.Count(); j++) mdDeleteObject(mdGetType<CRtLeaf>(), prn->rn_crlOwned[j]);
    prn->rn_crlOwned.Clear();
    mdDeleteObject(mdGetType<CRtNode>(), prn);
  }
  prg->rg_crnNodes.Clear();
  mdDeleteObject(mdGetType<CRtGraph>(), prg);
}

std::string Write(const CMetaPointer &mp, BOOL bText) {
  md_bSaveAsText = bText;
  CStream strm;
  strm.OpenMemory();
  mdWriteMetaFile(strm, mp);
  md_bSaveAsText = FALSE;
  return GoldenStreamBytes(strm);
}

// What the file holds; {null, null} and a failure with the reader's message
// when it refuses the file.
CMetaPointer Read(const std::string &strBytes) {
  CStream strm;
  strm.OpenMemory();
  if (!strBytes.empty()) strm.Write(strBytes.data(), SLONG(strBytes.size()));
  strm.SetPos(0);
  try {
    return mdReadMetaFile(strm);
  } catch (const QuorvelEngine::CException &ex) {
    ADD_FAILURE() << ex.GetMessage();
    return CMetaPointer();
  }
}

class MetaRoundTrip : public ::testing::Test {
protected:
  void SetUp() override { RegisterRoundTripTypes(); }
  void TearDown() override {
    md_bSaveAsText = FALSE;
    md_bKeepEditData = FALSE;
  }
};
}  // namespace

TEST_F(MetaRoundTrip, GeneratedGraphsReadBackAsWritten) {
  for (unsigned uSeed = 1; uSeed <= 40; uSeed++) {
    CRtGraph *prg = CGraphMaker(uSeed).Make();
    for (BOOL bText : {FALSE, TRUE}) {
      SCOPED_TRACE(testing::Message() << "seed " << uSeed << (bText ? ", text" : ", binary"));
      const std::string strFirst = Write(CMetaPointer(mdGetType<CRtGraph>(), prg), bText);
      const CMetaPointer mp = Read(strFirst);
      ASSERT_EQ(mp.mp_pdtType, mdGetType<CRtGraph>());
      CRtGraph *prgRead = static_cast<CRtGraph *>(mp.mp_pvObject);
      EXPECT_EQ(Write(mp, bText), strFirst);
      ASSERT_EQ(prgRead->rg_crnNodes.Count(), prg->rg_crnNodes.Count());
      for (INDEX i = 0; i < prg->rg_crnNodes.Count(); i++) {
        const CRtNode *prnA = prg->rg_crnNodes[i], *prnB = prgRead->rg_crnNodes[i];
        EXPECT_EQ(prnB->rn_sl, prnA->rn_sl);
        EXPECT_EQ(prnB->rn_d, prnA->rn_d);
        EXPECT_STREQ(prnB->rn_str.Text(), prnA->rn_str.Text());
        EXPECT_EQ(prnB->rn_aprlLeaves.Count(), prnA->rn_aprlLeaves.Count());
        EXPECT_EQ(prnB->rn_saeColours.Count(), prnA->rn_saeColours.Count());
        EXPECT_EQ(prnB->rn_prnNext == nullptr, prnA->rn_prnNext == nullptr);
      }
      FreeGraph(prgRead);
    }
    FreeGraph(prg);
  }
}

namespace {
// The type of a member of the node class, as its declaration made it.
CDataType *NodeMemberType(const char *strMember) {
  auto *pdts = static_cast<CDataType_Struct *>(mdGetType<CRtNode>());
  for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
    const CDataType_StructMember &sm = pdts->dts_asmMembers[i];
    if (std::string(sm.sm_idName.GetText()) == strMember) return sm.sm_dtrType.Resolve();
  }
  return nullptr;
}
}  // namespace

// Each kind that can be a file's root on its own, with no class around it:
// pointers, fixed arrays and containers are read only as parts of a class.
// The node refers only to itself and its own leaves, so that what is read is
// one node's worth.
TEST_F(MetaRoundTrip, KindsThatCanBeARootReadBack) {
  CRtGraph *prg = CGraphMaker(7).Make();
  CRtNode *prn = prg->rg_crnNodes[0];
  CRtLeaf *prlOwn = NewObject<CRtLeaf>();
  prlOwn->rl_iValue = 12;
  prn->rn_crlOwned.Add(prlOwn);
  for (INDEX i = 0; i < prn->rn_aprlLeaves.Count(); i++) prn->rn_aprlLeaves[i] = i % 2 ? prlOwn : nullptr;
  for (INDEX i = 0; i < prn->rn_saprl.Count(); i++) prn->rn_saprl[i] = prlOwn;
  prn->rn_prlFirst = prlOwn;
  prn->rn_prnNext = prn;
  const struct {
    const char *strMember;  // the member whose type and value make the root
    void *pv;
  } acases[] = {
      {"rn_sl", &prn->rn_sl},
      {"rn_d", &prn->rn_d},
      {"rn_str", &prn->rn_str},
      {"rn_id", &prn->rn_id},
      {"rn_eColour", &prn->rn_eColour},
      {"rn_pt", &prn->rn_pt},
      {"", prn},  // the node's own class
  };
  for (const auto &c : acases) {
    CDataType *pdt = c.strMember[0] != 0 ? NodeMemberType(c.strMember) : mdGetType<CRtNode>();
    ASSERT_NE(pdt, nullptr) << c.strMember;
    for (BOOL bText : {FALSE, TRUE}) {
      SCOPED_TRACE(testing::Message() << c.strMember << (bText ? ", text" : ", binary"));
      const std::string strFirst = Write(CMetaPointer(pdt, c.pv), bText);
      const CMetaPointer mp = Read(strFirst);
      ASSERT_EQ(mp.mp_pdtType, pdt);
      EXPECT_EQ(Write(mp, bText), strFirst);
      if (pdt == mdGetType<CRtNode>()) {
        CRtNode *prnRead = static_cast<CRtNode *>(mp.mp_pvObject);
        EXPECT_EQ(prnRead->rn_prnNext, prnRead);
        CRtGraph *prgHolder = NewObject<CRtGraph>();
        prgHolder->rg_crnNodes.Add(prnRead);
        FreeGraph(prgHolder);
        continue;
      }
      mdDeleteObject(pdt, mp.mp_pvObject);
    }
  }
  FreeGraph(prg);
}

// The binary reader takes the stream's bytes ahead of its items: items longer
// than what it takes at a time, and items split across two takes, read back
// whole, and the stream is left where the file's items end, not where the
// reader stopped taking bytes.
TEST_F(MetaRoundTrip, BinaryItemsOfAnyLengthAndTheStreamAfterTheFile) {
  CRtGraph *prg = CGraphMaker(11).Make();
  ASSERT_GT(prg->rg_crnNodes.Count(), 0);
  std::string strLong;
  for (INDEX i = 0; i < 5000; i++) strLong += char('a' + i % 26);
  prg->rg_crnNodes[0]->rn_str = strLong.c_str();
  // Without edit data the empty list of edit objects (tag and count) and the
  // end marker stay unread.
  for (BOOL bKeep : {TRUE, FALSE}) {
    SCOPED_TRACE(bKeep ? "edit data kept" : "edit data dropped");
    md_bKeepEditData = bKeep;
    const std::string strFile = Write(CMetaPointer(mdGetType<CRtGraph>(), prg), FALSE);
    ASSERT_GT(strFile.size(), 3 * 2048u);
    CStream strm;
    strm.OpenMemory();
    const std::string strBytes = strFile + "TAIL";
    strm.Write(strBytes.data(), SLONG(strBytes.size()));
    strm.SetPos(0);
    const CMetaPointer mp = mdReadMetaFile(strm);
    ASSERT_EQ(mp.mp_pdtType, mdGetType<CRtGraph>());
    CRtGraph *prgRead = static_cast<CRtGraph *>(mp.mp_pvObject);
    EXPECT_STREQ(prgRead->rg_crnNodes[0]->rn_str.Text(), strLong.c_str());
    EXPECT_TRUE(Write(mp, FALSE) == strFile);
    EXPECT_EQ(strm.GetPos(), SLONG(strFile.size()) - (bKeep ? 0 : 16));
    FreeGraph(prgRead);
  }
  FreeGraph(prg);
}
