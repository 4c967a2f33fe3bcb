/*
 * Registers the metadata of CPropertyTestRecord and its byte-sized flags, which lets data paths
 * find the members by code name and lets the meta tree label their rows with the quoted editor
 * names.
 */
#include "tests/gui/controls/meta/property_test_types.h"

#include "core/meta/types/declare.h"

// clang-format off
MD_DECLARATIONS(GuiAugmentsTest) {
  MD_ENUM(PropertyTestByteFlags, 1)
    MD_VALUE(PTBF_FIRST, "First")
    MD_VALUE(PTBF_SECOND, "Second")
  MD_END_ENUM()
  MD_CLASS(CPropertyTestRecord, CObject, 1)
    MD_MEMBER(Quaternion4f, ptr_qRotation, 1, 0, "Rotation")
    MD_MEMBER(Vector3f, ptr_vOffset, 2, 0, "Offset")
    MD_MEMBER(ButtonControlFlags, ptr_bcfFlags, 3, 0, "Flags")
    MD_MEMBER(PropertyTestByteFlags, ptr_ptbfSmall, 4, 0, "Small flags")
    MD_MEMBER(CString, ptr_strName, 5, 0, "Name")
    MD_MEMBER(COLOR, ptr_colTint, 6, 0, "Tint")
  MD_END_CLASS()
}
