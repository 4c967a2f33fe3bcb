/*
 * Checks how the script compiler binds names to symbols, hands out frame slots and fills a
 * module's constant tables. A name is registered first and declared second. A declaration then
 * hides an outer one of the same name until its scope is popped. Results are read back through the
 * table, through the free functions over it, or from the module's own arrays. The tests share the
 * table, the module ct_scm and the counters _vm_slSP and _vm_slIP with the compiler, so the
 * expected offsets assume a frame that starts at 0.
 */
#include "engine/script/compiler/symbol_table.h"

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "core/ident/ident_table.h"
#include "core/lexer/lex_token.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_registry.h"
#include "engine/script/compiler/node_names.h"
#include "engine/script/compiler/parse_node.h"
#include "engine/script/compiler_symbols.h"
#include "engine/script/opcodes.h"
#include "tests/engine/script/compiler/compiler_test_support.h"
#include "tests/support/code_guard_counter.h"

namespace {
class SymbolTable : public CompilerTest {
protected:
  CDataType *Slong(void) { return mdFindDataTypeByName("SLONG"); }
  // Registers before declaring, because DeclareSymbol refuses an unregistered name with -1. The
  // result is the symbol's index, which stays usable only until its scope is popped.
  INDEX Declare(const char *strName, INDEX iKind, CDataType *pdt) {
    Table().RegisterName(IDENT::FromText(strName));
    return Table().DeclareSymbol(strName, iKind, pdt);
  }
};
using ConstantPool = SymbolTable;

// Reads four constant bytes at a byte offset, not an element index. The copy goes through memcpy
// because the pool is a plain byte array; the caller must pass an offset with four bytes behind
// it.
SLONG ConstantAt(const CScriptModule &scm, SLONG slOffset) {
  SLONG sl;
  memcpy(&sl, &scm.scm_aubConstants[slOffset], 4);
  return sl;
}
}  // namespace

TEST_F(SymbolTable, ScopesBindingsAndFrameSlots) {
  CSymbolTable &st = Table();
  CDataType *pdtSlong = Slong();
  CDataType *pdtDouble = mdFindDataTypeByName("DOUBLE");

  // Registered but never declared.
  st.RegisterName(IDENT::FromText("stUnbound"));
  // Registering gives a name an entry but no binding, so both lookups answer -1, just as they do
  // for a name that was never seen.
  EXPECT_EQ(st.FindNameSymbol("stUnbound"), -1);
  EXPECT_EQ(st.FindName("stUnbound"), -1);
  EXPECT_EQ(st.FindNameSymbol("stNeverSeen"), -1);
  EXPECT_FALSE(st.IsDeclaredInCurrentScope("stUnbound"));
  // Registering is idempotent: the second call returns the same result instead of making another
  // entry.
  EXPECT_EQ(st.RegisterName(IDENT::FromText("stUnbound")), st.RegisterName(IDENT::FromText("stUnbound")));

  // The outermost level: every bound name counts as declared here.
  const INDEX iOuter = Declare("stValue", SYK_LOCAL, pdtSlong);
  // The first local sits at offset 0, and its four bytes move the stack counter to 4, where the
  // next local will go.
  EXPECT_EQ(Symbol(iOuter).sym_slValue, 0);
  EXPECT_EQ(_vm_slSP, 4);
  EXPECT_TRUE(st.IsDeclaredInCurrentScope("stValue"));
  // The depth is -1 while no scope has been pushed, so the first PushScope gives 0.
  EXPECT_EQ(st.GetScopeDepth(), -1);

  st.PushScope();
  EXPECT_EQ(st.GetScopeDepth(), 0);
  // This asks about the innermost scope alone. The outer stValue is still bound, but it must not
  // block a second declaration here.
  EXPECT_FALSE(st.IsDeclaredInCurrentScope("stValue"));
  const INDEX iInner = Declare("stValue", SYK_LOCAL, pdtDouble);
  EXPECT_TRUE(st.IsDeclaredInCurrentScope("stValue"));
  EXPECT_EQ(st.FindNameSymbol("stValue"), iInner);
  // The inner variable gets a slot of its own at 4, directly after the outer SLONG in bytes 0 to
  // 3; shadowing does not reuse storage.
  EXPECT_EQ(Symbol(iInner).sym_slValue, 4);
  EXPECT_EQ(Symbol(iInner).sym_pdtType, pdtDouble);
  const INDEX iCode = Declare("stCode", SYK_CODE, nullptr);
  // A code symbol records the current instruction position instead of a frame offset. Nothing is
  // emitted between the two reads, so they can be compared.
  EXPECT_EQ(Symbol(iCode).sym_slValue, _vm_slIP);
  // The comma expression registers the name before the member is declared. The 24 is kept
  // unchanged as the symbol's value, since the caller decides a member's offset.
  const INDEX iMember = (st.RegisterName(IDENT::FromText("stMember")), st.DeclareMember("stMember", pdtSlong, 24));
  EXPECT_EQ(Symbol(iMember).sym_iKind, SYK_MEMBER);
  EXPECT_EQ(Symbol(iMember).sym_slValue, 24);
  const INDEX ctSymbols = st.GetSymbolCount();

  // Two 4-byte temporaries, 4 apart.
  const SLONG slBefore = _vm_slSP;
  const INDEX iFirst = st.AddTemporary(pdtSlong);
  const INDEX iSecond = st.AddTemporary(pdtSlong);
  EXPECT_EQ(Symbol(iFirst).sym_iKind, SYK_TEMPORARY);
  EXPECT_EQ(Symbol(iSecond).sym_slValue - Symbol(iFirst).sym_slValue, 4);
  EXPECT_EQ(_vm_slSP - slBefore, 8);
  EXPECT_EQ(st.GetSymbolCount(), ctSymbols + 2);

  st.PopScope();
  EXPECT_EQ(st.FindNameSymbol("stValue"), iOuter);
  EXPECT_EQ(st.FindNameSymbol("stCode"), -1);
  EXPECT_EQ(st.FindNameSymbol("stMember"), -1);
  // Popping drops the five symbols made inside the scope: stValue, stCode, stMember and both
  // temporaries. What remains ends with the outer stValue, so indices from the inner scope are no
  // longer valid.
  EXPECT_EQ(st.GetSymbolCount(), iOuter + 1);
  EXPECT_EQ(_vm_slSP, slBefore + 8);  // frame slots stay taken
  EXPECT_EQ(st.GetScopeDepth(), -1);
}

TEST_F(SymbolTable, NameIndexFindsEveryNameAndGrowsAtHalfLoad) {
  CSymbolTable &st = Table();
  // More names than the index holds at first, so that it grows and probes
  // run past taken slots.
  constexpr INDEX ctNames = 6000;
  const INDEX ctFirstSlots = st.st_anslIndex.Count();
  std::vector<IDENT> aid;
  for (INDEX i = 0; i < ctNames; i++) aid.push_back(IDENT::FromText(("stName" + std::to_string(i)).c_str()));
  for (const IDENT &id : aid) {
    st.RegisterName(id);
    st.DeclareSymbol(id.GetText(), SYK_NAME, nullptr);
  }
  const INDEX ctAll = st.st_asnNames.Count();
  EXPECT_GT(st.st_anslIndex.Count(), ctFirstSlots);
  // The index is kept at most half full. With 6000 names or more it needs at least 12000 slots,
  // which as a power of two means 16384 or more.
  EXPECT_LE(2 * ctAll, st.st_anslIndex.Count());
  EXPECT_EQ(std::popcount(ULONG(st.st_anslIndex.Count())), 1);
  // Steps down from 5999 by 7 and ends exactly at 0 (5999 = 7 * 857), so 858 names spread over the
  // whole range are looked up.
  for (INDEX i = ctNames - 1; i >= 0; i -= 7) {
    const IDENT &id = aid[size_t(i)];
    const INDEX iSymbol = st.FindNameSymbol(id.GetText());
    ASSERT_GE(iSymbol, 0) << id.GetText();
    // Walks the chain backwards: FindName gives a binding, the binding gives the name entry, and
    // that entry must hold the identifier the search began with.
    EXPECT_EQ(st.st_asnNames[st.GetBinding(st.FindName(id.GetText()))->sb_iName].sn_idName, id);
  }
  // Every entry is in the index once, under its own name.
  INDEX ctIndexed = 0;
  for (INDEX i = 0; i < st.st_anslIndex.Count(); i++) {
    const CSymbolNameSlot &nsl = st.st_anslIndex[i];
    // A negative name index marks a slot that is not taken.
    if (nsl.nsl_iName < 0) continue;
    ctIndexed++;
    EXPECT_EQ(st.st_asnNames[nsl.nsl_iName].sn_idName, nsl.nsl_idName);
  }
  EXPECT_EQ(ctIndexed, ctAll);
  // Registering again adds nothing.
  st.RegisterName(aid[5]);
  EXPECT_EQ(st.st_asnNames.Count(), ctAll);
  // The hash folds both halves of the address and rotates right by 3.
  const uint64_t uqAddress = uint64_t(reinterpret_cast<uintptr_t>(aid[0].GetText()));
  const ULONG ulFolded = ULONG(uqAddress) ^ ULONG(uqAddress >> 32);
  // Shifting right by 3 and left by 29 together make a 32-bit rotation. A folded value of 9, for
  // example, gives 1 | 0x20000000 = 0x20000001, so the low bits move to the top and are not lost.
  EXPECT_EQ(sccHashName(aid[0]), (ulFolded >> 3) | (ulFolded << 29));
}

TEST_F(SymbolTable, IdentifierLookupsAgreeWithTextAndDeclaringRegisters) {
  CSymbolTable &st = Table();
  const IDENT id = IDENT::FromText("stByIdentifier");
  const INDEX ctNames = st.st_asnNames.Count();
  // The identifier exists in the identifier table by now, but this symbol table has no entry for
  // it, so the lookup still fails.
  EXPECT_EQ(st.FindNameSymbol(id), -1);

  // Registered and bound at once, then found either way.
  const INDEX iOuter = st.DeclareName(id, SYK_LOCAL, Slong());
  ASSERT_GE(iOuter, 0);
  EXPECT_EQ(st.st_asnNames.Count(), ctNames + 1);
  EXPECT_EQ(Symbol(iOuter).sym_iKind, SYK_LOCAL);
  EXPECT_EQ(Symbol(iOuter).sym_slValue, 0);
  EXPECT_EQ(st.FindNameSymbol(id), iOuter);
  EXPECT_EQ(st.FindNameSymbol("stByIdentifier"), iOuter);
  // The identifier and text forms must lead to the same binding index, not merely to equal
  // symbols.
  EXPECT_EQ(st.FindName(id), st.FindName("stByIdentifier"));
  EXPECT_TRUE(st.IsDeclaredInCurrentScope(id));

  // Shadowed in an inner scope under the same name entry, given back after.
  st.PushScope();
  EXPECT_FALSE(st.IsDeclaredInCurrentScope(id));
  const INDEX iInner = st.DeclareName(id, SYK_CODE, nullptr);
  EXPECT_EQ(st.st_asnNames.Count(), ctNames + 1);
  EXPECT_EQ(Symbol(iInner).sym_slValue, _vm_slIP);
  EXPECT_EQ(st.FindNameSymbol(id), iInner);
  EXPECT_TRUE(st.IsDeclaredInCurrentScope(id));
  st.PopScope();
  EXPECT_EQ(st.FindNameSymbol(id), iOuter);
}

TEST_F(SymbolTable, NodeNamesAreKeptInTheNodeAndNeverInternedByLookups) {
  CLexToken tokUnknown;
  tokUnknown.lt_strText = "stNodeNameNeverDeclared";
  CParseNode pnUnknown(PNK_IDENTIFIER, &tokUnknown);
  // Counted before the failed lookups, so an identifier interned by one of them would show as a
  // larger count afterwards.
  const INDEX ctIdents = identGetTableStats().its_ctIdents;
  EXPECT_EQ(sccFindNodeSymbol(&pnUnknown), -1);
  EXPECT_FALSE(sccIsNodeDeclaredInCurrentScope(&pnUnknown));
  EXPECT_EQ(identGetTableStats().its_ctIdents, ctIdents);
  // A miss leaves the node's name empty, so the node does not claim an identifier that was not
  // found.
  EXPECT_EQ(pnUnknown.pn_idName, IDENT());

  CLexToken tokDeclared;
  tokDeclared.lt_strText = "stNodeName";
  CParseNode pnDeclarator(PNK_DECLARATOR, &tokDeclared);
  // No registration is needed first: declaring through a node interns the token's text, stores the
  // identifier in the node and registers it.
  const INDEX iSymbol = sccDeclareNodeName(&pnDeclarator, SYK_LOCAL, Slong());
  ASSERT_GE(iSymbol, 0);
  EXPECT_EQ(pnDeclarator.pn_idName, IDENT::FromText("stNodeName"));
  EXPECT_EQ(Table().FindNameSymbol("stNodeName"), iSymbol);
  EXPECT_TRUE(sccIsNodeDeclaredInCurrentScope(&pnDeclarator));

  // A use found once keeps the name: the token's text is not read again.
  CLexToken tokUse;
  tokUse.lt_strText = "stNodeName";
  CParseNode pnUse(PNK_IDENTIFIER, &tokUse);
  EXPECT_EQ(sccFindNodeSymbol(&pnUse), iSymbol);
  EXPECT_EQ(pnUse.pn_idName, pnDeclarator.pn_idName);
  // This text was never declared, so a second reading of the token would turn the next lookup into
  // -1.
  tokUse.lt_strText = "stSomethingElse";
  EXPECT_EQ(sccFindNodeSymbol(&pnUse), iSymbol);
  // A null node is accepted: it has no symbol and an empty name.
  EXPECT_EQ(sccFindNodeSymbol(nullptr), -1);
  EXPECT_EQ(sccNodeName(nullptr), IDENT());
}

TEST_F(SymbolTable, RecentNamesAgreeWithTheIdentifierTable) {
  // Enough names, prefixes of one another among them, that many share a
  // kept slot; every other one interned, the rest never.
  // Names are interned for the process's life: each run takes names of its
  // own, so that "never" holds in a repeated run too.
  static int ctRuns = 0;
  const std::string strBase = "stRecent" + std::to_string(++ctRuns) + "_";
  std::vector<std::string> astrNames = {"", "st", "stR", "stRe", strBase};
  for (int i = 0; i < 1000; i++) astrNames.push_back(strBase + std::to_string(i));
  // Interns the odd positions only. The numbered names start at position 5, so those with even
  // numbers are interned and those with odd numbers are not; the empty string at position 0 is
  // left out too.
  for (size_t i = 1; i < astrNames.size(); i += 2) IDENT::FromText(astrNames[i].c_str());
  const INDEX ctIdents = identGetTableStats().its_ctIdents;
  // The second round asks for the same names after the first has passed over all of them, so
  // answers from kept slots are compared as well as first-time ones.
  for (int iRound = 0; iRound < 2; iRound++) {
    for (const std::string &str : astrNames) {
      IDENT idExpected;
      const BOOL bExpected = IDENT::FindText(str.c_str(), idExpected);
      IDENT idFound;
      EXPECT_EQ(sccLookUpName(str.c_str(), idFound), bExpected) << str;
      // Compared after a miss too, so the output identifier must also agree with the identifier
      // table when nothing is found.
      EXPECT_EQ(idFound, idExpected) << str;
    }
  }
  EXPECT_EQ(identGetTableStats().its_ctIdents, ctIdents);
  // Must follow the count check above, because this call does intern the names that were absent
  // until now.
  for (const std::string &str : astrNames) EXPECT_EQ(sccInternName(str.c_str()), IDENT::FromText(str.c_str())) << str;
  // A name interned after it was missed is found from then on.
  const std::string strLate = strBase + "Late";
  IDENT id;
  // The miss is provoked on purpose before the name is interned: if a miss were remembered as
  // final, the next lookup would fail.
  EXPECT_FALSE(sccLookUpName(strLate.c_str(), id));
  const IDENT idNew = IDENT::FromText(strLate.c_str());
  EXPECT_TRUE(sccLookUpName(strLate.c_str(), id));
  EXPECT_EQ(id, idNew);
}

TEST_F(SymbolTable, UnregisteredNameIsRefusedByTheCodeGuard) {
  CCodeGuardCounter cgc;
  EXPECT_EQ(Table().DeclareSymbol("stNotRegistered", SYK_LOCAL, Slong()), -1);
  EXPECT_EQ(cgc.Count(), 1);
  // The refused declaration must leave the frame untouched and take no slot.
  EXPECT_EQ(_vm_slSP, 0);
}

TEST_F(SymbolTable, PredefinedNamesSeedTheModuleOnce) {
  ULONG ulA = 0, ulB = 0;
  CMetaGlobal mgOneWord("st_ulOneWord", &ulA, -1, CDataTypeRef(mdFindDataTypeByName("ULONG")), nullptr, 0, "stAlias");
  CMetaGlobal mgSentence("st_ulSentence", &ulB, -1, CDataTypeRef(mdFindDataTypeByName("ULONG")), nullptr, 0,
                         "two words");
  // Has the same name as mgOneWord but is registered later and points at other data, which shows
  // which of the two is chosen.
  CMetaGlobal mgShadow("st_ulOneWord", &ulB, -1, CDataTypeRef(mdFindDataTypeByName("ULONG")), nullptr, 0, nullptr);
  mdRegisterMetaGlobal(&mgOneWord);
  mdRegisterMetaGlobal(&mgSentence);
  mdRegisterMetaGlobal(&mgShadow);
  CDataType_ValueField *pdtEnum =
      new (mdGetType<CDataType_ValueField>()) CDataType_ValueField("EStSeed", 1, nullptr, 0UL, 4, 0UL);
  pdtEnum->dtvf_avfeEntries.New(1);
  pdtEnum->dtvf_avfeEntries[0].vfe_slValue = 7;
  pdtEnum->dtvf_avfeEntries[0].vfe_strName = "STS_SEVEN";
  mdRegisterDataType(pdtEnum);

  // Runs after the registrations above because seeding takes its names from the globals and types
  // registered at that moment.
  sccDeclarePredefinedNames();
  CSymbolTable &st = Table();
  const INDEX ctSymbols = st.GetSymbolCount();
  const INDEX ctInstances = ct_scm.scm_apmgDataInstances.Count();
  EXPECT_GT(ctInstances, 0);
  EXPECT_GT(ct_scm.scm_apdtExternalTypes.Count(), 0);

  // The first global of a name wins; a one-word description is an alias.
  const INDEX iGlobal = st.FindNameSymbol("st_ulOneWord");
  ASSERT_GE(iGlobal, 0);
  EXPECT_EQ(Symbol(iGlobal).sym_iKind, SYK_GLOBAL);
  // A global symbol's value is an index into the module's data instances, not an address. The
  // alias below shares that index and so reaches the same variable.
  EXPECT_EQ(ct_scm.scm_apmgDataInstances[Symbol(iGlobal).sym_slValue], &mgOneWord);
  const INDEX iAlias = st.FindNameSymbol("stAlias");
  ASSERT_GE(iAlias, 0);
  EXPECT_EQ(Symbol(iAlias).sym_slValue, Symbol(iGlobal).sym_slValue);
  EXPECT_EQ(Symbol(iAlias).sym_pdtType, mdFindDataTypeByName("ULONG"));
  EXPECT_GE(st.FindNameSymbol("st_ulSentence"), 0);
  EXPECT_EQ(st.FindNameSymbol("two words"), -1);
  EXPECT_EQ(st.FindNameSymbol("two"), -1);

  // Enumeration values and the three constants read this module's constants.
  const struct {
    const char *strName;
    SLONG slValue;
  } aConstants[] = {{"STS_SEVEN", 7}, {"TRUE", 1}, {"FALSE", 0}, {"NULL", 0}};
  for (const auto &c : aConstants) {
    const INDEX iSymbol = st.FindNameSymbol(c.strName);
    ASSERT_GE(iSymbol, 0) << c.strName;
    EXPECT_EQ(Symbol(iSymbol).sym_iKind, SYK_CONSTANT) << c.strName;
    EXPECT_EQ(Symbol(iSymbol).sym_pdtType, mdFindDataTypeByName("SLONG")) << c.strName;
    // Here the symbol's value is a byte offset into the constant pool, so the number has to be
    // fetched from there.
    EXPECT_EQ(ConstantAt(ct_scm, Symbol(iSymbol).sym_slValue), c.slValue) << c.strName;
  }

  // Seeding again does nothing.
  sccDeclarePredefinedNames();
  EXPECT_EQ(st.GetSymbolCount(), ctSymbols);
  EXPECT_EQ(ct_scm.scm_apmgDataInstances.Count(), ctInstances);

  mdUnregisterDataType(pdtEnum);
  memDeleteObject(pdtEnum);
  // The three globals live on this function's stack and are registered by address, so they leave
  // the registry before the function returns.
  mdUnregisterMetaGlobal(&mgShadow);
  mdUnregisterMetaGlobal(&mgSentence);
  mdUnregisterMetaGlobal(&mgOneWord);
}

TEST_F(SymbolTable, RuntimeEntryPointsReachTheServicesTable) {
  sccRegisterName("stWrapped");
  sccPushScope();
  EXPECT_EQ(sccGetScopeDepth(), 0);
  const INDEX iSymbol = sccDeclareSymbol("stWrapped", SYK_ARGUMENT, Slong());
  // Writes through the returned pointer; the value read below shows that sccGetSymbol gives access
  // to the table's own symbol and not to a copy.
  sccGetSymbol(iSymbol)->sym_slValue = -16;
  EXPECT_EQ(sccFindNameSymbol("stWrapped"), iSymbol);
  EXPECT_EQ(sccGetSymbolValue(iSymbol), -16);
  EXPECT_EQ(sccGetBinding(sccFindName("stWrapped"))->sb_iSymbol, iSymbol);
  const INDEX iTemporary = sccAddTemporary(Slong());
  EXPECT_EQ(sccGetSymbolType(iTemporary), Slong());
  sccPopScope();
  EXPECT_EQ(sccFindNameSymbol("stWrapped"), -1);
  EXPECT_EQ(sccGetScopeDepth(), -1);
}

TEST_F(ConstantPool, ConstantsAreAppendedNeverMerged) {
  CSymbolTable &st = Table();
  const SLONG slValue = 0x12345678;
  const FLOAT fValue = 2.5f;
  const INDEX iFirst = st.AddConstant(CNK_SLONG, &slValue);
  const INDEX iSecond = st.AddConstant(CNK_SLONG, &slValue);
  const INDEX iFloat = st.AddConstant(CNK_FLOAT, &fValue);
  EXPECT_EQ(Symbol(iFirst).sym_iKind, SYK_CONSTANT);
  EXPECT_EQ(Symbol(iFirst).sym_slValue, 0);
  // The equal value is stored again in bytes 4 to 7. The FLOAT follows at 8, which brings the pool
  // to 12 bytes.
  EXPECT_EQ(Symbol(iSecond).sym_slValue, 4);
  EXPECT_EQ(Symbol(iFloat).sym_slValue, 8);
  EXPECT_EQ(Symbol(iFloat).sym_pdtType, mdFindDataTypeByName("FLOAT"));
  EXPECT_EQ(ct_scm.scm_aubConstants.Count(), 12);
  EXPECT_EQ(ConstantAt(ct_scm, 4), slValue);

  // "abc" twice: two string-table entries with consecutive indices.
  const INDEX iAbc = st.AddConstant(CNK_STRING, "abc");
  const INDEX iAbcAgain = st.AddStringConstant("abc");
  EXPECT_EQ(Symbol(iAbc).sym_iKind, SYK_STRING);
  EXPECT_EQ(Symbol(iAbcAgain).sym_slValue, Symbol(iAbc).sym_slValue + 1);
  EXPECT_EQ(ct_scm.scm_astrStrings.Count(), 2);
  EXPECT_STREQ(ct_scm.scm_astrStrings[1].Text(), "abc");
  EXPECT_EQ(Symbol(iAbc).sym_pdtType, mdFindDataTypeByName("CString"));

  const IDENT id = IDENT::FromText("Pool.Ident");
  const INDEX iIdent = st.AddConstant(CNK_IDENT, &id);
  EXPECT_EQ(Symbol(iIdent).sym_iKind, SYK_IDENT);
  // Identifiers are numbered in a table of their own, so the first gets index 0 although constants
  // and strings came before it.
  EXPECT_EQ(Symbol(iIdent).sym_slValue, 0);
  EXPECT_EQ(ct_scm.scm_aidIdents[0], id);

  // Constants are bound to no name.
  EXPECT_EQ(st.GetBindingCount(), 0);

  const INDEX iNamed = (st.RegisterName(IDENT::FromText("cpNamed")), st.DeclareIntConstant("cpNamed", -3));
  EXPECT_EQ(st.FindNameSymbol("cpNamed"), iNamed);
  // A named integer has its own symbol kind and is bound to its name, yet its value still lies in
  // the constant bytes.
  EXPECT_EQ(Symbol(iNamed).sym_iKind, SYK_NAMEDINT);
  EXPECT_EQ(ConstantAt(ct_scm, Symbol(iNamed).sym_slValue), -3);
}

TEST_F(ConstantPool, TokensAndUnsupportedKinds) {
  CSymbolTable &st = Table();
  CLexToken tokInt;
  tokInt.lt_slID = TID_CONST_INT;
  tokInt.lt_ulValue = 0xFFFFFFFFu;
  CLexToken tokFloat;
  tokFloat.lt_slID = TID_CONST_FLOAT;
  tokFloat.lt_fValue = 0.5f;
  CLexToken tokString;
  tokString.lt_slID = TID_CONST_STRING;
  tokString.lt_strText = "text";
  CLexToken tokChar;
  tokChar.lt_slID = TID_CONST_CHAR;

  const INDEX iInt = st.AddConstantFromToken(tokInt);
  // The token's unsigned value is stored bit for bit, so 0xFFFFFFFF reads back as -1.
  EXPECT_EQ(ConstantAt(ct_scm, Symbol(iInt).sym_slValue), -1);
  const INDEX iFloat = st.AddConstantFromToken(tokFloat);
  FLOAT f;
  memcpy(&f, &ct_scm.scm_aubConstants[Symbol(iFloat).sym_slValue], 4);
  EXPECT_EQ(f, 0.5f);
  EXPECT_EQ(Symbol(st.AddConstantFromToken(tokString)).sym_iKind, SYK_STRING);
  EXPECT_STREQ(ct_scm.scm_astrStrings[0].Text(), "text");

  const INDEX ctSymbols = st.GetSymbolCount();
  EXPECT_EQ(st.AddConstantFromToken(tokChar), -1);
  const SLONG sl = 0;
  EXPECT_EQ(st.AddConstant(4, &sl), -1);
  // Refused kinds return -1 before leaving a symbol behind, so the count is unchanged.
  EXPECT_EQ(st.GetSymbolCount(), ctSymbols);
}

TEST_F(SymbolTable, ThisLiesThreeSlotsBelowTheFrame) {
  EXPECT_EQ(SCC_THIS_OFFSET, -3 * VM_SLOT_SIZE);
  const INDEX iThis = Declare("this", SYK_OBJECT, mdFindDataTypeByName("void*"));
  Table().GetSymbol(iThis)->sym_slValue = SCC_THIS_OFFSET;
  EXPECT_EQ(_vm_slSP, 0);  // an object symbol takes no frame slot
  // Emitted as a 16-bit object-slot operand holding the offset.
  vmInitStack();
  ASSERT_TRUE(sccEmitOpcode(OP_END, 0));
  ASSERT_TRUE(sccEmitSymbolOperand(iThis));
  SWORD sw;
  // The operand follows the four bytes taken by the opcode emitted just before. It is read as a
  // signed 16-bit value because the offset is negative.
  memcpy(&sw, ct_scm.GetCode() + 4, 2);
  EXPECT_EQ(sw, SWORD(SCC_THIS_OFFSET));
  EXPECT_EQ(sccGetSymbolOperandSize(iThis), 2);
}
