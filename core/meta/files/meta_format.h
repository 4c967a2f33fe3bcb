#pragma once
// The layout of metadata files: a graph of objects stored together with the
// description of their types, in a binary and a text encoding of one
// sequence of primitive items. The writers and readers of both encodings
// share the constants, tags, labels and kind names here; writers work
// through the abstract interface CMetaWriter.
//
// Binary form: every integer 32-bit little-endian, nothing padded. Header:
//   offset 0  "ZVQE"
//   offset 4  "META"
//   offset 8  byte-order mark 0x1234ABCD (bytes CD AB 34 12)
//   offset 12 format version (8 in every file written)
//   offset 16 version text length L (format version 2 or more)
//   offset 20 L bytes of version text (informative only)
// then the sections INFO, RFIL, IDNT, EXTY, INTY, EXOB, OBTY, EDTY, OBJS,
// EDOB in that order and the end marker "META" "END ".
//
// Text form: "QuorvelEngine2 MetaData Version 8 {" and, one level deeper,
// one item per line; lines end in CR LF; two spaces of indentation per open
// group, at most 40.

#include "core/strings/string.h"
#include "core/types.h"

// ---- header and versions

inline constexpr CHAR MD_MAGIC_ENGINE[] = "ZVQE";
inline constexpr CHAR MD_MAGIC_META[] = "META";
inline constexpr CHAR MD_END_MARKER[] = "END ";
constexpr ULONG MD_ENDIAN_MARK = 0x1234ABCDUL;
// The mark as a file of the other byte order shows it.
constexpr ULONG MD_ENDIAN_MARK_SWAPPED = 0xCDAB3412UL;
constexpr SLONG MD_FORMAT_VERSION = 8;

// Byte offsets of the binary header's fields.
enum : SLONG {
  MDH_MAGIC_ENGINE = 0,
  MDH_MAGIC_META = 4,
  MDH_ENDIAN_MARK = 8,
  MDH_FORMAT_VERSION = 12,
  MDH_VERSION_TEXT_LENGTH = 16,
  MDH_VERSION_TEXT = 20,
};

// The first format version that has each feature; files older than that
// lack it (the member ID is the other way round: present up to its version).
enum : SLONG {
  MDV_VERSION_TEXT = 2,         // version text in the binary header
  MDV_END_MARKER = 3,           // "META" "END " after the sections
  MDV_EDIT_OBJECTS = 4,         // sections EDTY and EDOB
  MDV_LAST_MEMBER_IDS = 4,      // up to here struct members carry Int "ID"
  MDV_ARRAY_BLOCKS = 6,         // fixed arrays as a Block instead of a List "ARRY"
  MDV_RESOURCE_FILE_FLAGS = 7,  // Flags in resource-file entries
  MDV_EDIT_DATA_STRIPPED = 8,   // EditDataStripped in the Info block
};

// The text form's header label is formatted from these ("%1 Version %2").
inline constexpr CHAR MD_TEXT_HEADER_NAME[] = "QuorvelEngine2 MetaData";
inline constexpr CHAR MD_TEXT_HEADER_FORMAT[] = "%1 Version %2";
// A stream holds the text form when it begins with this many characters of
// the header name, compared exactly.
constexpr INDEX MD_TEXT_RECOGNISE_LENGTH = 10;
// What the metadata file type checks: the first eight bytes.
inline constexpr CHAR MD_FILE_SIGNATURE_BINARY[] = "ZVQEMETA";
inline constexpr CHAR MD_FILE_SIGNATURE_TEXT[] = "QuorvelE";
constexpr INDEX MD_FILE_SIGNATURE_LENGTH = 8;

// Text-form indentation: two spaces per level, never more than this.
constexpr INDEX MD_TEXT_INDENT_STEP = 2;
constexpr INDEX MD_TEXT_INDENT_MAX = 40;

// ---- limits and flags

// A type record lists at most this many saved members.
constexpr INDEX MD_MAX_STRUCT_MEMBERS = 64000;

// Resource-file entry flags: bound through resource proxies instead of being
// loaded with the file; reached only through members asking for that.
enum : ULONG {
  MDRF_PROXY_BOUND = 0x20000,
  MDRF_WEAK_DEPENDENCY = 0x40000,
  MDRF_ALL = MDRF_PROXY_BOUND | MDRF_WEAK_DEPENDENCY,
};

// ---- tags (binary form)

inline constexpr CHAR MDT_INFO[] = "INFO";
inline constexpr CHAR MDT_RESOURCE_FILES[] = "RFIL";
inline constexpr CHAR MDT_IDENTS[] = "IDNT";
inline constexpr CHAR MDT_EXTERNAL_TYPES[] = "EXTY";
inline constexpr CHAR MDT_INTERNAL_TYPES[] = "INTY";
inline constexpr CHAR MDT_EXTERNAL_OBJECTS[] = "EXOB";
inline constexpr CHAR MDT_INTERNAL_OBJECT_TYPES[] = "OBTY";
inline constexpr CHAR MDT_EDIT_OBJECT_TYPES[] = "EDTY";
inline constexpr CHAR MDT_INTERNAL_OBJECTS[] = "OBJS";
inline constexpr CHAR MDT_EDIT_OBJECTS[] = "EDOB";
inline constexpr CHAR MDT_DATA_TYPE[] = "DTTY";
inline constexpr CHAR MDT_DIMENSIONS[] = "ADIM";
inline constexpr CHAR MDT_STRUCT_MEMBERS[] = "STMB";
inline constexpr CHAR MDT_OLD_ARRAY[] = "ARRY";
inline constexpr CHAR MDT_STATIC_ARRAY[] = "STAR";
inline constexpr CHAR MDT_STATIC_STACK_ARRAY[] = "SSAR";
inline constexpr CHAR MDT_CONTAINER[] = "DCON";
inline constexpr CHAR MDT_TRANS_STRING[] = "DTRS";

// ---- labels (text form)

inline constexpr CHAR MDL_INFO[] = "Info";
inline constexpr CHAR MDL_EDIT_DATA_STRIPPED[] = "EditDataStripped";
inline constexpr CHAR MDL_RESOURCE_FILES[] = "ResourceFiles";
inline constexpr CHAR MDL_IDENTS[] = "Idents";
inline constexpr CHAR MDL_TYPES[] = "Types";
inline constexpr CHAR MDL_OBJECTS[] = "Objects";
inline constexpr CHAR MDL_FILE[] = "File";
inline constexpr CHAR MDL_FLAGS[] = "Flags";
inline constexpr CHAR MDL_FILE_NAME[] = "FileName";
inline constexpr CHAR MDL_IDENT[] = "Ident";
inline constexpr CHAR MDL_NAME[] = "Name";
inline constexpr CHAR MDL_EXTERNAL_TYPES[] = "ExternalTypes";
inline constexpr CHAR MDL_TYPE[] = "Type";
inline constexpr CHAR MDL_INTERNAL_TYPES[] = "InternalTypes";
inline constexpr CHAR MDL_DATA_TYPE[] = "DataType";
inline constexpr CHAR MDL_FORMAT[] = "Format";
inline constexpr CHAR MDL_BYTES[] = "Bytes";
inline constexpr CHAR MDL_LBE[] = "LBE";
inline constexpr CHAR MDL_TO[] = "To";
inline constexpr CHAR MDL_OF[] = "Of";
inline constexpr CHAR MDL_DIMENSIONS[] = "Dimensions";
inline constexpr CHAR MDL_BASE[] = "Base";
inline constexpr CHAR MDL_STRUCT_MEMBERS[] = "StructMembers";
inline constexpr CHAR MDL_MEMBER[] = "Member";
inline constexpr CHAR MDL_ID[] = "ID";
inline constexpr CHAR MDL_FOR[] = "For";
inline constexpr CHAR MDL_EXTERNAL_OBJECTS[] = "ExternalObjects";
inline constexpr CHAR MDL_OBJECT[] = "Object";
inline constexpr CHAR MDL_RES_ID[] = "ResID";
inline constexpr CHAR MDL_INTERNAL_OBJECT_TYPES[] = "InternalObjectTypes";
inline constexpr CHAR MDL_EDIT_OBJECT_TYPES[] = "EditObjectTypes";
inline constexpr CHAR MDL_INTERNAL_OBJECTS[] = "InternalObjects";
inline constexpr CHAR MDL_EDIT_OBJECTS[] = "EditObjects";
inline constexpr CHAR MDL_ARRAY[] = "Array";
inline constexpr CHAR MDL_STRUCT[] = "Struct";
inline constexpr CHAR MDL_STATIC_ARRAY[] = "StaticArray";
inline constexpr CHAR MDL_STATIC_STACK_ARRAY[] = "StaticStackArray";
inline constexpr CHAR MDL_CONTAINER[] = "Container";
inline constexpr CHAR MDL_PTR[] = "Ptr";
inline constexpr CHAR MDL_SMART_PTR[] = "SmartPtr";

// ---- kinds

// The text form's name of a data-type kind 0 to 13; "Invalid" otherwise.
const CHAR *mdGetMetaKindName(SLONG slKind);
// The kind of one of the fourteen names, ASCII case ignored; -1 for any
// other text.
SLONG mdFindMetaKindByName(const CHAR *strName);

// ---- little-endian words of the binary form

inline void mdPutLE32(UBYTE *pub, ULONG ul) {
  pub[0] = UBYTE(ul);
  pub[1] = UBYTE(ul >> 8);
  pub[2] = UBYTE(ul >> 16);
  pub[3] = UBYTE(ul >> 24);
}
inline ULONG mdGetLE32(const UBYTE *pub) {
  return ULONG(pub[0]) | ULONG(pub[1]) << 8 | ULONG(pub[2]) << 16 | ULONG(pub[3]) << 24;
}

// ---- the writer's interface (the reader's is in core/meta/files/meta_reader.h)

// Emits the items of a metadata file in one encoding. A tag is four
// characters or empty; the binary form ignores labels, the text form tags.
class CMetaWriter {
public:
  virtual ~CMetaWriter(void) = default;
  // The form's header; the text form opens a group that Finish closes.
  virtual void WriteHeader(void) = 0;
  virtual void Finish(void) = 0;
  virtual void WriteInt(const CHAR *strLabel, SLONG slValue) = 0;
  virtual void WriteRaw(const CHAR *strLabel, const void *pvBytes, SLONG ctBytes) = 0;
  virtual void WriteKind(const CHAR *strLabel, SLONG slKind) = 0;
  virtual void WriteString(const CHAR *strLabel, const CString &strText) = 0;
  virtual void BeginBlock(const CHAR *strLabel, const CHAR *strTag) = 0;
  virtual void EndBlock(void) = 0;
  virtual void BeginList(const CHAR *strLabel, const CHAR *strTag, SLONG ctCount) = 0;
  virtual void EndList(void) = 0;
  // Hands what the writer holds back to its stream.
  virtual void Flush(void) {}
};
