#pragma once
// The cells of resource lists: sub-items of the list control that show a
// resource's texts, numbers, dates, icons and previews.

#include "core/strings/string.h"
#include "gui/controls/list_control.h"

// A text cell in "Font.Default_Normal". Its text follows the base fields
// directly: the list's incremental search reads it there.
class CStringSubItem : public CListControlSubItem {
public:
  MD_DECLARE_TYPE()
  CString ssi_strText;
  INDEX ssi_iAlignment = 0;  // 0 left, 1 centred, 2 right (details view only)

  PIX GetHeight(void) override;
  PIX GetWidth(void) override;
  BOOL Paint(CDrawPort *pdp) override;
  // Texts compare ignoring ASCII case; cells of another type by type name.
  INDEX Compare(CListControlSubItem *plcsiOther, BOOL bAscending) override;
};
