#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_icons.h"
#include "gui/core/gui_loop.h"
#include "gui/dialogs/menus/menu_check.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "platform/gfx/gfx_api.h"
#include "platform/textures/tga_file_type.h"
#include "platform/window/cursor.h"
#include "platform/window/message_pump.h"
#include "platform/window/window.h"
#include "tests/gui/dialogs/menus/menu_fixture.h"
#include "tests/support/tga_writer.h"

namespace {
constexpr ULONG COL_FACE = 0xFFD4D0C8;
constexpr ULONG COL_DARK = 0xFF404040;
constexpr ULONG COL_SHADOW = 0xFF808080;
constexpr ULONG COL_LIGHT = 0xFFFFFFFF;
constexpr SLONG ARROW_DOWN_SCAN = 0x150;
constexpr uint32_t MARK = 0xFF00F000u;

// A menu opened under a windowed root on the software back end, composed
// into the main window's frame as a user would see it.
class MenuPanelPicture : public MenuFixture {
protected:
  void SetUp(void) override {
    MenuFixture::SetUp();
    gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
    WindowedRoot();
    guiProcessMessages();
    // Nothing hovered: the cursor an earlier test left over a row would
    // highlight it.
    wndSetCursorPos({790, 590});
    // The skin's icon sheets are out of the tests' reach: a sheet of our own
    // stands in for the check mark and the spawner's arrow.
    af_tt.WriteFile("MenuIcons.tga", tgaEncode(std::vector<uint32_t>(10 * 10, MARK), 10, 10, 32, TGA_TOP_LEFT, false));
    texRegisterTGALoader();
    guiFreeIcons();
    const std::string strSheet = "$" + af_tt.Path("MenuIcons.tga");
    for (const char *strIcon : {"Icon.Check_Enabled", "Icon.Direction.Right_Enabled"}) {
      guiRegisterIcon(Id(strIcon), strSheet.c_str(), 0, 0, 10, 10);
    }
  }
  void TearDown(void) override {
    MenuFixture::TearDown();
    gfxShutdown();
  }
  static void Show(void) {
    guiRunResizePass();
    for (INDEX i = 0; i < wndGetWindowCount(); i++) wndInvalidate(wndGetWindow(i));
    guiProcessMessages();
    guiRunIdle(FALSE);
  }
  static ULONG Composed(SLONG x, SLONG y) {
    const COSWindow *pwnd = wndGetMainWindow();
    return pwnd->wnd_aulComposed[y * pwnd->wnd_slComposedWidth + x];
  }
  static Box2l Row(IMenuPanel *pmp, INDEX i) {
    Box2l box;
    guiGetNodeTranslatedBox(box, ControlOf(pmp, i));
    return box;
  }
};
}  // namespace

TEST_F(MenuPanelPicture, TheFrameTheSeparatorTheCheckAndTheHighlightShow) {
  CountingCommand("CommandHandler.Global", "Command.TestOpen", 0x1000 | 0x4F);
  CCustomMenuFiller *pcmfSub = Filler({AddItemStep("Inner")});
  IMenuPanel *pmp = Spawn({AddItemStep("Open", Id("Command.TestOpen")), AddCheckStep("Wrap"), AddSeparatorStep(),
                           AddSpawnerStep("More", pcmfSub)},
                          {100, 100, 100, 100});
  IMenuCheck::Check(static_cast<IMenuCheck *>(guiGetObjectInterface(ControlOf(pmp, 1))));
  Show();
  ASSERT_GT(wndGetMainWindow()->wnd_aulComposed.Count(), 0);
  const Box2l box = BoxOf(pmp);
  const SLONG xMid = (box.x0 + box.x1) / 2, yMid = (box.y0 + box.y1) / 2;
  // Raised: light face on the left and top, dark on the right and bottom,
  // each with its inner line.
  EXPECT_EQ(Composed(box.x0, yMid), COL_FACE);
  EXPECT_EQ(Composed(xMid, box.y0), COL_FACE);
  EXPECT_EQ(Composed(box.x0 + 1, yMid), COL_LIGHT);
  EXPECT_EQ(Composed(box.x1 - 1, yMid), COL_DARK);
  EXPECT_EQ(Composed(xMid, box.y1 - 1), COL_DARK);
  EXPECT_EQ(Composed(box.x1 - 2, yMid), COL_SHADOW);

  // The separator's shadow row lies right above its light row.
  const Box2l boxSep = Row(pmp, 2);
  SLONG yShadow = -1;
  for (SLONG y = boxSep.y0; y < boxSep.y1 && yShadow < 0; y++) {
    if (Composed(xMid, y) == COL_SHADOW) yShadow = y;
  }
  ASSERT_GE(yShadow, 0);
  EXPECT_EQ(Composed(xMid, yShadow + 1), COL_LIGHT);

  // The check mark sits in the 15-pixel margin of its row.
  const Box2l boxCheck = Row(pmp, 1);
  const ULONG ulBack = guiGetColor(Id("Color.Back_Menu"));
  INDEX ctMark = 0;
  for (SLONG y = boxCheck.y0; y < boxCheck.y1; y++) {
    for (SLONG x = boxCheck.x0; x < boxCheck.x0 + 15; x++) ctMark += Composed(x, y) != ulBack ? 1 : 0;
  }
  EXPECT_GE(ctMark, 10 * 10);
  // An unchecked check leaves its margin empty.
  IMenuCheck::Uncheck(static_cast<IMenuCheck *>(guiGetObjectInterface(ControlOf(pmp, 1))));
  Show();
  for (SLONG y = boxCheck.y0; y < boxCheck.y1; y++) {
    for (SLONG x = boxCheck.x0; x < boxCheck.x0 + 15; x++) EXPECT_EQ(Composed(x, y), ulBack) << x << "," << y;
  }

  // Arrow Down highlights the first row.
  QueueKey(ARROW_DOWN_SCAN);
  guiProcessMessages();
  Show();
  ASSERT_EQ(Impl(pmp)->Selected(), ControlOf(pmp, 0));
  const Box2l boxFirst = Row(pmp, 0);
  EXPECT_EQ(Composed(boxFirst.x0 + 2, boxFirst.y0 + 1), guiGetColor(Id("Color.Back_Selected")));
  EXPECT_EQ(Composed(boxCheck.x0 + 14, boxCheck.y0 + 1), ulBack);
}
