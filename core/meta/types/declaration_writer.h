#pragma once
// Writes a declaration block (core/meta/types/declarations.h) from what the
// declaration macros of core/meta/types/declare.h say about classes, enumerations,
// aliases, variables and functions. Types are named by their text; the
// anonymous types that a name needs (pointers, references, fixed arrays,
// containers, Ptr) are declared in the block ahead of the entry that uses
// them, with the sizes that the C++ type gives.

#include "core/containers/static_stack_array.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/declarations.h"
#include "core/meta/types/type_text.h"

class CString;

namespace QuorvelEngine {

struct TypeRefWords {
  SLONG trw_slMode = MDR_BYNAME;
  MetaWord trw_wValue = 0;
};

// How each kind of value is written as a word of a block; the writer gives
// Word().
template <class Writer> class CMetaWordEncoding {
public:
  void Int(SLONG sl) { Self().Word(MetaWord(intptr_t(sl))); }
  void Unsigned(ULONG ul) { Self().Word(MetaWord(ul)); }
  // A text that lives as long as the process; null writes the empty text.
  void Text(const char *str) { Self().Word(reinterpret_cast<MetaWord>(str != nullptr ? str : "")); }
  void Address(const void *pv) { Self().Word(reinterpret_cast<MetaWord>(pv)); }
  void Code(MetaCode pf) { Self().Word(reinterpret_cast<MetaWord>(pf)); }
  void TypeRef(const TypeRefWords &trw) {
    Int(trw.trw_slMode);
    Self().Word(trw.trw_wValue);
  }

private:
  Writer &Self(void) { return static_cast<Writer &>(*this); }
};

class CDeclarationWriter : public CMetaWordEncoding<CDeclarationWriter> {
public:
  CStaticStackArray<MetaWord> dw_awWords;
  INDEX dw_ctAnonymous = 0;  // slots of the block's type table used so far
  BOOL dw_bCoreModule;       // classes of the "Core" module are marked as such

  explicit CDeclarationWriter(const char *strModule);

  // A module's blocks run to thousands of words: the storage grows by half.
  void Word(MetaWord w) { dw_awWords.PushGrowing(w); }

  // The reference for a type name, declaring first the anonymous types it
  // needs. An empty name is the empty reference.
  TypeRefWords PrepareType(const char *strType, const MetaSizes &ms);
  // A global: a console variable, service or meta-function.
  void Global(const char *strName, const char *strAlias, const void *pvAddress, const TypeRefWords &trw, ULONG ulFlags);
  // An alias of a type.
  void Alias(const char *strName, SLONG slSize, const TypeRefWords &trwAliased);
  // Ends the block and gives its words.
  const MetaWord *Finish(void);
  // Starts the next block of the same module in the storage of the last one,
  // once that one has been read.
  void Restart(void);

private:
  TypeRefWords PrepareLevel(std::string_view svType, const char *strWhole, const SLONG *aslSizes, INDEX ctSizes,
                            CString &strCanonical);
};

class CEnumDeclaration {
public:
  CEnumDeclaration(CDeclarationWriter &dw, const char *strName, SLONG slSize, ULONG ulFlagSet,
                   CDataType **ppdtVariable);
  // Texts that live as long as the process.
  void Value(SLONG slValue, const char *strName, const char *strDescription);
  void End(void);

private:
  CDeclarationWriter &ed_dw;
  const char *ed_strName;
  SLONG ed_slSize;
  ULONG ed_ulFlagSet;
  CDataType **ed_ppdtVariable;
  CStaticStackArray<MetaWord> ed_awEntries;
  INDEX ed_ctEntries = 0;
};

class CFunctionDeclaration {
public:
  // The owner is the name of the class of a member function, else empty.
  // Signatures of the math and macro meta-functions ("mth...", "mac...") are
  // marked DTF_NATIVEFUNCTION.
  CFunctionDeclaration(CDeclarationWriter &dw, const char *strName, const char *strOwner, const char *strReturn,
                       const MetaSizes &msReturn, CDataType **ppdtVariable);
  const char *GetName(void) const { return fd_strName; }
  // In source order.
  void Argument(const char *strType, const MetaSizes &ms, const char *strName);
  // Writes the signature; returns its slot in the block's type table.
  INDEX End(void);

private:
  struct ArgumentWords {
    TypeRefWords aw_trw;
    const char *aw_strName;
  };
  CDeclarationWriter &fd_dw;
  const char *fd_strName;
  const char *fd_strOwner;
  TypeRefWords fd_trwReturn;
  CDataType **fd_ppdtVariable;
  CStaticStackArray<ArgumentWords> fd_aawArguments;
};

class CClassDeclaration {
public:
  // The base is the name of the base class, or empty. The operations are the
  // class's made ones; further ones are added with Operation.
  CClassDeclaration(CDeclarationWriter &dw, const char *strName, const char *strBase, SLONG slVersion, SLONG slSize,
                    ULONG ulFlags, CDataType **ppdtVariable, const MetaFunctionEntry *amfe, INDEX ctOperations);
  const char *GetName(void) const { return cd_strName; }
  void Member(const char *strType, const MetaSizes &ms, const char *strName, const char *strID, SLONG slOffset,
              ULONG ulFlags, const char *strCaption);
  void Caption(const char *strCaption) { cd_strCaption = strCaption; }
  void FormerName(const char *strFormerName) { cd_strFormerName = strFormerName; }
  void Flags(ULONG ulFlags) { cd_ulFlags |= ulFlags; }
  void Hint(const char *strKey, const char *strValue);
  // A further operation; one given again for the same flag replaces it.
  void Operation(const MetaFunctionEntry &mfe);
  // A member function: a signature declared with this class as owner.
  void MemberFunction(INDEX iSignature) { cd_aiFunctions.Push(iSignature); }
  void End(void);

private:
  CDeclarationWriter &cd_dw;
  const char *cd_strName;
  const char *cd_strBase;
  SLONG cd_slVersion;
  SLONG cd_slSize;
  ULONG cd_ulFlags;
  CDataType **cd_ppdtVariable;
  const char *cd_strCaption = "";
  const char *cd_strFormerName = "";
  CStaticStackArray<MetaWord> cd_awMembers;
  INDEX cd_ctMembers = 0;
  CStaticStackArray<INDEX> cd_aiFunctions;
  CStaticStackArray<const char *> cd_astrHints;  // key, value, key, value ...
  CStaticStackArray<MetaFunctionEntry> cd_amfeOperations;
};

}  // namespace QuorvelEngine
