#pragma once
// What the list control suites share: lists made by control type under the
// root, items of text cells or of cells of a fixed size, clicks on items
// through the mouse controller, keys through the shortcuts and letters
// through the window layer's record of the last key press.

#include <cstring>
#include <string>
#include <vector>

#include "gui/controls/basic/control_interface.h"
#include "gui/controls/lists/list_control.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/dialogs/resources/resource_list_items.h"
#include "platform/window/keyboard_state.h"
#include "platform/window/window_state.h"
#include "tests/gui/controls/control_fixture.h"

// A cell of a fixed size.
class CListTestCell : public CListControlSubItem {
public:
  MD_DECLARE_TYPE()
  PIX ltc_pixWidth = 0;
  PIX ltc_pixHeight = 0;
  PIX GetHeight(void) override { return ltc_pixHeight; }
  PIX GetWidth(void) override { return ltc_pixWidth; }
};

// Two item classes, to sort by class name.
class CListTestItemA : public CListControlItem {
public:
  MD_DECLARE_TYPE()
};
class CListTestItemB : public CListControlItem {
public:
  MD_DECLARE_TYPE()
};

class ListFixture : public ControlFixture {
protected:
  void TearDown(void) override {
    WindowLayerState &wls = wndState();
    wls.wls_bHasKeyDown = FALSE;
    memset(wls.wls_achTypedText, 0, sizeof(wls.wls_achTypedText));
    ControlFixture::TearDown();
  }
  CListControl *NewList(const Box2l &box = {0, 0, 300, 200}) {
    CListControl *plc = guiAsListControl(guiCreateControl(af_pgnRoot, Id("Control.List"), box, IDENT()));
    EXPECT_NE(plc, nullptr);
    return plc;
  }
  // Resizes the list so that its client box has the size.
  static void SizeClient(CListControl *plc, PIX pixWidth, PIX pixHeight) {
    Idle();
    const Box2l boxAbsolute = guiGetAbsoluteBox(plc);
    const Box2l boxClient = guiGetClientBox(plc);
    const PIX dx = (boxAbsolute.x1 - boxAbsolute.x0) - (boxClient.x1 - boxClient.x0);
    const PIX dy = (boxAbsolute.y1 - boxAbsolute.y0) - (boxClient.y1 - boxClient.y0);
    guiSetNodePlacement(plc, Box2l{boxAbsolute.x0, boxAbsolute.y0, boxAbsolute.x0 + pixWidth + dx,
                                   boxAbsolute.y0 + pixHeight + dy});
    Idle();
  }
  // An item of one text cell per text, added to the list.
  static CListControlItem *AddTexts(CListControl *plc, std::initializer_list<const char *> astr,
                                    CListControlItem *plci = nullptr) {
    if (plci == nullptr) plci = new (mdGetType<CListControlItem>()) CListControlItem;
    INDEX iColumn = 0;
    for (const char *str : astr) {
      CStringSubItem *pssi = new (mdGetType<CStringSubItem>()) CStringSubItem;
      pssi->ssi_strText = str;
      plci->AddSubItem(iColumn++, pssi);
    }
    plc->AddItem(plci, FALSE, FALSE);
    return plci;
  }
  // An item of one fixed-size cell.
  static CListControlItem *AddCell(CListControl *plc, PIX pixWidth, PIX pixHeight) {
    CListControlItem *plci = new (mdGetType<CListControlItem>()) CListControlItem;
    CListTestCell *pltc = new (mdGetType<CListTestCell>()) CListTestCell;
    pltc->ltc_pixWidth = pixWidth;
    pltc->ltc_pixHeight = pixHeight;
    plci->AddSubItem(0, pltc);
    plc->AddItem(plci, FALSE, FALSE);
    return plci;
  }
  static void AddColumns(CListControl *plc, INDEX ct, FLOAT fWidth = 60.0f) {
    for (INDEX i = 0; i < ct; i++) {
      plc->AddColumn(("Column" + std::to_string(i)).c_str(), fWidth, TRUE, TRUE, TRUE, 0, TRUE, FALSE);
    }
  }
  static std::string Text(CListControlItem *plci, INDEX iColumn = 0) {
    return static_cast<CStringSubItem *>(plci->lci_aplcsiSubItems[iColumn])->ssi_strText.Text();
  }
  // The texts of column 0 of the shown items, in display order.
  static std::string Shown(CListControl *plc) {
    std::string str;
    for (INDEX i = 0; i < plc->lc_aplciItems.Count(); i++) str += Text(plc->lc_aplciItems[i]);
    return str;
  }
  // The texts of column 0 of the selected items.
  static std::string Selected(CListControl *plc) {
    std::string str;
    for (INDEX i = 0; i < plc->lc_aplciItems.Count(); i++) {
      if (plc->lc_aplciItems[i]->lci_bSelected) str += Text(plc->lc_aplciItems[i]);
    }
    return str;
  }
  // The root point at the middle of the item.
  static Vector2l ItemPoint(CListControl *plc, INDEX iItem) {
    const Box2l &box = plc->lc_aplciItems[iItem]->lci_boxBox;
    return guiClientToRoot(plc, {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2});
  }
  static void Click(CListControl *plc, INDEX iItem, ULONG ulModifiers = 0) {
    const Vector2l v = ItemPoint(plc, iItem);
    HoldModifiers(ulModifiers);
    Mouse(v, MET_LMOUSE_DOWN);
    Mouse(v, MET_LMOUSE_UP);
    HoldModifiers(ulModifiers, FALSE);
  }
  static void Press(SLONG slKey, ULONG ulModifiers = 0) {
    HoldModifiers(ulModifiers);
    guiDispatchShortcut(KET_KEY_PRESS, slKey, 0);
    guiDispatchShortcut(KET_KEY_RELEASE, slKey, 0);
    HoldModifiers(ulModifiers, FALSE);
  }
  // A key press that typed the text, as the window layer records it.
  static BOOL Type(CListControl *plc, const char *strTyped) {
    WindowLayerState &wls = wndState();
    wls.wls_bHasKeyDown = TRUE;
    memset(wls.wls_achTypedText, 0, sizeof(wls.wls_achTypedText));
    strncpy(wls.wls_achTypedText, strTyped, sizeof(wls.wls_achTypedText) - 1);
    return plc->Keyboard(KET_KEY_PRESS, 0x30, 0);
  }
  static void Focus(CListControl *plc) {
    guiSetFocusedControl(plc);
    Idle();
  }
};

inline ULONG CountListEvent(void *pv, CGuiObject *) {
  (*static_cast<INDEX *>(pv))++;
  return 0;
}
