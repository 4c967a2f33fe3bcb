/*
 * Writes a small metadata file, field by field, for a bag with its items, and registers the
 * classes that such a file describes. RdWriteBagFile drives it: header, counts, type table, object
 * tables, then the values, with the helpers below each writing one kind of record. The same calls
 * give the text or the binary form, since CItemWriter picks the form. Types are named by their
 * place in the enum and objects by running numbers, so tables and values must agree unless an
 * RdBagFile field bends them on purpose.
 */
#include "tests/core/meta/files/meta_reader_fixture.h"

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"

CRdBag::CRdBag(void) { rb_priOwned = new (mdGetType<CRdItem>()) CRdItem; }

// The container's entries and rb_priOwned are deleted separately, so an item must not stand in
// both places, or it would be deleted twice.
CRdBag::~CRdBag() {
  for (INDEX i = 0; i < rb_criItems.Count(); i++) memDeleteObject(rb_criItems[i]);
  if (rb_priOwned != nullptr) memDeleteObject(rb_priOwned);
}

// The third argument of a member is the number that the file stores for it, so it must match the
// lists in RdWriteBagFile. The containers and pointers marked SMF_OWNED keep items; ri_priNext is
// not marked, which is what the ownership tests rely on.
MD_DECLARATIONS(MetaReaderTest) {
  MD_ENUM(ERdShape, 0)
    MD_VALUE(RSH_ROUND, "Round")
    MD_VALUE(RSH_SQUARE, "Square")
  MD_END_ENUM()

  MD_CLASS(CRdItem, CObject, 2)
    MD_MEMBER(CString, ri_strName, 1, 0)
    MD_MEMBER(INDEX, ri_iCount, 2, 0)
    MD_MEMBER(FLOAT[3], ri_afWeights, 3, 0)
    MD_MEMBER(CRdItem *, ri_priNext, 4, 0)
  MD_END_CLASS()

  MD_CLASS(CRdBag, CObject, 1)
    MD_MEMBER(CDynamicContainer<CRdItem>, rb_criItems, 1, SMF_OWNED)
    MD_MEMBER(CStaticArray<SLONG>, rb_aslValues, 2, 0)
    MD_MEMBER(IDENT, rb_idTag, 3, 0)
    MD_MEMBER(CTransString, rb_tsTitle, 4, 0)
    MD_MEMBER(ERdShape, rb_eShape, 5, 0)
    MD_MEMBER(BOOL, rb_bFlag, 6, 0)
    MD_MEMBER(CRdItem *, rb_priOwned, 7, SMF_OWNED)
    MD_MEMBER(INDEX, rb_iScratch, 8, SMF_DONTSAVE)
  MD_END_CLASS()

  MD_CLASS(CRdPath, CObject, 1)
    MD_MEMBER(CStaticArray<ZVPoint>, rp_aptPoints, 1, 0)
  MD_END_CLASS()
}

// Test fixtures call this again for each test; the static flag turns the later calls into no-ops.
// Linking comes last, after both modules have declared their types.
void RdRegisterTypes(void) {
  static BOOL bDone = FALSE;
  if (bDone) return;
  bDone = TRUE;
  mdRegisterBuiltInTypes();
  mdProcessModuleDeclarations("Core");
  mdProcessModuleDeclarations("MetaReaderTest");
  mdUpdateDataTypes();
}

namespace {
// The values are the type indices written to the file, so the order here must match the order in
// which RdWriteBagFile writes the types. RD_TYPE_ITEM, RD_TYPE_BAG and RD_TYPE_SMARTOBJECT in the
// header repeat 1, 8 and 15 and must move along with it.
enum : SLONG {
  T_OBJECT = 0,
  T_ITEM,
  T_STRING,
  T_INDEX,
  T_SLONG,
  T_WEIGHTS,
  T_ITEMPTR,
  T_FLOAT,
  T_BAG,
  T_ITEMS,
  T_VALUES,
  T_IDENT,
  T_TRANS,
  T_SHAPE,
  T_BOOL,
  T_EXTERNAL,
  CT_TYPES,
};

struct Member {
  SLONG m_slID;
  const char *m_strName;
  SLONG m_slType;
};

// Leaves the block open: the caller adds the fields of its kind and then calls EndBlock. slKind
// indexes the name table in CItemWriter::Kind, so 5 comes out as "Struct" in text and as the
// number in binary.
void TypeHead(CItemWriter &w, SLONG slIndex, const char *strName, SLONG slFormat, SLONG slKind) {
  w.BeginBlock("DataType", "DTTY");
  w.Int("DataType", slIndex);
  w.String("Name", strName);
  w.Int("Format", slFormat);
  w.Kind("Type", slKind);
}

void SimpleType(CItemWriter &w, SLONG slIndex, const char *strName, SLONG slBytes) {
  TypeHead(w, slIndex, strName, 1, 0);
  w.Int("Bytes", slBytes);
  w.Int("LBE", slBytes);
  w.EndBlock();
}

// For types that refer to one other type, such as INDEX, kind 13, "For" T_SLONG. The label shows
// only in the text form; binary holds just the index.
void LinkType(CItemWriter &w, SLONG slIndex, const char *strName, SLONG slKind, const char *strLabel, SLONG slTo) {
  TypeHead(w, slIndex, strName, 1, slKind);
  w.Int(strLabel, slTo);
  w.EndBlock();
}

// Set by RdWriteBagFile before any type is written, and read by StructType.
BOOL bMemberNames = FALSE;

// Up to version 4 a member has both an ID and its real name. Later versions drop the ID and put
// the number in the name, so ri_iCount is stored as "2", unless bMemberNames asks for the real
// name. A base of -1 means none.
void StructType(CItemWriter &w, SLONG slVersion, SLONG slIndex, const char *strName, SLONG slFormat, SLONG slBase,
                const std::vector<Member> &am) {
  TypeHead(w, slIndex, strName, slFormat, 5);
  w.Int("Base", slBase);
  w.BeginList("StructMembers", "STMB", SLONG(am.size()));
  for (const Member &m : am) {
    w.BeginBlock("Member", "");
    if (slVersion <= 4) w.Int("ID", m.m_slID);
    w.String("Name", slVersion <= 4 || bMemberNames ? m.m_strName : std::to_string(m.m_slID));
    w.Int("Type", m.m_slType);
    w.EndBlock();
  }
  w.EndList();
  w.EndBlock();
}

void Float(CItemWriter &w, FLOAT f) { w.Raw("FLOAT", &f, 4); }

// CObject has no members here, so its part of a value is an empty block in text and no bytes at
// all in binary.
void EmptyBase(CItemWriter &w) {
  w.BeginBlock("Struct", "");
  w.EndBlock();
}

void ItemValue(CItemWriter &w, const RdBagFile &bf, const char *strName, SLONG slCount, FLOAT fFirst, SLONG slNext) {
  EmptyBase(w);
  w.BeginBlock("Struct", "");
  w.BeginBlock("1", "");
  w.String("", strName);
  w.EndBlock();
  w.BeginBlock("2", "");
  w.Int("", slCount);
  w.EndBlock();
  if (bf.bf_bItemOldMember) {
    w.BeginBlock("9", "");
    w.Int("", 42);
    w.EndBlock();
  }
  if (!bf.bf_bItemNoWeights) {
    w.BeginBlock("3", "");
    // From version 6 the array carries no count of its own, and its length stands only in the
    // type's "Dimensions". Both branches open one level in text, so the EndBlock below closes
    // either.
    if (bf.bf_slVersion >= 6) {
      w.BeginBlock("Array", "");
    } else {
      w.BeginList("Array", "ARRY", bf.bf_ctWeights);
    }
    for (SLONG i = 0; i < bf.bf_ctWeights; i++) Float(w, fFirst + FLOAT(i));
    w.EndBlock();
    w.EndBlock();
  }
  w.BeginBlock("4", "");
  w.Int("Ptr", slNext);
  w.EndBlock();
  w.EndBlock();
}

// Follows the member order of the CRdBag type record, for the same reason as ItemValue. Member 8,
// rb_iScratch, is not saved and so appears in neither place.
void BagValue(CItemWriter &w, const RdBagFile &bf) {
  EmptyBase(w);
  w.BeginBlock("Struct", "");
  w.BeginBlock("1", "");
  w.BeginList("Container", "DCON", SLONG(bf.bf_aslItems.size()));
  for (SLONG sl : bf.bf_aslItems) w.Int("Ptr", sl);
  w.EndList();
  w.EndBlock();
  w.BeginBlock("2", "");
  w.BeginList("StaticArray", "STAR", 3);
  for (SLONG sl : {10, -20, 30}) w.Int("", sl);
  w.EndList();
  w.EndBlock();
  w.BeginBlock("3", "");
  // Index 0 of the "Idents" list, which is "tagged".
  w.Int("", 0);
  w.EndBlock();
  w.BeginBlock("4", "");
  w.BeginBlock("", "DTRS");
  w.String("", "0000ABCD");
  // Quotes and a backslash make the text form use its escapes; binary stores the characters as
  // they are.
  w.String("", "Title \"quoted\" \\ back");
  w.EndBlock();
  w.BeginBlock("5", "");
  const SLONG slShape = RSH_SQUARE;
  w.Raw("ERdShape", &slShape, 4);
  w.EndBlock();
  w.BeginBlock("6", "");
  w.Int("", 1);
  w.EndBlock();
  w.BeginBlock("7", "");
  w.Int("Ptr", bf.bf_slOwned);
  w.EndBlock();
  w.EndBlock();
}
}  // namespace

std::string RdWriteBagFile(const RdBagFile &bf) {
  CItemWriter w(bf.bf_bText);
  const SLONG slVersion = bf.bf_slVersion;
  bMemberNames = bf.bf_bMemberNames;
  const SLONG ctFiles = SLONG(bf.bf_afiles.size());
  // The bag and its two items, then the unused ones.
  const SLONG ctInternal = 3 + bf.bf_ctUnusedItems;
  const SLONG ctObjects = ctInternal + SLONG(bf.bf_aaslExternal.size()) + bf.bf_ctEditItems;
  // Edit objects are numbered after internal and external ones: with one unused item and two
  // external objects, the first is 4 + 2 = 6.
  const SLONG slFirstEdit = ctInternal + SLONG(bf.bf_aaslExternal.size());
  w.Header(slVersion);

  w.BeginBlock("Info", "INFO");
  if (slVersion > 7) w.Int("EditDataStripped", bf.bf_ctEditItems > 0 ? 0 : 1);
  // The count here can be made to differ from the length of the "ResourceFiles" list, which always
  // keeps the real one. The object count below works the same way.
  w.Int("ResourceFiles", bf.bf_ctInfoFiles >= 0 ? bf.bf_ctInfoFiles : ctFiles);
  w.Int("Idents", 2);
  w.Int("Types", CT_TYPES);
  w.Int("Objects", bf.bf_ctObjects >= 0 ? bf.bf_ctObjects : ctObjects);
  w.EndBlock();

  w.BeginList("ResourceFiles", "RFIL", ctFiles);
  for (SLONG i = 0; i < ctFiles; i++) {
    w.Int("File", i == 0 ? bf.bf_slFirstFileIndex : i);
    if (slVersion > 6) w.Int("Flags", bf.bf_afiles[size_t(i)].second);
    w.String("FileName", bf.bf_afiles[size_t(i)].first);
  }
  w.EndList();

  w.BeginList("Idents", "IDNT", 2);
  w.Int("Ident", 0);
  w.String("Name", "tagged");
  w.Int("Ident", 1);
  w.String("Name", "unused");
  w.EndList();

  w.BeginList("ExternalTypes", "EXTY", 1);
  w.Int("Type", T_EXTERNAL);
  w.String("Name", "CSmartObject");
  w.EndList();

  // One less than CT_TYPES, because T_EXTERNAL has its entry in the list above.
  w.BeginList("InternalTypes", "INTY", CT_TYPES - 1);
  StructType(w, slVersion, T_OBJECT, "CObject", 1, -1, {});
  std::vector<Member> amItem = {{1, "ri_strName", T_STRING}, {2, "ri_iCount", T_INDEX}};
  if (bf.bf_bItemOldMember) amItem.push_back({9, "ri_iOld", T_SLONG});
  if (!bf.bf_bItemNoWeights) amItem.push_back({3, "ri_afWeights", T_WEIGHTS});
  amItem.push_back({4, "ri_priNext", T_ITEMPTR});
  StructType(w, slVersion, T_ITEM, "CRdItem", bf.bf_slItemFormat, T_OBJECT, amItem);
  SimpleType(w, T_STRING, "CString", 8);
  LinkType(w, T_INDEX, "INDEX", 13, "For", T_SLONG);
  SimpleType(w, T_SLONG, "SLONG", 4);
  TypeHead(w, T_WEIGHTS, "FLOAT[3]", 1, 4);
  w.Int("Of", T_FLOAT);
  w.BeginList("Dimensions", "ADIM", 1);
  // May differ from the 3 in the type's name and in the class; ItemValue writes as many weights as
  // this says.
  w.Int("", bf.bf_ctWeights);
  w.EndList();
  w.EndBlock();
  LinkType(w, T_ITEMPTR, "CRdItem*", 2, "To", T_ITEM);
  SimpleType(w, T_FLOAT, "FLOAT", 4);
  StructType(w, slVersion, T_BAG, "CRdBag", 1, T_OBJECT,
             {{1, "rb_criItems", T_ITEMS},
              {2, "rb_aslValues", T_VALUES},
              {3, "rb_idTag", T_IDENT},
              {4, "rb_tsTitle", T_TRANS},
              {5, "rb_eShape", T_SHAPE},
              {6, "rb_bFlag", T_BOOL},
              {7, "rb_priOwned", T_ITEMPTR}});
  LinkType(w, T_ITEMS, "CDynamicContainer<CRdItem>", 8, "Of", T_ITEM);
  LinkType(w, T_VALUES, "CStaticArray<SLONG>", 6, "Of", T_SLONG);
  SimpleType(w, T_IDENT, "IDENT", 8);
  StructType(w, slVersion, T_TRANS, "CTransString", 1, -1,
             {{1, "ts_strHeader", T_STRING}, {2, "ts_strValue", T_STRING}});
  TypeHead(w, T_SHAPE, "ERdShape", 0, 1);
  w.Int("Bytes", 4);
  w.EndBlock();
  LinkType(w, T_BOOL, "BOOL", 13, "For", T_SLONG);
  w.EndList();

  w.BeginList("ExternalObjects", "EXOB", SLONG(bf.bf_aaslExternal.size()));
  for (const std::vector<SLONG> &asl : bf.bf_aaslExternal) {
    w.Int("Object", asl[0]);
    w.Int("File", asl[1]);
    w.Int("ResID", asl[2]);
    w.Int("Type", asl[3]);
  }
  w.EndList();
  w.BeginList("InternalObjectTypes", "OBTY", ctInternal);
  // With two external objects numbered 3 and 4, the unused item at sl 3 becomes object 5. The loop
  // that writes the values shifts in the same way and must stay in step.
  for (SLONG sl = 0; sl < ctInternal; sl++) {
    // External objects come first after the bag's three.
    w.Int("Object", sl < 3 ? sl : sl + SLONG(bf.bf_aaslExternal.size()));
    w.Int("Type", sl == 0 ? T_BAG : T_ITEM);
  }
  w.EndList();
  if (slVersion > 3) {
    w.BeginList("EditObjectTypes", "EDTY", bf.bf_ctEditItems);
    for (SLONG sl = 0; sl < bf.bf_ctEditItems; sl++) {
      w.Int("Object", slFirstEdit + sl);
      w.Int("Type", T_ITEM);
    }
    w.EndList();
  }

  w.BeginList("InternalObjects", "OBJS", ctInternal);
  w.Int("Object", 0);
  // An override changes the type only here; "InternalObjectTypes" still says T_BAG, so the two
  // places disagree.
  w.Int("Type", bf.bf_slRootTypeInValues >= 0 ? bf.bf_slRootTypeInValues : T_BAG);
  w.BeginBlock("", "");
  BagValue(w, bf);
  w.EndBlock();
  w.Int("Object", 1);
  w.Int("Type", T_ITEM);
  w.BeginBlock("", "");
  ItemValue(w, bf, "first", 5, 1.0f, 2);
  w.EndBlock();
  w.Int("Object", 2);
  w.Int("Type", T_ITEM);
  w.BeginBlock("", "");
  // The line break in the name makes the text form split the string over two quoted lines.
  ItemValue(w, bf, "second\nline", 6, 4.0f, bf.bf_slLastNext);
  w.EndBlock();
  for (SLONG sl = 3; sl < ctInternal; sl++) {
    w.Int("Object", sl + SLONG(bf.bf_aaslExternal.size()));
    w.Int("Type", T_ITEM);
    w.BeginBlock("", "");
    ItemValue(w, bf, "unused", sl, 0.0f, bf.bf_slUnusedNext);
    w.EndBlock();
  }
  // The list's count is already written, so values added here come on top of ctInternal.
  if (bf.bf_pfExtra) bf.bf_pfExtra(w);
  w.EndList();
  // From version 4 on the list is written even when it is empty, just like "EditObjectTypes"
  // above.
  if (slVersion > 3) {
    w.BeginList("EditObjects", "EDOB", bf.bf_ctEditItems);
    for (SLONG sl = 0; sl < bf.bf_ctEditItems; sl++) {
      w.Int("Object", slFirstEdit + sl);
      w.Int("Type", T_ITEM);
      w.BeginBlock("", "");
      ItemValue(w, bf, "edit", sl, 0.0f, -1);
      w.EndBlock();
    }
    w.EndList();
  }
  // Closes the block that Header opened in text; in binary it adds the end mark from version 3 on.
  w.Finish(slVersion);
  return w.iw_strBytes;
}
