/*
 * Describes the input binding classes to the metadata system and frees the data that a bindings
 * object owns. The data holds an array of commands, and each command holds an array of the
 * controls bound to it. Run-time fields such as bct_aulResolved and bcm_aulState are not declared
 * as members.
 */
#include "platform/input/input_bindings.h"

#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"

CControlBlockTable *inp_pcbtControlBlocks = nullptr;

CInputBindings::~CInputBindings(void) {
  // The pointer starts null, and an object without data deletes nothing. The class forbids
  // copying, so two objects cannot end up owning the same data through a copy.
  if (ib_pibdData != nullptr) mdDeleteObject(mdGetType<CInputBindingsData>(), ib_pibdData);
  ib_pibdData = nullptr;
}

MD_DECLARATIONS(Engine) {
  MD_ENUM(InputCommandFlags, 1)
    MD_VALUE(ICF_NONE, "None")
    MD_VALUE(ICF_READONLY_PC, "Read-only on PC")
    MD_VALUE(ICF_READONLY_XBOX, "Read-only on Xbox")
    MD_VALUE(ICF_READONLY_UNIX, "Read-only on Unix")
    MD_VALUE(ICF_HIDDEN, "Hidden")
  MD_END_ENUM()

  MD_STRUCT(CBoundControl, 2)
    MD_MEMBER(CString, bct_strDevice, 1, 0)
    MD_MEMBER(CString, bct_strControl, 2, 0)
    MD_MEMBER(CString, bct_strModDevice, 3, 0)
    MD_MEMBER(CString, bct_strModControl, 4, 0)
  MD_END_CLASS()

  MD_STRUCT(CBoundCommand, 3)
    MD_MEMBER(IDENT, bcm_idCommand, 1, 0)
    MD_MEMBER(CStaticStackArray<CBoundControl>, bcm_abctControls, 2, 0)
    MD_MEMBER(CString, bcm_strCommandHRF, 3, 0)
    MD_MEMBER(ULONG, bcm_ulFlags, 4, 0)
    MD_MEMBER(SLONG, bcm_slSortOrder, 5, 0)
  MD_END_CLASS()

  MD_STRUCT(CInputBindingsData, 1)
    MD_MEMBER(CStaticStackArray<CBoundCommand>, ibd_abcmCommands, 1, 0)
  MD_END_CLASS()

  MD_STRUCT(CInputBindings, 1)
    MD_MEMBER(CInputBindingsData *, ib_pibdData, 1, SMF_OWNED)
  MD_END_CLASS()

  MD_STRUCT(CControlBlockTable, 1)
  MD_END_CLASS()
}
