/*
 * Pairs the types a file stored with the program's current ones, so that values can later be read
 * member by member or, where the layouts agree, as plain bytes. The walk over the loader's table
 * hands each stored type to the matcher, which recurses through bases, members, array elements and
 * typedef targets. For structures, a compatibility test picks the current member for each stored
 * one, and the pair is recorded as a link. Results live in flags on the stored types: DTF_LINKED
 * marks a type as visited, DTF_PLAIN survives only while nothing differs.
 */
#include "core/meta/files/type_matching.h"

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/files/meta_loader.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/files/meta_reader.h"
#include "core/meta/files/stored_type.h"
#include "core/meta/types/trans_string.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/type_registry.h"

#include <vector>

// Must hold its value before matching starts: it changes both the expected member count and the
// handling of edit members, and DTF_LINKED keeps a type from being matched again.
BOOL md_bMatchingStrippedFile = FALSE;

namespace {
BOOL IsPointerKind(SLONG slKind) { return slKind == DTT_POINTER || slKind == DTT_SMARTPOINTER || slKind == DTT_HANDLE; }

BOOL IsContainerKind(SLONG slKind) {
  return slKind == DTT_DYNAMICCONTAINER || slKind == DTT_ARRAY || slKind == DTT_STATICARRAY ||
         slKind == DTT_STATICSTACKARRAY;
}

BOOL IsPlain(const CDataType *pdt) { return pdt != nullptr && (pdt->dt_ulFlags & DTF_PLAIN) != 0; }

// Whether a file with the stripping flag holds values of a member.
BOOL IsMemberInFile(const CDataType_StructMember &sm) {
  if (sm.sm_ulFlags & (SMF_DONTSAVE | SMF_TEMPORARY)) return FALSE;
  if ((sm.sm_ulFlags & SMF_EDIT) && md_bMatchingStrippedFile) return FALSE;
  return TRUE;
}

// Stored format 8 against current 7 gives the "newer version" message; 7 against 7 gives the
// numbering message, as the type changed while its number did not.
[[noreturn]] void ThrowFormatDifference(CDataType *pdtStored, CDataType *pdtCurrent) {
  const CString strFile = mdGetCurrentReadStreamDescription();
  if (pdtStored->dt_slVersion > pdtCurrent->dt_slVersion) {
    excThrowF(strTranslate("ZODUMetaRead.FileFormatError=File '%1', type '%2', format %3:\n"
                           "Current format is %4, the file was saved by a newer version of the application."),
              strFile, pdtStored->dt_idName.GetText(), pdtStored->dt_slVersion, pdtCurrent->dt_slVersion);
  }
  excThrowF(strTranslate("ZODUMetaRead.FormatNumberingError=File '%1', type '%2', format %3:\n"
                         "Format numbering inconsistency, format must be incremented for changed types."),
            strFile, pdtStored->dt_idName.GetText(), pdtStored->dt_slVersion);
}

// A difference between the stored and the current structure: accepted only
// for files of an older format.
void CheckFormatDifference(CDataType *pdtStored, CDataType *pdtCurrent) {
  // Cleared before the check because an accepted difference still rules out a bytewise read.
  // Stored format 4 against current 5 returns and matching goes on; 5 against 5 throws.
  pdtStored->dt_ulFlags &= ~DTF_PLAIN;
  if (pdtStored->dt_slVersion >= pdtCurrent->dt_slVersion) ThrowFormatDifference(pdtStored, pdtCurrent);
}

void MatchStructure(CDataType_Struct *pdts) {
  // A type that is its own twin has no separate current structure to differ from.
  if (pdts->dt_pdtTwin == pdts) return;
  CDataType_Struct *pdtsCurrent = static_cast<CDataType_Struct *>(pdts->dt_pdtTwin);

  INDEX ctCurrentInFile = 0;
  for (INDEX i = 0; i < pdtsCurrent->dts_asmMembers.Count(); i++) {
    if (IsMemberInFile(pdtsCurrent->dts_asmMembers[i])) ctCurrentInFile++;
  }
  // With equal formats the member counts must agree. Of five current members, one SMF_DONTSAVE and
  // one SMF_EDIT, four are expected in an ordinary file and three in a stripped one.
  if (ctCurrentInFile != pdts->dts_asmMembers.Count() && pdts->dt_slVersion == pdtsCurrent->dt_slVersion) {
    ThrowFormatDifference(pdts, pdtsCurrent);
  }

  CDataType *pdtBase = pdts->dts_dtrBase.dtr_pdtType;
  if (pdtBase != nullptr) {
    mdMatchStoredType(pdtBase);
    if (!IsPlain(pdtBase)) pdts->dt_ulFlags &= ~DTF_PLAIN;
  }

  const BOOL bSkipEdit = !md_bKeepEditData || md_bMatchingStrippedFile;
  // The stored bytes stand for the object's own only when each stored member
  // lands on the next member that the current type saves.
  INDEX iNextInFile = 0;
  // A member read twice would replace, and free, what the first read gave it
  // while the file still counts on it: only a damaged file stores one twice.
  std::vector<bool> abLinked(size_t(pdtsCurrent->dts_asmMembers.Count()), false);
  for (INDEX iStored = 0; iStored < pdts->dts_asmMembers.Count(); iStored++) {
    CDataType_StructMember &smStored = pdts->dts_asmMembers[iStored];
    // The search runs on after a hit, so the last compatible member wins; -1 means none was found.
    INDEX iCandidate = -1;
    BOOL bFirst = TRUE;
    BOOL bEditSkipped = FALSE;
    for (INDEX iCurrent = 0; iCurrent < pdtsCurrent->dts_asmMembers.Count(); iCurrent++) {
      const CDataType_StructMember &sm = pdtsCurrent->dts_asmMembers[iCurrent];
      // The stored name may equal either the current member's name or its ID.
      if (sm.sm_idName != smStored.sm_idName && sm.sm_idID != smStored.sm_idName) continue;
      // Only the first current member that answers to the name decides whether the stored one is
      // dropped as edit data.
      if (bFirst && (sm.sm_ulFlags & SMF_EDIT) && bSkipEdit) {
        bEditSkipped = TRUE;
        break;
      }
      bFirst = FALSE;
      if (sm.sm_ulFlags & (SMF_DONTSAVE | SMF_TEMPORARY)) continue;
      if (mdAreTypesCompatible(smStored.sm_dtrType.dtr_pdtType, sm.sm_dtrType.Resolve())) iCandidate = iCurrent;
    }
    // A dropped edit member stays unlinked and passes without a format check, even at equal
    // formats.
    if (bEditSkipped) continue;
    if (iCandidate >= 0) {
      if (abLinked[size_t(iCandidate)]) {
        excThrowF(strTranslate("ZODUMetaRead.MemberStoredTwice=File '%1', type '%2': member '%3' is stored twice."),
                  mdGetCurrentReadStreamDescription(), pdts->dt_idName.GetText(),
                  pdtsCurrent->dts_asmMembers[iCandidate].GetName());
      }
      abLinked[size_t(iCandidate)] = true;
      while (iNextInFile < pdtsCurrent->dts_asmMembers.Count() &&
             !IsMemberInFile(pdtsCurrent->dts_asmMembers[iNextInFile])) {
        iNextInFile++;
      }
      // With current members A, B (SMF_DONTSAVE) and C, stored A, C keeps the flag: A lands on 0,
      // then B is stepped over and C lands on 2. Stored C, A loses it at once, since C is 2 where
      // 0 was due.
      if (iCandidate != iNextInFile++) pdts->dt_ulFlags &= ~DTF_PLAIN;
      mdSetLinkedMember(pdts, iStored, iCandidate);
      CDataType *pdtMember = smStored.sm_dtrType.dtr_pdtType;
      mdMatchStoredType(pdtMember);
      if (!IsPlain(pdtMember)) pdts->dt_ulFlags &= ~DTF_PLAIN;
    } else {
      CheckFormatDifference(pdts, pdtsCurrent);
    }
  }
}
}  // namespace

void mdMatchStoredType(CDataType *pdt) {
  // Current types (the external entries and pointer targets) need nothing.
  if (pdt == nullptr || !(pdt->dt_ulFlags & DTF_STORED)) return;
  if (pdt->dt_ulFlags & DTF_LINKED) return;
  // Set before the recursion, so that a type which reaches itself through its members or elements
  // ends there instead of recursing forever.
  pdt->dt_ulFlags |= DTF_LINKED;
  switch (pdt->dt_slKind) {
    case DTT_STRUCT: MatchStructure(static_cast<CDataType_Struct *>(pdt)); break;
    case DTT_ARRAY: {
      CDataType *pdtElement = mdGetElementType(pdt);
      mdMatchStoredType(pdtElement);
      // An array's flag is decided here from its element, whatever it was before; reader versions
      // up to 5 never get a plain array.
      if (IsPlain(pdtElement) && mdGetCurrentMetaReader().GetVersion() > 5) {
        pdt->dt_ulFlags |= DTF_PLAIN;
      } else {
        pdt->dt_ulFlags &= ~DTF_PLAIN;
      }
      break;
    }
    case DTT_TYPEDEF: {
      CDataType *pdtAliased = mdGetElementType(pdt);
      mdMatchStoredType(pdtAliased);
      // Both the stored target and the current twin must be plain; a missing twin counts as not
      // plain.
      if (IsPlain(pdtAliased) && IsPlain(pdt->dt_pdtTwin)) {
        pdt->dt_ulFlags |= DTF_PLAIN;
      } else {
        pdt->dt_ulFlags &= ~DTF_PLAIN;
      }
      break;
    }
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_VALUEFIELD:
    case DTT_POINTER:
    case DTT_REFERENCE:
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
    case DTT_DYNAMICCONTAINER:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_SMARTPOINTER:
    case DTT_HANDLE:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: break;
  }
}

void mdMatchStoredTypes(void) {
  const INDEX ct = mdGetLoaderTypeCount();
  for (INDEX i = 0; i < ct; i++) {
    // A type already reached through another one returns at once on DTF_LINKED, so table order
    // does not matter for repeats.
    if (!mdIsCurrentLoaderType(i)) mdMatchStoredType(mdGetLoaderType(i));
  }
}

// Peels both types in step until they meet as twins or as one of the accepted conversions, or
// until no rule applies.
BOOL mdAreTypesCompatible(CDataType *pdtStored, CDataType *pdtCurrent) {
  CDataType *pdtBool = md_lktKnownTypes.lkt_pdtBool;
  CDataType *pdtString = mdGetType<CString>();
  CDataType *pdtTransString = mdGetType<CTransString>();
  // Stored types may alias or point at each other in rings; the current side
  // cannot, so a walk longer than this has met a damaged file.
  for (INDEX iStep = 0; iStep < 256; iStep++) {
    // A stored type that the program does not know (an external type by a
    // name no longer registered) matches nothing.
    if (pdtStored == nullptr) return FALSE;
    if (CODEGUARD_FAILS(pdtCurrent != nullptr)) return FALSE;
    if (pdtStored == pdtCurrent || pdtStored->dt_pdtTwin == pdtCurrent) return TRUE;
    const SLONG slStored = pdtStored->dt_slKind;
    const SLONG slCurrent = pdtCurrent->dt_slKind;
    // Two value fields match whatever their sizes or twins.
    if (slStored == DTT_VALUEFIELD && slCurrent == DTT_VALUEFIELD) return TRUE;
    // A stored boolean may go into a current value field, but only one of the boolean's own size.
    if (pdtBool != nullptr && (pdtStored == pdtBool || pdtStored->dt_pdtTwin == pdtBool) &&
        slCurrent == DTT_VALUEFIELD && pdtCurrent->dt_slSize == pdtBool->dt_slSize) {
      return TRUE;
    }
    // Pointer kinds are interchangeable, so a stored pointer to X fits a current handle to X after
    // one step. Containers must be of the same kind: a stored DTT_ARRAY does not fit a
    // DTT_DYNAMICCONTAINER.
    if ((IsPointerKind(slStored) && IsPointerKind(slCurrent)) || (IsContainerKind(slStored) && slStored == slCurrent)) {
      pdtStored = mdGetElementType(pdtStored);
      pdtCurrent = mdGetElementType(pdtCurrent);
      continue;
    }
    // Only one side is unwrapped per pass, so the twin test above sees each level of aliasing.
    if (slStored == DTT_TYPEDEF) {
      pdtStored = mdGetElementType(pdtStored);
      continue;
    }
    if (slCurrent == DTT_TYPEDEF) {
      pdtCurrent = mdGetElementType(pdtCurrent);
      continue;
    }
    // A stored CString may be read into a CTransString member; the reverse is not accepted here.
    return pdtCurrent == pdtTransString && pdtStored->dt_pdtTwin == pdtString;
  }
  // Running out of steps counts as incompatible, so the member searched for is not linked to this
  // candidate.
  return FALSE;
}
