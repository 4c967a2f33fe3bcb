/*
 * Checks the texture display control: the arithmetic of its view, its mouse and menu commands, the
 * quad it gives the shader and the checks behind transparent pictures. The main fixture creates
 * the control with a 200 x 100 client that starts at (11, 11) of the root. Tests send root
 * positions through Mouse or client positions straight to OnMouse, then read the view back with
 * guiGetTextureDisplayView. For drawing, a recording shader takes the place of the global texture
 * layer shader, which the fixture saves and restores. A second fixture nests the control in a
 * parent, for cursor positions and the menu.
 */
#include "gui/dialogs/textures/texture_display_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/meta/types/declare.h"
#include "engine/render/texture_layer_shader.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_services.h"
#include "gui/dialogs/menus/menu_panel.h"
#include "gui/dialogs/menus/menu_separator.h"
#include "platform/gfx/geometry_buffers.h"
#include "platform/gfx/shader_streams.h"
#include "platform/textures/base_texture.h"
#include "platform/window/keyboard_state.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/support/code_guard_counter.h"

namespace {
// Stands in for the texture layer shader: keeps the arguments and the quad
// the control hands it.
class CQuadRecordingShader : public CShader {
public:
  MD_DECLARE_TYPE()
  INDEX qrs_ctDraws = 0;
  SLONG qrs_slMode = 0;
  COLOR qrs_colColor = 0;
  BOOL qrs_bWrap = FALSE;
  BOOL qrs_bFilter = FALSE;
  // A plain pointer that holds no reference; it serves only to compare identity with the texture
  // shown.
  CResource *qrs_presTexture = nullptr;
  IDENT qrs_idUVMap;
  std::vector<Vector3f> qrs_avPositions;
  std::vector<Vector3f> qrs_avTexCoords;

  SLONG Execute(CShaderArgs *psa) override {
    CTextureLayerShaderArgs *ptlsa = dynamic_cast<CTextureLayerShaderArgs *>(psa);
    // Arguments of another kind are refused before the count, so qrs_ctDraws stands for accepted
    // draws.
    if (ptlsa == nullptr) return -1;
    qrs_ctDraws++;
    qrs_slMode = ptlsa->tlsa_slMode.value;
    qrs_colColor = ptlsa->tlsa_colColor.value;
    qrs_bWrap = ptlsa->tlsa_bWrap.value;
    qrs_bFilter = ptlsa->tlsa_bFilter.value;
    qrs_presTexture = ptlsa->tlsa_ptoTexture.value.Get();
    qrs_idUVMap = ptlsa->tlsa_idUVMap.value;
    // The streams have to be copied during the call, as the control leaves none behind after
    // painting. Positions have a fixed channel; the texture coordinates' channel is found by the
    // name of the UV map.
    qrs_avPositions = Stream(SHA_POSITION);
    qrs_avTexCoords = Stream(shaFindInputStream(qrs_idUVMap));
    return 1;
  }
  // Recording needs no program, so the shader's remaining overrides are left empty.
  void CreatePrograms(void) override {}
  void DeletePrograms(void) override {}
  void FillShaderState(CShaderArgs *, GfxShaderState *) override {}

private:
  static std::vector<Vector3f> Stream(ShaChannel eChannel) {
    SLONG slOffset = 0, slSize = 0, slStride = 0;
    GfxUsageType eUsage = GfxUsageType(0);
    const ULONG ulBuffer = shaGetInputStream(eChannel, slOffset, slSize, eUsage, slStride);
    const UBYTE *pub = static_cast<const UBYTE *>(gfxGetBufferMemory(ulBuffer));
    // Any layout other than tightly packed Vector3f gives an empty list, which then fails the
    // comparison in the test and is not read as wrong numbers.
    if (pub == nullptr || eUsage != GFX_FLOAT3 || slStride != sizeof(Vector3f)) return {};
    const Vector3f *pv = reinterpret_cast<const Vector3f *>(pub + slOffset);
    // The size is in bytes: a quad of four corners at 12 bytes each gives 48 / 12 = 4 entries.
    return std::vector<Vector3f>(pv, pv + slSize / slStride);
  }
};
}  // namespace

// clang-format off
MD_DECLARATIONS(GuiAugmentsTest) {
  // Together with MD_DECLARE_TYPE in the class this makes mdGetType work for the recorder, which
  // its allocation in the test needs.
  MD_CLASS(CQuadRecordingShader, CShader, 1)
  MD_END_CLASS()
}  // clang-format on

namespace {
Ptr<CBaseTexture> NewTexture(PIX pixWidth, PIX pixHeight, TexFormat eFormat, ULONG ulFlags = 0) {
  Ptr<CBaseTexture> ptex = new (mdGetType<CBaseTexture>()) CBaseTexture;
  ptex->Create(pixWidth, pixHeight, eFormat, ulFlags);
  // Set to match the created format, so that code asking for either one gets the same answer.
  ptex->tx_txfDefault = eFormat;
  return ptex;
}

class TextureDisplay : public ControlFixture {
protected:
  void SetUp(void) override {
    ControlFixture::SetUp();
    // Saved before a test can put its own shader into the global.
    td_pshKept = sha_pshTextureLayerShader;
    // A 200 x 100 client inside the thin border.
    td_pbc = guiCreateControl(af_pgnRoot, Id("Control.TextureDisplay"), {10, 10, 212, 112}, IDENT());
    ASSERT_NE(td_pbc, nullptr);
    td_ptdc = static_cast<CTextureDisplayControl *>(td_pbc);
    td_ptex = NewTexture(64, 64, TXF_RGBA8);
    guiSetDisplayedTexture(td_pbc, td_ptex.Get());
    // Counts the event into td_ctViewChanged, which the callback reaches through the pointer given
    // here. Tests compare the total or set it back to 0 before a step.
    guiSubscribeEvent(td_pbc, Id("Texture view changed"), &td_ctViewChanged, [](void *pv, CGuiObject *) -> ULONG {
      ++*static_cast<INDEX *>(pv);
      return 1;
    });
  }
  void TearDown(void) override {
    // The global goes back first, then the fixture's own reference is dropped, both before the
    // base class takes the GUI down.
    sha_pshTextureLayerShader = td_pshKept;
    td_pshKept.Reset();
    ControlFixture::TearDown();
  }
  // Runs a command of the control's handler on it, with the arguments.
  ULONG Command(const char *strCommand, const CCmdArgList *pcal = nullptr) {
    CCommandHandler *pch = guiFindCommandHandler(Id("CommandHandler.TextureDisplayControl"));
    // A missing handler answers 0, the same as a refused command, so a test expecting 1 fails and
    // does not crash.
    if (pch == nullptr) return 0;
    return pch->ExecuteCommand(td_ptdc, Id(strCommand), nullptr, pcal);
  }
  // The middle of the 202 x 102 control in root coordinates, (111, 61), which is also the client's
  // (100, 50) counted from (11, 11).
  Vector2l Centre(void) const { return {10 + 101, 10 + 51}; }

  Ptr<CShader> td_pshKept;
  CBaseControl *td_pbc = nullptr;
  CTextureDisplayControl *td_ptdc = nullptr;
  Ptr<CBaseTexture> td_ptex;
  INDEX td_ctViewChanged = 0;
};

void ExpectRect(const TextureDisplayRect &r, FLOAT fU0, FLOAT fV0, FLOAT fU1, FLOAT fV1) {
  EXPECT_FLOAT_EQ(r.tdr_fU0, fU0);
  EXPECT_FLOAT_EQ(r.tdr_fV0, fV0);
  EXPECT_FLOAT_EQ(r.tdr_fU1, fU1);
  EXPECT_FLOAT_EQ(r.tdr_fV1, fV1);
}
}  // namespace

TEST_F(TextureDisplay, VisibleRectangleAndPoints) {
  EXPECT_EQ(guiGetTextureDisplayChannel(td_pbc), TC_RGBA);
  EXPECT_EQ(guiGetControlStyle(td_pbc), Id("Control.TextureDisplay"));
  // 200 x 100 showing 64 x 64 at zoom 1: r = 2, the texture in the middle
  // half of the width.
  ExpectRect(td_ptdc->GetVisibleRect(200, 100), -0.5f, 0.0f, 1.5f, 1.0f);
  // Turned on its side, the client has room above and below, so v now spans two texture heights
  // while u spans one width.
  ExpectRect(td_ptdc->GetVisibleRect(100, 200), 0.0f, -0.5f, 1.0f, 1.5f);
  guiSetTextureDisplayZoom(td_pbc, 2.0f);
  guiSetTextureDisplayCentre(td_pbc, 0.25f, 0.75f);
  // Zoom 2 halves the extents from 2 x 1 to 1 x 0.5. Around the centre (0.25, 0.75) that gives u
  // from -0.25 to 0.75 and v from 0.5 to 1.
  ExpectRect(td_ptdc->GetVisibleRect(200, 100), -0.25f, 0.5f, 0.75f, 1.0f);
  FLOAT fU = 0, fV = 0, fZoom = 0;
  guiGetTextureDisplayView(td_pbc, fU, fV, fZoom);
  EXPECT_EQ(fU, 0.25f);
  EXPECT_EQ(fV, 0.75f);
  EXPECT_EQ(fZoom, 2.0f);
  EXPECT_EQ(td_ctViewChanged, 2);
  guiAlignTextureDisplay(td_pbc);
  EXPECT_EQ(td_ctViewChanged, 4) << "centre and zoom each fire";
  const struct {
    // The view is aligned again, so u runs from -0.5 to 1.5 over 200 pixels: x = 50 gives -0.5 +
    // 50 / 200 * 2 = 0, and y = 25 of 100 gives v = 0.25.
    Vector2l v;
    FLOAT fU, fV;
  } acase[] = {{{0, 0}, -0.5f, 0.0f}, {{200, 100}, 1.5f, 1.0f}, {{100, 50}, 0.5f, 0.5f}, {{50, 25}, 0.0f, 0.25f}};
  for (const auto &c : acase) {
    const Vector2f vTex = td_ptdc->PointToTexture(c.v);
    EXPECT_FLOAT_EQ(vTex.x, c.fU) << c.v.x;
    EXPECT_FLOAT_EQ(vTex.y, c.fV) << c.v.y;
  }
  // Not a texture display: a report and the neutral answer.
  CTestControl *ptc = NewTestControl({0, 0, 10, 10});
  // The counter is made after the calls above so that it covers just the two on the wrong kind of
  // control.
  CCodeGuardCounter cgc;
  EXPECT_EQ(guiGetTextureDisplayChannel(ptc), TC_NONE);
  guiSetTextureDisplayZoom(ptc, 3.0f);
  EXPECT_EQ(cgc.Count(), 1) << "one guard site, reported once";
}

TEST_F(TextureDisplay, CtrlSpaceClickCentresZoomsAndIgnoresTheWarp) {
  HoldModifiers(WND_MOD_CONTROL | WND_MOD_SPACE);
  // Client (50, 25) shows (0, 0.25).
  Mouse({11 + 50, 11 + 25}, MET_LMOUSE_DOWN);
  FLOAT fU = 0, fV = 0, fZoom = 0;
  guiGetTextureDisplayView(td_pbc, fU, fV, fZoom);
  EXPECT_FLOAT_EQ(fU, 0.0f);
  EXPECT_FLOAT_EQ(fV, 0.25f);
  EXPECT_EQ(fZoom, 2.0f);
  EXPECT_EQ(guiGetCursorPosition(), Centre()) << "the cursor moved to the control's centre";
  // Moving the cursor produces a mouse move of its own. The flag makes the control drop that one
  // event, which would otherwise look like motion by the user.
  EXPECT_TRUE(td_ptdc->tdc_bSkipNextEvent);
  // The event of that move is the control's own: ignored, handled.
  EXPECT_TRUE(td_ptdc->OnMouse(MET_MOUSE_MOVE, {101, 51}));
  EXPECT_FALSE(td_ptdc->tdc_bSkipNextEvent);
  // The ignored event must not update the last position either: had (101, 51) been taken over, it
  // would show here.
  EXPECT_EQ(td_ptdc->tdc_vLastPosition, (Vector2l{0, 0}));
  // Ctrl+Space with the right button halves the zoom.
  Mouse(Centre(), MET_RMOUSE_DOWN);
  guiGetTextureDisplayView(td_pbc, fU, fV, fZoom);
  EXPECT_EQ(fZoom, 1.0f);
}

TEST_F(TextureDisplay, SpaceDragsPanAndZoom) {
  HoldModifiers(WND_MOD_SPACE);
  Mouse({11 + 100, 11 + 50}, MET_LMOUSE_DOWN);
  EXPECT_TRUE(td_ptdc->tdc_bPanning);
  // The capture keeps the drag coming to the control even when the cursor leaves it.
  EXPECT_EQ(guiGetMouseCaptureNode(), td_pbc);
  // 50 pixels right are a quarter of the texture: the texture follows.
  EXPECT_FALSE(td_ptdc->OnMouse(MET_MOUSE_MOVE, {150, 50}));
  FLOAT fU = 0, fV = 0, fZoom = 0;
  guiGetTextureDisplayView(td_pbc, fU, fV, fZoom);
  // The view is two texture widths across 200 pixels, so 50 pixels are 0.5 of a width: the centre
  // goes from 0.5 to 0, against the drag.
  EXPECT_FLOAT_EQ(fU, 0.0f);
  EXPECT_FLOAT_EQ(fV, 0.5f);
  EXPECT_TRUE(td_ptdc->OnMouse(MET_LMOUSE_UP, {150, 50}));
  EXPECT_FALSE(td_ptdc->tdc_bPanning);
  EXPECT_EQ(guiGetMouseCaptureNode(), nullptr);

  // Zooming: up divides by 1 + 0.01 |dy|, down multiplies by 1 + 0.01 dy;
  // sideways moves pan.
  guiAlignTextureDisplay(td_pbc);
  Mouse({11 + 100, 11 + 50}, MET_RMOUSE_DOWN);
  EXPECT_TRUE(td_ptdc->tdc_bZooming);
  td_ptdc->OnMouse(MET_MOUSE_MOVE, {100, 30});
  guiGetTextureDisplayView(td_pbc, fU, fV, fZoom);
  // From y = 50 up to 30 is 20 pixels, so the zoom is divided by 1 + 0.01 * 20 = 1.2.
  EXPECT_FLOAT_EQ(fZoom, 1.0f / 1.2f);
  EXPECT_FLOAT_EQ(fU, 0.5f);
  td_ptdc->OnMouse(MET_MOUSE_MOVE, {100, 80});
  guiGetTextureDisplayView(td_pbc, fU, fV, fZoom);
  // Each move is measured from the last position, not from the press: 30 to 80 is 50 pixels and a
  // factor of 1.5, which makes 1.25 in all.
  EXPECT_FLOAT_EQ(fZoom, 1.0f / 1.2f * 1.5f);
  td_ptdc->OnMouse(MET_MOUSE_MOVE, {125, 80});
  guiGetTextureDisplayView(td_pbc, fU, fV, fZoom);
  EXPECT_FLOAT_EQ(fZoom, 1.25f);
  EXPECT_FLOAT_EQ(fU, 0.5f - 0.2f) << "25 pixels of 200 over 1.6 texture widths";
  EXPECT_EQ(fV, 0.5f);
  td_ptdc->OnMouse(MET_RMOUSE_UP, {125, 80});
  EXPECT_FALSE(td_ptdc->tdc_bZooming);

  // Without Space: a move does nothing, a double click aligns, a single
  // left click is not the control's.
  HoldModifiers(WND_MOD_SPACE, FALSE);
  EXPECT_FALSE(td_ptdc->OnMouse(MET_MOUSE_MOVE, {10, 10}));
  EXPECT_FALSE(td_ptdc->OnMouse(MET_LMOUSE_DOWN, {10, 10}));
  // The right double click is left unhandled, unlike the left one, which aligns the view.
  EXPECT_FALSE(td_ptdc->OnMouse(MET_RMOUSE_DOWN2X, {10, 10}));
  EXPECT_TRUE(td_ptdc->OnMouse(MET_LMOUSE_DOWN2X, {10, 10}));
  guiGetTextureDisplayView(td_pbc, fU, fV, fZoom);
  EXPECT_EQ(fU, 0.5f);
  EXPECT_EQ(fZoom, 1.0f);
  // A right click opens the channel menu (no menu opens yet): handled.
  CCodeGuardCounter cgc;
  EXPECT_TRUE(td_ptdc->OnMouse(MET_RMOUSE_DOWN, {10, 10}));
  EXPECT_EQ(cgc.Count(), 0);
}

TEST_F(TextureDisplay, ARefusedCaptureLeavesTheControlIdle) {
  CTestControl *ptc = NewTestControl({300, 300, 310, 310});
  // Another control takes the capture first, so the display's own request is refused.
  ASSERT_TRUE(guiSetMouseCapture(ptc, FALSE));
  HoldModifiers(WND_MOD_SPACE);
  EXPECT_FALSE(td_ptdc->OnMouse(MET_LMOUSE_DOWN, {5, 5}));
  EXPECT_FALSE(td_ptdc->OnMouse(MET_RMOUSE_DOWN, {5, 5}));
  // Without the capture the control might miss the release of the button, so it must not enter a
  // mode that only the release ends.
  EXPECT_FALSE(td_ptdc->tdc_bPanning);
  EXPECT_FALSE(td_ptdc->tdc_bZooming);
  // The capture is shared GUI state; it is given back before the fixture removes the control that
  // holds it.
  guiReleaseMouseCapture();
}

TEST_F(TextureDisplay, ChannelMenuCommands) {
  struct Case {
    const char *strCommand;
    // The cases run in order on one control, and each row expects the state the one before it
    // left. Setting channel 3 twice therefore fires the view event the first time only.
    INDEX iArgument;  // -1: none
    ULONG ulHandled;
    TextureChannels tcAfter;
    BOOL bTiling, bBilinear;
    // Aligning expects 2, as the centre and the zoom each fire, while tiling and filtering change
    // no part of the view and fire nothing.
    INDEX ctViewChanged, ctGuards;
  };
  const Case acase[] = {
      {"TextureDisplayControl.SetTextureChannel", 3, 1, TC_R, FALSE, TRUE, 1, 0},
      {"TextureDisplayControl.SetTextureChannel", 3, 1, TC_R, FALSE, TRUE, 0, 0},
      {"TextureDisplayControl.SetTextureChannel", 0, 1, TC_NONE, FALSE, TRUE, 1, 0},
      {"TextureDisplayControl.SetTextureChannel", 6, 1, TC_A, FALSE, TRUE, 1, 0},
      {"TextureDisplayControl.SetTextureChannel", 7, 0, TC_A, FALSE, TRUE, 0, 1},
      // The guard's site reports once: later refusals are silent.
      {"TextureDisplayControl.SetTextureChannel", -5, 0, TC_A, FALSE, TRUE, 0, 0},
      {"TextureDisplayControl.SetTextureChannel", -1, 0, TC_A, FALSE, TRUE, 0, 0},
      {"TextureDisplayControl.ToggleTextureTiling", -1, 1, TC_A, TRUE, TRUE, 0, 0},
      {"TextureDisplayControl.ToggleBilinearFiltering", -1, 1, TC_A, TRUE, FALSE, 0, 0},
      {"TextureDisplayControl.ToggleTextureTiling", -1, 1, TC_A, FALSE, FALSE, 0, 0},
      {"TextureDisplayControl.AlignTextureToDrawPort", -1, 1, TC_A, FALSE, FALSE, 2, 0},
  };
  for (const Case &c : acase) {
    SCOPED_TRACE(testing::Message() << c.strCommand << " " << c.iArgument);
    td_ctViewChanged = 0;
    // The holder stays in scope through the command that reads its list. With -1 no list is passed
    // at all, which SetTextureChannel refuses just as it refuses a number outside 0 to 6.
    CCmdArgHolder cah = c.iArgument == -1 ? CCmdArgHolder() : CCmdArgHolder::FromIndex(c.iArgument);
    CCodeGuardCounter cgc;
    EXPECT_EQ(Command(c.strCommand, c.iArgument == -1 ? nullptr : cah.cah_pcalList), c.ulHandled);
    EXPECT_EQ(td_ptdc->tdc_tcChannel, c.tcAfter);
    EXPECT_EQ(td_ptdc->tdc_bTiling, c.bTiling);
    EXPECT_EQ(td_ptdc->tdc_bBilinear, c.bBilinear);
    EXPECT_EQ(td_ctViewChanged, c.ctViewChanged);
    EXPECT_EQ(cgc.Count(), c.ctGuards);
  }
  // A text is no channel.
  CCmdArgHolder cah = CCmdArgHolder::FromString("3");
  EXPECT_EQ(Command("TextureDisplayControl.SetTextureChannel", cah.cah_pcalList), 0u);
  EXPECT_EQ(td_ptdc->tdc_tcChannel, TC_A);
}

TEST_F(TextureDisplay, PreferencesSection) {
  const CTextureDisplayControlPreferences *ptdcp = guiGetTextureDisplayPreferences();
  ASSERT_NE(ptdcp, nullptr);
  // The painting test further down relies on these defaults: checks switched on and 8 pixels wide.
  EXPECT_TRUE(ptdcp->tdcp_bBcgChecks);
  EXPECT_EQ(ptdcp->tdcp_colChecksColor1, 0xFFFFFFFFu);
  EXPECT_EQ(ptdcp->tdcp_colChecksColor2, 0xFFC8C8C8u);
  EXPECT_EQ(ptdcp->tdcp_pixCheckSize, 8);
}

TEST_F(TextureDisplay, OneQuadThroughTheTextureLayerShader) {
  OpenCanvas(200, 100);
  // This reference keeps the recorder alive after the global is reset near the end, so its
  // counters can still be read.
  Ptr<CShader> pshHeld = new (mdGetType<CQuadRecordingShader>()) CQuadRecordingShader;
  CQuadRecordingShader &qrs = static_cast<CQuadRecordingShader &>(*pshHeld);
  sha_pshTextureLayerShader = pshHeld;
  guiSetTextureDisplayTiling(td_pbc, TRUE);
  guiSetTextureDisplayChannel(td_pbc, TC_G);
  EXPECT_TRUE(td_ptdc->PaintContent(cf_pdp));
  ASSERT_EQ(qrs.qrs_ctDraws, 1);
  EXPECT_EQ(qrs.qrs_slMode, 4) << "the mode is the channel";
  EXPECT_EQ(qrs.qrs_colColor, 0xFFFFFFFFu);
  EXPECT_TRUE(qrs.qrs_bWrap);
  EXPECT_TRUE(qrs.qrs_bFilter);
  EXPECT_EQ(qrs.qrs_presTexture, td_ptex.Get());
  EXPECT_EQ(qrs.qrs_idUVMap, Id("Texture display control UVMap"));
  // The corners go top left, bottom left, bottom right, top right, and the texture coordinates
  // below follow the same order.
  const std::vector<Vector3f> avPositions = {{0, 0, 0}, {0, 100, 0}, {200, 100, 0}, {200, 0, 0}};
  EXPECT_EQ(qrs.qrs_avPositions, avPositions);
  // The visible rectangle of the aligned view, u from -0.5 to 1.5 and v from 0 to 1, spread over
  // those corners.
  const std::vector<Vector3f> avTexCoords = {{-0.5f, 0, 0}, {-0.5f, 1, 0}, {1.5f, 1, 0}, {1.5f, 0, 0}};
  EXPECT_EQ(qrs.qrs_avTexCoords, avTexCoords);

  // A cube map shows its directions whatever the view.
  td_ptex = NewTexture(16, 16, TXF_RGBA8, TXF_CUBEMAP);
  guiSetDisplayedTexture(td_pbc, td_ptex.Get());
  // A zoom of 4 would shrink a flat texture's coordinates to a quarter of their span; the
  // directions expected below still reach from -1 to 1.
  guiSetTextureDisplayZoom(td_pbc, 4.0f);
  td_ptdc->PaintContent(cf_pdp);
  ASSERT_EQ(qrs.qrs_ctDraws, 2);
  const std::vector<Vector3f> avDirections = {{-1, 1, -0.5f}, {-1, -1, -0.5f}, {1, -1, -0.5f}, {1, 1, -0.5f}};
  EXPECT_EQ(qrs.qrs_avTexCoords, avDirections);

  // Nothing to show: no texture, no channel, no shader.
  guiSetTextureDisplayChannel(td_pbc, TC_NONE);
  td_ptdc->PaintContent(cf_pdp);
  guiSetTextureDisplayChannel(td_pbc, TC_RGB);
  guiSetDisplayedTexture(td_pbc, nullptr);
  td_ptdc->PaintContent(cf_pdp);
  EXPECT_EQ(qrs.qrs_ctDraws, 2);
  guiSetDisplayedTexture(td_pbc, td_ptex.Get());
  sha_pshTextureLayerShader.Reset();
  td_ptdc->PaintContent(cf_pdp);
  EXPECT_EQ(qrs.qrs_ctDraws, 2);
  EXPECT_EQ(shaGetVertexCount(), 0) << "the quad's streams are gone";
}

TEST_F(TextureDisplay, PictureChecksBehindAlphaAndNothingForMissingAlpha) {
  // 32 x 24 holds 4 x 3 whole checks of 8 pixels, so no check is cut at an edge.
  OpenCanvas(32, 24);
  // The software back end has no programs: only the checks show.
  EXPECT_TRUE(td_ptdc->PaintContent(cf_pdp));
  const ULONG ulWhite = At(0, 0);
  const ULONG ulGrey = At(8, 0);
  EXPECT_NE(ulWhite, 0u);
  EXPECT_NE(ulGrey, ulWhite);
  for (PIX y = 0; y < 24; y++) {
    for (PIX x = 0; x < 32; x++) {
      // Checks alternate by the parity of column plus row: (8, 0) gives 1 + 0, the grey one, and
      // (8, 8) gives 1 + 1, white again.
      const BOOL bFirst = ((x / 8) + (y / 8)) % 2 == 0;
      ASSERT_EQ(At(x, y), bFirst ? ulWhite : ulGrey) << x << "," << y;
    }
  }
  const struct {
    TexFormat eFormat;
    // The four ways to get no checks: alpha asked of a format without it, no channel at all, an
    // alpha that the channel choice leaves out, and all channels of a format that has no alpha.
    TextureChannels tc;
  } acase[] = {{TXF_RGB8, TC_A}, {TXF_RGBA8, TC_NONE}, {TXF_RGBA8, TC_RGB}, {TXF_RGB8, TC_RGBA}};
  for (const auto &c : acase) {
    SCOPED_TRACE(c.tc);
    // Wiped each time, so that all 32 * 24 = 768 pixels still being 0 shows that this paint added
    // nothing.
    ClearCanvas();
    td_ptex = NewTexture(64, 64, c.eFormat);
    guiSetDisplayedTexture(td_pbc, td_ptex.Get());
    guiSetTextureDisplayChannel(td_pbc, c.tc);
    td_ptdc->PaintContent(cf_pdp);
    EXPECT_EQ(CountColor(0), 32 * 24) << "nothing drawn";
  }
}

namespace {
// The display inside a parent panel away from the root's origin.
class TextureDisplayZoom : public ControlFixture {
protected:
  void SetUp(void) override {
    ControlFixture::SetUp();
    tdz_ptcParent = NewTestControl({100, 100, 400, 300});
    ASSERT_NE(tdz_ptcParent, nullptr);
    // The rectangle is relative to the parent, so the control starts at (110, 110) of the root,
    // and its client one pixel further in because of the border.
    CBaseControl *pbc = guiCreateControl(tdz_ptcParent, Id("Control.TextureDisplay"), {10, 10, 212, 112}, IDENT());
    ASSERT_NE(pbc, nullptr);
    tdz_ptdc = static_cast<CTextureDisplayControl *>(pbc);
    tdz_ptex = NewTexture(64, 64, TXF_RGBA8);
    guiSetDisplayedTexture(pbc, tdz_ptex.Get());
  }
  void TearDown(void) override {
    IMenuPanel *pmp = guiGetRootMenuPanel();
    // A menu opened by a test is still up at this point and is ended before the control it belongs
    // to goes away.
    if (pmp != nullptr) guiTerminateNode(guiGetNode(pmp));
    // Held modifiers would carry over into the next test, also when a test stops halfway.
    HoldModifiers(WND_MOD_CONTROL | WND_MOD_SPACE, FALSE);
    ControlFixture::TearDown();
  }

  CTestControl *tdz_ptcParent = nullptr;
  CTextureDisplayControl *tdz_ptdc = nullptr;
  Ptr<CBaseTexture> tdz_ptex;
};
}  // namespace

TEST_F(TextureDisplayZoom, CtrlSpaceClickInAParentWarpsToTheControlsCentreInRootSpace) {
  Vector2l vClientOrigin;
  guiClientToRoot(vClientOrigin, tdz_ptdc, {0, 0});
  ASSERT_EQ(vClientOrigin, (Vector2l{111, 111})) << "the parent's client starts at (100, 100)";
  HoldModifiers(WND_MOD_CONTROL | WND_MOD_SPACE);
  // Root (161, 136) is the client's (50, 25), the same point as in the test without a parent, so
  // the same view is expected.
  Mouse({111 + 50, 111 + 25}, MET_LMOUSE_DOWN);
  FLOAT fU = 0, fV = 0, fZoom = 0;
  guiGetTextureDisplayView(tdz_ptdc, fU, fV, fZoom);
  EXPECT_FLOAT_EQ(fU, 0.0f);
  EXPECT_FLOAT_EQ(fV, 0.25f);
  EXPECT_EQ(fZoom, 2.0f);
  // The client's origin plus half its size: 111 + 100 and 111 + 50. Leaving out the parent's
  // offset would give (111, 61).
  EXPECT_EQ(guiGetCursorPosition(), (Vector2l{211, 161}));
  // The warp's own move reaches the control and is the one ignored ...
  Mouse(guiGetCursorPosition(), MET_MOUSE_MOVE);
  EXPECT_FALSE(tdz_ptdc->tdc_bSkipNextEvent);
  // ... so the user's next press is not.
  HoldModifiers(WND_MOD_CONTROL, FALSE);
  Mouse({211, 161}, MET_LMOUSE_DOWN);
  EXPECT_TRUE(tdz_ptdc->tdc_bPanning);
  Mouse({211, 161}, MET_LMOUSE_UP);
}

TEST_F(TextureDisplayZoom, TheChannelMenuSeparatesTheChannelsFromTheViewItems) {
  // A point inside the nested control, with no modifier held, so the right button opens the menu.
  Mouse({150, 150}, MET_RMOUSE_DOWN);
  IMenuPanel *pmp = guiGetRootMenuPanel();
  ASSERT_NE(pmp, nullptr);
  CStaticStackArray<CGuiNode *> apgn;
  IMenuPanel::GetMenuControls(pmp, apgn);
  std::vector<std::string> astr;
  for (INDEX i = 0; i < apgn.Count(); i++) {
    CBaseControl *pbc = guiAsControl(apgn[i]);
    // Separators become "-" and nodes that are no controls "?", so an unexpected node shows up in
    // the comparison and is not dropped.
    astr.push_back(dynamic_cast<CMenuSeparator *>(apgn[i]) != nullptr ? "-"
                   : pbc != nullptr                                   ? pbc->GetCaption().Text()
                                                                      : "?");
  }
  // Makes sure that going back four entries from the end stays inside the list, and that at least
  // one entry stands before the separator.
  ASSERT_GE(astr.size(), 5u);
  const std::vector<std::string> astrTail(astr.end() - 4, astr.end());
  EXPECT_EQ(astrTail, (std::vector<std::string>{"-", "&Auto align", "&Tiling", "&Bilinear"}));
  // A single separator: one more among the channel items would go unnoticed by the check of the
  // last four.
  EXPECT_EQ(std::count(astr.begin(), astr.end(), "-"), 1);
}
