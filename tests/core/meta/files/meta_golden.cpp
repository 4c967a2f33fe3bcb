/*
 * Builds one small object graph in memory and holds the bytes its binary and text files must have.
 * The hex helpers turn bytes into readable digits and back, so that expected files can be kept as
 * text. GoldenRegisterTypes has to run before GoldenMakeGraph, because objects are created and
 * deleted through their registered data types. The graph, the declarations and the two stored
 * files describe the same data, so a change to one has to be carried through to the others. The
 * binary file is put together on request, since it contains the version text of the running core.
 */
#include "tests/core/meta/files/meta_golden.h"

#include "core/files/stream.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "core/meta/files/meta_binary_writer.h"
#include "core/meta/types/type_linking.h"

// Each byte gives two digits, high half first, so 0xC3 becomes "c3". GoldenBytes turns the result
// back into the same bytes.
std::string GoldenHex(const std::string &strBytes) {
  static const char achHex[] = "0123456789abcdef";
  std::string str;
  // The unsigned type matters: with a signed char, a byte from 0x80 up would be negative, and the
  // shift below would give an index outside the table.
  for (unsigned char ub : strBytes) {
    str += achHex[ub >> 4];
    str += achHex[ub & 0xF];
  }
  return str;
}

// The string is sized first and then filled in place. The stream is rewound, so the caller's
// position in it is lost; a caller that wants to read from the start afterwards has to set the
// position again.
std::string GoldenStreamBytes(CStream &strm) {
  std::string str(size_t(strm.GetSize()), '\0');
  strm.SetPos(0);
  // An empty stream gives an empty string without a read.
  if (!str.empty()) strm.Read(str.data(), SLONG(str.size()));
  return str;
}

namespace {
// Gives 0 to 15 for a hex digit in either case and -1 for any other character, which is how
// GoldenBytes recognises what to skip.
int DigitOf(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}
}  // namespace

// Pairs up digits whatever stands between them, so the header words in GoldenBinaryFile can be
// separated by blanks. For "cd", 12 is kept as the high half, and 13 completes the byte 12 * 16 +
// 13 = 205. A single digit left over at the end adds no byte.
std::string GoldenBytes(const char *strHex) {
  std::string str;
  // The high half waiting for its partner, or -1 when the next digit starts a new byte. Zero can't
  // mark that state, because it is a valid digit.
  int iHigh = -1;
  for (const char *pch = strHex; *pch != 0; pch++) {
    const int iDigit = DigitOf(*pch);
    if (iDigit < 0) continue;
    if (iHigh < 0) {
      iHigh = iDigit;
    } else {
      // The shift binds tighter than the or, so the high half moves up before the low half is put
      // in.
      str += char(iHigh << 4 | iDigit);
      iHigh = -1;
    }
  }
  return str;
}

// ---- the graph

MD_DECLARATIONS(MetaGolden) {
  // The number after the enumeration's name and the last number of each class come back as
  // "Format" in the text file: 0 for EGoldenState, 2 for CGoldenItem and 3 for CGoldenRoot. A
  // member's number, not its identifier, is its name in the stored type, so gr_strTitle is listed
  // there as "1". Renumbering a member or raising a class's number therefore changes the expected
  // files.
  MD_ENUM(EGoldenState, 0)
    MD_VALUE(GST_IDLE, "Idle")
    MD_VALUE(GST_BUSY, "Busy")
  MD_END_ENUM()

  MD_CLASS(CGoldenItem, CObject, 2)
    MD_MEMBER(CString, gi_strName, 1, 0)
    MD_MEMBER(INDEX, gi_iValue, 2, 0)
    MD_MEMBER(UWORD, gi_uwCode, 3, 0)
    MD_MEMBER(CGoldenItem *, gi_pgiNext, 4, 0)
    MD_MEMBER(INDEX, gi_iCache, 5, SMF_DONTSAVE)
  MD_END_CLASS()

  MD_CLASS(CGoldenRoot, CObject, 3)
    MD_MEMBER(CString, gr_strTitle, 1, 0)
    MD_MEMBER(IDENT, gr_idKind, 2, 0)
    MD_MEMBER(EGoldenState, gr_eState, 3, 0)
    MD_MEMBER(SLONG[3], gr_aslFixed, 4, 0)
    MD_MEMBER(CStaticArray<UBYTE>, gr_aubBytes, 5, 0)
    MD_MEMBER(CStaticArray<CString>, gr_astrTags, 6, 0)
    MD_MEMBER(CDynamicContainer<CGoldenItem>, gr_cItems, 7, SMF_OWNED)
    MD_MEMBER(CGoldenItem *, gr_pgiFirst, 8, 0)
    MD_MEMBER(INDEX, gr_iTemporary, 9, SMF_TEMPORARY)
    MD_MEMBER(CString, gr_strHidden, 10, SMF_DONTSAVE)
    MD_MEMBER(INDEX, gr_iEditOnly, 11, SMF_EDIT)
  MD_END_CLASS()
}

namespace {
// Creates the object through the function table of its data type instead of a plain new
// expression. The type must be registered by then, as the table is reached through mdGetType. The
// result is untyped, and the cast is right because pdt was looked up for the same T.
template <class T> T *NewObject(void) {
  CDataType *pdt = mdGetType<T>();
  return static_cast<T *>(pdt->dt_pdtfFunctions->Get<MDS_NEW>()(pdt, -1).mp_pvObject);
}
// The counterpart of NewObject, going through the same function table. T has to be the class the
// object was created as, since it selects the delete function.
template <class T> void DeleteObject(T *pt) {
  CDataType *pdt = mdGetType<T>();
  pdt->dt_pdtfFunctions->Get<MDS_DELETE>()(pdt, pt, -1);
}
}  // namespace

// The built-in types go first because the golden members are made of them, such as CString, INDEX
// and UWORD. The name passed for the module has to match the one in MD_DECLARATIONS above. The
// update comes last, when both sets of types have been declared.
void GoldenRegisterTypes(void) {
  mdRegisterBuiltInTypes();
  mdProcessModuleDeclarations("MetaGolden");
  mdUpdateDataTypes();
}

// The values are picked to reach special cases of the two formats: a quote, a line feed and a
// two-byte UTF-8 character in the title, a negative number, a zero byte and an empty string. The
// caller owns the graph and gives it back through GoldenFreeGraph.
CGoldenRoot *GoldenMakeGraph(void) {
  CGoldenRoot *pgr = NewObject<CGoldenRoot>();
  pgr->gr_strTitle = "Patch \"A\"\nline \xC3\xA9";
  pgr->gr_idKind = IDENT::FromText("Kind.Main");
  // GST_BUSY is 2 although it is the second value, so a file that stored the position in the list
  // instead of the value would differ.
  pgr->gr_eState = GST_BUSY;
  pgr->gr_aslFixed[0] = 1;
  pgr->gr_aslFixed[1] = -2;
  // Each of the low three bytes is different, which shows up a wrong byte order. The text file has
  // it in decimal: 65536 + 512 + 3 = 66051.
  pgr->gr_aslFixed[2] = 0x10203;
  pgr->gr_aubBytes.New(3);
  pgr->gr_aubBytes[0] = 0x0A;
  pgr->gr_aubBytes[1] = 0xFF;
  pgr->gr_aubBytes[2] = 0x00;
  pgr->gr_astrTags.New(2);
  pgr->gr_astrTags[0] = "x";
  pgr->gr_astrTags[1] = "";
  CGoldenItem *pgiA = NewObject<CGoldenItem>();
  CGoldenItem *pgiB = NewObject<CGoldenItem>();
  pgiA->gi_strName = "A";
  pgiA->gi_iValue = 5;
  // Only the first item gets a code; the second keeps the 0 of its initializer. The text file
  // shows them as "34 12" and "00 00", low byte first.
  pgiA->gi_uwCode = 0x1234;
  // The chain runs from A to B and ends there. In the text file this is "Ptr: 2" for A and "Ptr:
  // -1" for B, so both a stored object number and a null pointer are covered.
  pgiA->gi_pgiNext = pgiB;
  // This member is flagged SMF_DONTSAVE. The value differs from the initializer's 0, so a cache
  // that was written by mistake would be noticed.
  pgiA->gi_iCache = 99;
  pgiB->gi_strName = "B";
  pgiB->gi_iValue = -1;
  pgiB->gi_pgiNext = nullptr;
  pgr->gr_cItems.Add(pgiA);
  pgr->gr_cItems.Add(pgiB);
  // The first item is now reached both from the container and from this pointer. It still has to
  // be stored once, and both places refer to it as object 1.
  pgr->gr_pgiFirst = pgiA;
  // This and the next two members carry the flags SMF_TEMPORARY, SMF_DONTSAVE and SMF_EDIT. None
  // of them appears in the golden files, and each is set to something other than its default so
  // that a reader's test can tell that it wasn't restored.
  pgr->gr_iTemporary = 77;
  pgr->gr_strHidden = "hidden";
  pgr->gr_iEditOnly = 88;
  return pgr;
}

// Also fits a graph that was read from a file, as the loader's tests use it, because ownership is
// the same there. Null is accepted and does nothing.
void GoldenFreeGraph(CGoldenRoot *pgr) {
  if (pgr == nullptr) return;
  // Only the container's items are deleted. gr_pgiFirst and gi_pgiNext point to the same objects,
  // so following them too would delete an item twice.
  for (INDEX i = 0; i < pgr->gr_cItems.Count(); i++) DeleteObject(pgr->gr_cItems[i]);
  // The container is emptied before the root goes, so the root isn't destroyed while its list
  // still holds pointers to deleted items.
  pgr->gr_cItems.Clear();
  DeleteObject(pgr);
}

// ---- the files, as written and checked by hand

namespace {
// Everything after the binary header's version text.
const char _strBinaryBody[] =
    "494e464f01000000000000000100000010000000030000005246494c00000000"
    "49444e540100000000000000090000004b696e642e4d61696e45585459000000"
    "00494e54591000000044545459000000000b00000043476f6c64656e526f6f74"
    "03000000050000000100000053544d4208000000010000003102000000010000"
    "0032030000000100000033040000000100000034050000000100000035070000"
    "0001000000360900000001000000370a00000001000000380c00000044545459"
    "0100000007000000434f626a6563740100000005000000ffffffff53544d4200"
    "00000044545459020000000700000043537472696e6701000000000000000800"
    "0000080000004454545903000000050000004944454e54010000000000000008"
    "0000000800000044545459040000000c00000045476f6c64656e537461746500"
    "0000000100000004000000445454590500000008000000534c4f4e475b335d00"
    "00000004000000060000004144494d0100000003000000445454590600000005"
    "000000534c4f4e47010000000000000004000000040000004454545907000000"
    "130000004353746174696341727261793c55425954453e000000000600000008"
    "0000004454545908000000050000005542595445010000000000000001000000"
    "010000004454545909000000150000004353746174696341727261793c435374"
    "72696e673e000000000600000002000000445454590a0000001e000000434479"
    "6e616d6963436f6e7461696e65723c43476f6c64656e4974656d3e0000000008"
    "0000000b000000445454590b0000000b00000043476f6c64656e4974656d0200"
    "0000050000000100000053544d42040000000100000031020000000100000032"
    "0d00000001000000330e00000001000000340f000000445454590c0000000c00"
    "000043476f6c64656e4974656d2a00000000020000000b000000445454590d00"
    "000005000000494e444558010000000d00000006000000445454590e00000005"
    "00000055574f524401000000000000000200000002000000445454590f000000"
    "0c00000043476f6c64656e4974656d2a00000000020000000b00000045584f42"
    "000000004f425459030000000000000000000000010000000b00000002000000"
    "0b00000045445459000000004f424a5303000000000000000000000011000000"
    "5061746368202241220a6c696e6520c3a9000000000200000001000000feffff"
    "ff0302010053544152030000000aff0053544152020000000100000078000000"
    "0044434f4e02000000010000000200000001000000010000000b000000010000"
    "004105000000341202000000020000000b0000000100000042ffffffff0000ff"
    "ffffff45444f42000000004d455441454e4420";

// The expected text file, byte for byte, including the CR LF ends and the blank after raw bytes.
// Types and objects are numbered from 0, and "Base", "Of", "To" and "For" refer to type numbers:
// "Base: 1" is CObject. "Ptr" holds an object number, or -1 for null. Eight of the root's eleven
// members and four of the item's five are listed; the others are flagged not to be saved. The line
// feed in the title is written as an escape, and the string then goes on in a second quoted piece
// on the next line.
const char _strText[] =
    "QuorvelEngine2 MetaData Version 8 {\r\n"
    "  Info {\r\n"
    "    EditDataStripped: 1\r\n"
    "    ResourceFiles: 0\r\n"
    "    Idents: 1\r\n"
    "    Types: 16\r\n"
    "    Objects: 3\r\n"
    "  }\r\n"
    "  ResourceFiles 0 {\r\n"
    "  }\r\n"
    "  Idents 1 {\r\n"
    "    Ident: 0\r\n"
    "    Name: \"Kind.Main\"\r\n"
    "  }\r\n"
    "  ExternalTypes 0 {\r\n"
    "  }\r\n"
    "  InternalTypes 16 {\r\n"
    "    DataType {\r\n"
    "      DataType: 0\r\n"
    "      Name: \"CGoldenRoot\"\r\n"
    "      Format: 3\r\n"
    "      Type: Struct\r\n"
    "      Base: 1\r\n"
    "      StructMembers 8 {\r\n"
    "        Member {\r\n"
    "          Name: \"1\"\r\n"
    "          Type: 2\r\n"
    "        }\r\n"
    "        Member {\r\n"
    "          Name: \"2\"\r\n"
    "          Type: 3\r\n"
    "        }\r\n"
    "        Member {\r\n"
    "          Name: \"3\"\r\n"
    "          Type: 4\r\n"
    "        }\r\n"
    "        Member {\r\n"
    "          Name: \"4\"\r\n"
    "          Type: 5\r\n"
    "        }\r\n"
    "        Member {\r\n"
    "          Name: \"5\"\r\n"
    "          Type: 7\r\n"
    "        }\r\n"
    "        Member {\r\n"
    "          Name: \"6\"\r\n"
    "          Type: 9\r\n"
    "        }\r\n"
    "        Member {\r\n"
    "          Name: \"7\"\r\n"
    "          Type: 10\r\n"
    "        }\r\n"
    "        Member {\r\n"
    "          Name: \"8\"\r\n"
    "          Type: 12\r\n"
    "        }\r\n"
    "      }\r\n"
    "    }\r\n"
    "    DataType {\r\n"
    "      DataType: 1\r\n"
    "      Name: \"CObject\"\r\n"
    "      Format: 1\r\n"
    "      Type: Struct\r\n"
    "      Base: -1\r\n"
    "      StructMembers 0 {\r\n"
    "      }\r\n"
    "    }\r\n"
    "    DataType {\r\n"
    "      DataType: 2\r\n"
    "      Name: \"CString\"\r\n"
    "      Format: 1\r\n"
    "      Type: Simple\r\n"
    "      Bytes: 8\r\n"
    "      LBE: 8\r\n"
    "    }\r\n"
    "    DataType {\r\n"
    "      DataType: 3\r\n"
    "      Name: \"IDENT\"\r\n"
    "      Format: 1\r\n"
    "      Type: Simple\r\n"
    "      Bytes: 8\r\n"
    "      LBE: 8\r\n"
    "    }\r\n"
    "    DataType {\r\n"
    "      DataType: 4\r\n"
    "      Name: \"EGoldenState\"\r\n"
    "      Format: 0\r\n"
    "      Type: ValueField\r\n"
    "      Bytes: 4\r\n"
    "    }\r\n"
    "    DataType {\r\n"
    "      DataType: 5\r\n"
    "      Name: \"SLONG[3]\"\r\n"
    "      Format: 0\r\n"
    "      Type: Array\r\n"
    "      Of: 6\r\n"
    "      Dimensions 1 {\r\n"
    "        : 3\r\n"
    "      }\r\n"
    "    }\r\n"
    "    DataType {\r\n"
    "      DataType: 6\r\n"
    "      Name: \"SLONG\"\r\n"
    "      Format: 1\r\n"
    "      Type: Simple\r\n"
    "      Bytes: 4\r\n"
    "      LBE: 4\r\n"
    "    }\r\n"
    "    DataType {\r\n"
    "      DataType: 7\r\n"
    "      Name: \"CStaticArray<UBYTE>\"\r\n"
    "      Format: 0\r\n"
    "      Type: CStaticArray\r\n"
    "      Of: 8\r\n"
    "    }\r\n"
    "    DataType {\r\n"
    "      DataType: 8\r\n"
    "      Name: \"UBYTE\"\r\n"
    "      Format: 1\r\n"
    "      Type: Simple\r\n"
    "      Bytes: 1\r\n"
    "      LBE: 1\r\n"
    "    }\r\n"
    "    DataType {\r\n"
    "      DataType: 9\r\n"
    "      Name: \"CStaticArray<CString>\"\r\n"
    "      Format: 0\r\n"
    "      Type: CStaticArray\r\n"
    "      Of: 2\r\n"
    "    }\r\n"
    "    DataType {\r\n"
    "      DataType: 10\r\n"
    "      Name: \"CDynamicContainer<CGoldenItem>\"\r\n"
    "      Format: 0\r\n"
    "      Type: CDynamicContainer\r\n"
    "      Of: 11\r\n"
    "    }\r\n"
    "    DataType {\r\n"
    "      DataType: 11\r\n"
    "      Name: \"CGoldenItem\"\r\n"
    "      Format: 2\r\n"
    "      Type: Struct\r\n"
    "      Base: 1\r\n"
    "      StructMembers 4 {\r\n"
    "        Member {\r\n"
    "          Name: \"1\"\r\n"
    "          Type: 2\r\n"
    "        }\r\n"
    "        Member {\r\n"
    "          Name: \"2\"\r\n"
    "          Type: 13\r\n"
    "        }\r\n"
    "        Member {\r\n"
    "          Name: \"3\"\r\n"
    "          Type: 14\r\n"
    "        }\r\n"
    "        Member {\r\n"
    "          Name: \"4\"\r\n"
    "          Type: 15\r\n"
    "        }\r\n"
    "      }\r\n"
    "    }\r\n"
    "    DataType {\r\n"
    "      DataType: 12\r\n"
    "      Name: \"CGoldenItem*\"\r\n"
    "      Format: 0\r\n"
    "      Type: Pointer\r\n"
    "      To: 11\r\n"
    "    }\r\n"
    "    DataType {\r\n"
    "      DataType: 13\r\n"
    "      Name: \"INDEX\"\r\n"
    "      Format: 1\r\n"
    "      Type: Typedef\r\n"
    "      For: 6\r\n"
    "    }\r\n"
    "    DataType {\r\n"
    "      DataType: 14\r\n"
    "      Name: \"UWORD\"\r\n"
    "      Format: 1\r\n"
    "      Type: Simple\r\n"
    "      Bytes: 2\r\n"
    "      LBE: 2\r\n"
    "    }\r\n"
    "    DataType {\r\n"
    "      DataType: 15\r\n"
    "      Name: \"CGoldenItem*\"\r\n"
    "      Format: 0\r\n"
    "      Type: Pointer\r\n"
    "      To: 11\r\n"
    "    }\r\n"
    "  }\r\n"
    "  ExternalObjects 0 {\r\n"
    "  }\r\n"
    "  InternalObjectTypes 3 {\r\n"
    "    Object: 0\r\n"
    "    Type: 0\r\n"
    "    Object: 1\r\n"
    "    Type: 11\r\n"
    "    Object: 2\r\n"
    "    Type: 11\r\n"
    "  }\r\n"
    "  EditObjectTypes 0 {\r\n"
    "  }\r\n"
    "  InternalObjects 3 {\r\n"
    "    Object: 0\r\n"
    "    Type: 0\r\n"
    "     {\r\n"
    "      Struct {\r\n"
    "      }\r\n"
    "      Struct {\r\n"
    "        gr_strTitle {\r\n"
    "          : \"Patch \\\"A\\\"\\n\r\n"
    "            \"line \xC3\xA9\"\r\n"
    "        }\r\n"
    "        gr_idKind {\r\n"
    "          : 0\r\n"
    "        }\r\n"
    "        gr_eState {\r\n"
    "          EGoldenState: 02 00 00 00 \r\n"
    "        }\r\n"
    "        gr_aslFixed {\r\n"
    "          Array {\r\n"
    "            : 1\r\n"
    "            : -2\r\n"
    "            : 66051\r\n"
    "          }\r\n"
    "        }\r\n"
    "        gr_aubBytes {\r\n"
    "          StaticArray 3 {\r\n"
    "            UBYTE: 0a \r\n"
    "            UBYTE: ff \r\n"
    "            UBYTE: 00 \r\n"
    "          }\r\n"
    "        }\r\n"
    "        gr_astrTags {\r\n"
    "          StaticArray 2 {\r\n"
    "            : \"x\"\r\n"
    "            : \"\"\r\n"
    "          }\r\n"
    "        }\r\n"
    "        gr_cItems {\r\n"
    "          Container 2 {\r\n"
    "            Ptr: 1\r\n"
    "            Ptr: 2\r\n"
    "          }\r\n"
    "        }\r\n"
    "        gr_pgiFirst {\r\n"
    "          Ptr: 1\r\n"
    "        }\r\n"
    "      }\r\n"
    "    }\r\n"
    "    Object: 1\r\n"
    "    Type: 11\r\n"
    "     {\r\n"
    "      Struct {\r\n"
    "      }\r\n"
    "      Struct {\r\n"
    "        gi_strName {\r\n"
    "          : \"A\"\r\n"
    "        }\r\n"
    "        gi_iValue {\r\n"
    "          : 5\r\n"
    "        }\r\n"
    "        gi_uwCode {\r\n"
    "          UWORD: 34 12 \r\n"
    "        }\r\n"
    "        gi_pgiNext {\r\n"
    "          Ptr: 2\r\n"
    "        }\r\n"
    "      }\r\n"
    "    }\r\n"
    "    Object: 2\r\n"
    "    Type: 11\r\n"
    "     {\r\n"
    "      Struct {\r\n"
    "      }\r\n"
    "      Struct {\r\n"
    "        gi_strName {\r\n"
    "          : \"B\"\r\n"
    "        }\r\n"
    "        gi_iValue {\r\n"
    "          : -1\r\n"
    "        }\r\n"
    "        gi_uwCode {\r\n"
    "          UWORD: 00 00 \r\n"
    "        }\r\n"
    "        gi_pgiNext {\r\n"
    "          Ptr: -1\r\n"
    "        }\r\n"
    "      }\r\n"
    "    }\r\n"
    "  }\r\n"
    "  EditObjects 0 {\r\n"
    "  }\r\n"
    "}\r\n";
}  // namespace

// Joins a fixed header, the version text with its length in front, and the fixed body. Only the
// version text depends on the running core, so the expected file stays right when that text
// changes.
std::string GoldenBinaryFile(void) {
  const CString strVersion = mdGetMetaVersionText();
  // Sixteen bytes in four words. The third has the bytes that the format test expects for
  // MD_ENDIAN_MARK, and the fourth is format version 8, low byte first.
  std::string str = GoldenBytes("5a565145 4d455441 cdab3412 08000000");
  const INDEX ct = strVersion.Length();
  // The length goes out as four bytes, lowest first, whatever the byte order of the machine. A
  // length of 300, which is 0x12C, would give 2C 01 00 00.
  str += char(ct & 0xFF);
  str += char((ct >> 8) & 0xFF);
  str += char((ct >> 16) & 0xFF);
  str += char((ct >> 24) & 0xFF);
  str += strVersion.Text();
  return str + GoldenBytes(_strBinaryBody);
}

// Needs no assembling: this form has the format version in its first line, but no version text of
// the core.
std::string GoldenTextFile(void) { return _strText; }
