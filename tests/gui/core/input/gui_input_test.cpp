/*
 * Tests the order in which the paint state reaches the graphics function table, and what the
 * cursor, focus and hover functions do without a work panel or augments. The first test puts
 * logging lambdas into the table and compares the joined text, so a missing or swapped call shows
 * up.
 */
#include "gui/core/input/gui_input.h"

#include <string>

#include "gui/core/input/gui_focus.h"
#include "gui/core/drawing/gui_paint_state.h"
#include "gui/core/gui_startup.h"
#include "platform/gfx/gfx_api_table.h"
#include "tests/gui/core/gui_core_test_support.h"
#include "tests/support/code_guard_counter.h"

namespace {
class GuiStartupInput : public GuiCoreTest {};

// The lambdas below capture nothing, so they reach the text through this static, which keeps its
// content until it is cleared.
std::string &Calls(void) {
  static std::string str;
  return str;
}
}  // namespace

TEST_F(GuiStartupInput, PaintStateIsSetInItsOrder) {
  const GfxFunctionTable ftSaved = gfx_ftAPI;
  Calls().clear();
  gfx_ftAPI.BlendFunc = [](GfxBlend eSrc, GfxBlend eDst) {
    Calls() += "blend" + std::to_string(eSrc) + "/" + std::to_string(eDst) + " ";
  };
  gfx_ftAPI.DisableBlend = [] { Calls() += "noblend "; };
  gfx_ftAPI.DisableAlphaTest = [] { Calls() += "noalpha "; };
  gfx_ftAPI.DisableDepthWrite = [] { Calls() += "nodepthwrite "; };
  gfx_ftAPI.DisableDepthTest = [] { Calls() += "nodepthtest "; };
  gfx_ftAPI.CullFace = [](GfxPolyFace e) { Calls() += "cull" + std::to_string(e) + " "; };
  gfx_ftAPI.FrontFace = [](GfxPolyFace e) { Calls() += "front" + std::to_string(e) + " "; };
  guiSetPaintState();
  // The table is global, so it is put back before the check and later tests do not run on the
  // logging entries.
  gfx_ftAPI = ftSaved;
  EXPECT_EQ(Calls(), "blend26/27 noblend noalpha nodepthwrite nodepthtest cull62 front64 ");
}

TEST_F(GuiStartupInput, WithoutWorkPanelOrAugmentsNothingMoves) {
  const Vector2l vCursor = guiGetCursorPosition();
  EXPECT_EQ(guiKeepCursorInWorkPanel(), vCursor);
  EXPECT_EQ(guiGetFocusedControl(), nullptr);
  EXPECT_EQ(guiGetHoveredControl(), nullptr);
  guiSetFocusedControl(nullptr);  // clears the focus: nothing to report
  CTestNode *ptn = NewTestNode();
  CCodeGuardCounter cgc;
  guiSetFocusedControl(ptn);  // a node without activation augment
  guiSetCursorShape(IDENT::FromText("Cursor.NeverRegistered"));
  // The counter was created after the null focus call, so that call is not measured here.
  EXPECT_EQ(cgc.Count(), 2);
  Destroy(ptn);
}
