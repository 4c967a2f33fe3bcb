/*
 * Writes one component of a colour record through a data path and reads one back by its
 * enumerator. guiSetColorComponent turns the enumerator into a member name, extends the path by
 * that member and stores the value between two observer calls. It changes that member alone, so
 * the other components and the packed colour stay as they were unless an observer updates them.
 */
#include "gui/dialogs/color_picker.h"

#include <algorithm>

#include "core/meta/types/declare.h"
#include "gui/controls/data_path.h"
#include "gui/core/data_path_walks.h"

namespace {
// These texts must match the MD_MEMBER names below, as FindChild is given them to extend the path.
const char *ComponentMember(ColorComponent cc) {
  switch (cc) {
    case GUI_CC_R: return "cc_slR";
    case GUI_CC_G: return "cc_slG";
    case GUI_CC_B: return "cc_slB";
    case GUI_CC_H: return "cc_slH";
    case GUI_CC_S: return "cc_slS";
    case GUI_CC_V: return "cc_slV";
    case GUI_CC_A: return "cc_slA";
    case GUI_CC_NONE: return nullptr;
  }
  return nullptr;
}
}  // namespace

SLONG CColorComponents::GetComponent(ColorComponent cc) const {
  switch (cc) {
    case GUI_CC_R: return cc_slR;
    case GUI_CC_G: return cc_slG;
    case GUI_CC_B: return cc_slB;
    case GUI_CC_H: return cc_slH;
    case GUI_CC_S: return cc_slS;
    case GUI_CC_V: return cc_slV;
    case GUI_CC_A: return cc_slA;
    case GUI_CC_NONE: return 0;
  }
  return 0;
}

void guiSetColorComponent(const CDataPath &dp, ColorComponent cc, SLONG slValue) {
  const char *strMember = ComponentMember(cc);
  if (strMember == nullptr) return;
  CDataPath dpMember;
  if (!dp.FindChild(dpMember, strMember)) return;
  const CMetaPointer mp = dpMember.ResolveFrom(0, 0);
  // The cast below is valid only for an SLONG, so any other resolved type ends the write before
  // observers are told.
  if (mp.mp_pvObject == nullptr || mp.mp_pdtType != mdGetType<SLONG>()) return;
  // Observers hear of the write before and after the store, which clamps: 300 becomes 255 and -5
  // becomes 0.
  guiDataPathNotify(dpMember, 0);
  *static_cast<SLONG *>(mp.mp_pvObject) = std::clamp(slValue, SLONG(0), SLONG(255));
  guiDataPathWrite(dpMember, 0);
}

// Neutral until the colour picker exists.
void guiPickColor(const CDataPath &) {}

// clang-format off
MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(ColorComponent, 0)
    MD_VALUE(GUI_CC_R, "Red")
    MD_VALUE(GUI_CC_G, "Green")
    MD_VALUE(GUI_CC_B, "Blue")
    MD_VALUE(GUI_CC_H, "Hue")
    MD_VALUE(GUI_CC_S, "Saturation")
    MD_VALUE(GUI_CC_V, "Value")
    MD_VALUE(GUI_CC_A, "Alpha")
    MD_VALUE(GUI_CC_NONE, "None")
  MD_END_ENUM()
  MD_CLASS(CColorComponents, CObject, 1)
    MD_MEMBER(SLONG, cc_slH, 1, 0, "H")
    MD_MEMBER(SLONG, cc_slS, 2, 0, "S")
    MD_MEMBER(SLONG, cc_slV, 3, 0, "V")
    MD_MEMBER(SLONG, cc_slR, 4, 0, "R")
    MD_MEMBER(SLONG, cc_slG, 5, 0, "G")
    MD_MEMBER(SLONG, cc_slB, 6, 0, "B")
    MD_MEMBER(SLONG, cc_slA, 7, 0, "A")
    MD_MEMBER(COLOR, cc_col, 8, 0, "Color")
  MD_END_CLASS()
}
