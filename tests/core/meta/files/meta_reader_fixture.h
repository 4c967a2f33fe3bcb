#pragma once
// Metadata files for the reader's tests, built item by item in either form,
// and the small classes they describe.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/containers/dynamic_container.h"
#include "core/containers/static_array.h"
#include "core/errors/exception.h"
#include "core/files/memory_stream.h"
#include "core/files/stream.h"
#include "core/meta/types/builtin_records.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declarations.h"
#include "core/meta/types/trans_string.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/type_variable.h"
#include "core/ident/ident.h"
#include "core/objects/object.h"
#include "tests/core/files/files_test_util.h"

// ---- the classes

enum ERdShape {
  RSH_ROUND = 1,
  RSH_SQUARE = 2,
};

class CRdItem : public CObject {
public:
  MD_DECLARE_TYPE()
  CString ri_strName;
  INDEX ri_iCount = 7;
  FLOAT ri_afWeights[3] = {0.5f, 0.5f, 0.5f};
  CRdItem *ri_priNext = nullptr;
};

class CRdBag : public CObject {
public:
  MD_DECLARE_TYPE()
  CDynamicContainer<CRdItem> rb_criItems;
  CStaticArray<SLONG> rb_aslValues;
  IDENT rb_idTag;
  CTransString rb_tsTitle;
  ERdShape rb_eShape = RSH_ROUND;
  BOOL rb_bFlag = FALSE;
  CRdItem *rb_priOwned = nullptr;
  INDEX rb_iScratch = 99;  // not saved
  // Starts with an owned item of its own, which reading replaces.
  CRdBag(void);
  ~CRdBag() override;
};

class CRdPath : public CObject {
public:
  MD_DECLARE_TYPE()
  CStaticArray<ZVPoint> rp_aptPoints;
};

// Registers and links the classes (once per process).
void RdRegisterTypes(void);

// ---- items

class CItemWriter {
public:
  BOOL iw_bText;
  std::string iw_strBytes;
  INDEX iw_ctDepth = 0;

  explicit CItemWriter(BOOL bText) : iw_bText(bText) {}

  void Header(SLONG slVersion) {
    if (iw_bText) {
      Line("QuorvelEngine2 MetaData Version " + std::to_string(slVersion) + " {");
      iw_ctDepth++;
      return;
    }
    Bytes("ZVQEMETA");
    Int32(0x1234ABCD);
    Int32(slVersion);
    if (slVersion >= 2) {
      Int32(9);
      Bytes("$Test 1$");
      Bytes("x");
    }
  }
  void Finish(SLONG slVersion) {
    if (iw_bText) {
      iw_ctDepth--;
      Line("}");
    } else if (slVersion >= 3) {
      Bytes("METAEND ");
    }
  }
  void Int(const char *strLabel, SLONG sl) {
    if (iw_bText) return Line(std::string(strLabel) + ": " + std::to_string(sl));
    Int32(sl);
  }
  void Kind(const char *strLabel, SLONG slKind) {
    static const char *const astr[] = {"Simple",
                                       "ValueField",
                                       "Pointer",
                                       "Reference",
                                       "Array",
                                       "Struct",
                                       "CStaticArray",
                                       "CStaticStackArray",
                                       "CDynamicContainer",
                                       "Function",
                                       "Void",
                                       "SmartPointer",
                                       "Handle",
                                       "Typedef"};
    if (iw_bText) return Line(std::string(strLabel) + ": " + (slKind >= 0 && slKind <= 13 ? astr[slKind] : "Invalid"));
    Int32(slKind);
  }
  void String(const char *strLabel, const std::string &str) {
    if (!iw_bText) {
      Int32(SLONG(str.size()));
      iw_strBytes += str;
      return;
    }
    std::string strLine = std::string(strLabel) + ": \"";
    for (char ch : str) {
      if (ch == '\\')
        strLine += "\\\\";
      else if (ch == '"')
        strLine += "\\\"";
      else if (ch == '\r')
        strLine += "\\r";
      else if (ch == '\n') {
        strLine += "\\n";
        Line(strLine);
        strLine = "\"";
      } else
        strLine += ch;
    }
    Line(strLine + "\"");
  }
  void Raw(const char *strLabel, const void *pv, SLONG ct) {
    const UBYTE *pub = static_cast<const UBYTE *>(pv);
    if (!iw_bText) return iw_strBytes.append(reinterpret_cast<const char *>(pub), size_t(ct)), void();
    std::string strLine = std::string(strLabel) + ": ";
    static const char achHex[] = "0123456789abcdef";
    for (SLONG i = 0; i < ct; i++) {
      strLine += achHex[pub[i] >> 4];
      strLine += achHex[pub[i] & 15];
      strLine += ' ';
    }
    Line(strLine);
  }
  void BeginBlock(const char *strLabel, const char *strTag) {
    if (iw_bText) {
      Line(std::string(strLabel) + " {");
      iw_ctDepth++;
    } else if (strTag[0] != 0) {
      Bytes(strTag);
    }
  }
  void EndBlock(void) {
    if (!iw_bText) return;
    iw_ctDepth--;
    Line("}");
  }
  void BeginList(const char *strLabel, const char *strTag, SLONG ct) {
    if (iw_bText) {
      Line(std::string(strLabel) + " " + std::to_string(ct) + " {");
      iw_ctDepth++;
      return;
    }
    if (strTag[0] != 0) Bytes(strTag);
    Int32(ct);
  }
  void EndList(void) { EndBlock(); }

  void Int32(SLONG sl) {
    const ULONG ul = ULONG(sl);
    const char ach[4] = {char(ul), char(ul >> 8), char(ul >> 16), char(ul >> 24)};
    iw_strBytes.append(ach, 4);
  }
  void Bytes(const char *str) { iw_strBytes += str; }
  void Line(const std::string &str) {
    const INDEX ct = iw_ctDepth * 2 < 40 ? iw_ctDepth * 2 : 40;
    iw_strBytes += std::string(size_t(ct), ' ') + str + "\n";
  }
};

// ---- the bag file

// Type indices of the bag file that tests name.
constexpr SLONG RD_TYPE_BAG = 8;
constexpr SLONG RD_TYPE_ITEM = 1;
constexpr SLONG RD_TYPE_SMARTOBJECT = 15;  // external: no values of it are stored

// What a test changes in the file of the bag.
struct RdBagFile {
  BOOL bf_bText = FALSE;
  SLONG bf_slVersion = 8;
  SLONG bf_slItemFormat = 2;                // the format written for CRdItem
  BOOL bf_bItemOldMember = FALSE;           // CRdItem stored with a member "9" the class no longer has
  BOOL bf_bItemNoWeights = FALSE;           // CRdItem stored without its weights
  SLONG bf_ctWeights = 3;                   // the stored dimension of the weights
  SLONG bf_slLastNext = -1;                 // what the second item's next pointer names
  SLONG bf_ctUnusedItems = 0;               // items after the others that nothing refers to
  SLONG bf_slUnusedNext = -1;               // what those items' next pointers name
  SLONG bf_ctEditItems = 0;                 // edit objects after those
  BOOL bf_bMemberNames = FALSE;             // members stored under their names, not identifiers
  std::vector<SLONG> bf_aslItems = {1, 2};  // the bag's container entries
  SLONG bf_slOwned = -1;                    // what the bag's owned pointer names
  // Resource-file entries: name, flags; and the external objects
  // {object, file, ID, type} (objects from 3 on).
  std::vector<std::pair<std::string, SLONG>> bf_afiles;
  std::vector<std::vector<SLONG>> bf_aaslExternal;
  SLONG bf_ctInfoFiles = -1;         // the Info's file count, -1: the real one
  SLONG bf_slFirstFileIndex = 0;     // the index written for the first file
  SLONG bf_ctObjects = -1;           // the Info's object count, -1: the real one
  SLONG bf_slRootTypeInValues = -1;  // the type index written with the root's value, -1: the right one
  // Called after the regular internal objects' values, before the list ends;
  // may add values or bend the file.
  std::function<void(CItemWriter &)> bf_pfExtra;
};

// Builds the bag file: a bag (object 0) holding two items (1, 2) in its
// owned container, item 1 pointing at item 2.
std::string RdWriteBagFile(const RdBagFile &bf);

// The stream holds exactly these bytes, at position 0.
inline void RdFillStream(CStream &strm, const std::string &strBytes) { FillMemory(strm, strBytes); }
// The message of the engine exception the call throws; empty when none.
inline std::string RdThrown(const std::function<void()> &fn) { return ThrownMessage(fn); }
