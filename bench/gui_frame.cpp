// Painting one GUI frame: a 500 x 375 windowed page (background, 10 bordered
// boxes, 20 text lines, 10 icons) painted and presented by the window
// augment through the software back end, against a plain memcpy of the same
// frame.

#include "bench/support/gui_metadata.h"
#include "bench/support/frame_copy.h"
#include "bench/support/ratio_reporter.h"
#include "core/files/virtual_paths.h"
#include "core/ident/ident_text.h"
#include "core/memory/memory.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_linking.h"
#include "core/modules/dynamic_module.h"
#include "core/modules/dynamic_module_symbols.h"
#include "core/modules/module.h"
#include "core/resources/meta_file_type.h"
#include "core/resources/resource_file.h"
#include "engine/core/engine_metadata.h"
#include "gui/core/drawing/gui_borders.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_cursors.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/drawing/gui_fonts.h"
#include "gui/core/drawing/gui_icons.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/drawing/window_augment.h"
#include "platform/gfx/font.h"
#include "platform/gfx/gfx_api.h"
#include "platform/textures/base_texture.h"
#include "platform/textures/tga_file_type.h"
#include "platform/window/message_pump.h"
#include "platform/window/window.h"
#include "tests/support/tga_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {
// The page is built once, on first use: metadata and GUI start-up come first, then colours,
// border, font and icon, then the node tree, and last the window with its canvas. The paint row
// sends a paint event straight to the window's handler, so no message loop takes part in the
// timing. The copy row moves frames of the same dimensions as a yardstick. The skin files live in
// a temporary folder whose path is kept globally, because main deletes it after the benchmarks
// have run.
constexpr PIX W = 500, H = 375;
}  // namespace

// The interface half of a bench node; NewNode links one to each CBenchNode.
class IBenchNode : public IGuiNode {
public:
  MD_DECLARE_TYPE()
};

// A page that paints only its background; or a box that paints its border,
// two caption lines and an icon.
class CBenchNode : public CGuiNode {
public:
  MD_DECLARE_TYPE()
  BOOL bn_bBox = FALSE;
  // The page returns before drawing anything of its own. A box draws its border first, so the text
  // and the icon land on top of it.
  BOOL PaintContent(CDrawPort *pdp) override {
    if (!bn_bBox) return TRUE;
    guiDrawBorder(pdp, Id("Border.Bench"));
    guiDrawAcceleratedText(pdp, 4, 4, Id("Font.Bench"), "&File and folder", Id("Color.Bench_Text"),
                           Id("Color.Bench_Accent"), TRUE, TRUE, FALSE);
    guiDrawText(pdp, 4, 16, Id("Font.Bench"), "Space needed: 123 MB", Id("Color.Bench_Text"), TRUE);
    guiDrawIcon(pdp, 100, 6, Id("Icon.Bench"));
    return TRUE;
  }
};

// The name in brackets is the one handed to RegisterGuiMetadata; NewNode looks up both classes by
// type, so that registration has to come first.
MD_DECLARATIONS(GuiFrameBench) {
  MD_CLASS(IBenchNode, IGuiNode, 1)
  MD_END_CLASS()
  MD_CLASS(CBenchNode, CGuiNode, 1)
  MD_END_CLASS()
}

namespace {
// Identity, link, parent and placement are all set before guiInitializeNode runs. The box gives
// edges, not a size: {10, 10, 245, 72} is 235 wide and 62 high.
CBenchNode *NewNode(CGuiNode *pgnParent, const Box2l &box) {
  CBenchNode *pbn = new (mdGetType<CBenchNode>()) CBenchNode;
  IBenchNode *pbni = new (mdGetType<IBenchNode>()) IBenchNode;
  pbni->goi_id = Id("Bench.Node");
  guiLinkObject(pbn, pbni);
  guiSetNodeParent(pbn, pgnParent);
  guiSetNodePlacementBox(pbn, box.x0, box.y0, box.x1, box.y1);
  guiInitializeNode(pbn);
  return pbn;
}

// The metadata as the engine start-up registers it, the GUI module through
// its own start entry.
// A 16 x 16 icon sheet written as a texture file in the folder, and the
// arrow cursor the default skin would give.
std::string WriteSkin(const char *strFolder) {
  const std::string strCursor = std::string(strFolder) + "/Arrow.tga";
  const std::string strTga = tgaEncode(std::vector<uint32_t>(32 * 32, 0xFF000000u), 32, 32, 32, TGA_TOP_LEFT, false);
  if (FILE *pf = std::fopen(strCursor.c_str(), "wb")) {
    std::fwrite(strTga.data(), 1, strTga.size(), pf);
    std::fclose(pf);
  }
  // The loader is registered ahead of the cursor, whose image is a TGA file.
  texRegisterTGALoader();
  // The "$" in front marks a native path for the virtual file system.
  guiRegisterCursor("Cursor.Arrow", ("$" + strCursor).c_str(), {0, 0}, {0, 0});
  const std::string strPath = std::string("$") + strFolder + "/Icons.tex";
  resCreateMetaFileType();
  CStaticTexture *ptex = new (mdGetType<CStaticTexture>()) CStaticTexture;
  ptex->Create(16, 16, TXF_RGBA8, 0);
  std::vector<ULONG> aul(16 * 16);
  // Gives the pixels varied colours: i = 1 makes 0xFF010203. For large i the product spills into
  // the top byte, as 255 * 0x010203 = 0x010100FD does, but the OR keeps that byte at 0xFF.
  for (size_t i = 0; i < aul.size(); i++) aul[i] = 0xFF000000u | ULONG(i * 0x010203);
  ptex->SetPixels(aul.data());
  CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
  prf->SetFileName(strPath.c_str());
  prf->AddResource(ptex, -1);
  mdSaveObjectToFile(strPath.c_str(), CMetaPointer(mdGetType<CResourceFile>(), prf));
  // The icon is registered by path, so the resource file object is no longer needed once saved.
  memDeleteObject(prf);
  return strPath;
}

// The temporary folder of the skin; the program removes it as it ends.
std::string _strSkinFolder;

// The started GUI with the page's window; made once for the program.
struct BenchPage {
  CBenchNode *bp_pbnPage = nullptr;
  COSWindow *bp_pwnd = nullptr;
  CWindowAugment *bp_pwa = nullptr;

  BenchPage(void) {
    // The final 0 leaves a driver already chosen in the environment alone. This has to precede the
    // creation of the window.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    bench::RegisterGuiMetadata("GuiFrameBench");
    filInitPaths();
    // Nothing of the profile is read or written.
    guiSetContentFolder("");
    guiStartup("GuiFrameBench");
    guiRegisterColor(Id("Color.Back_Normal"), Id("ColorGroup.Bench"), 0xFF303840);
    guiRegisterColor(Id("Color.Bench_Text"), Id("ColorGroup.Bench"), 0xFFE0E0E0);
    guiRegisterColor(Id("Color.Bench_Accent"), Id("ColorGroup.Bench"), 0xFFFFC000);
    CGuiBorder *pgb = guiRegisterBorder(Id("Border.Bench"));
    guiAddBorderLine(pgb, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000);
    guiAddBorderLine(pgb, 0xFFA0A0A0, 0xFFA0A0A0, 0xFF606060, 0xFF606060);
    guiRegisterFont(Id("Font.Bench"), Ptr<CFont>(fntCreateDefaultFont()));
    char achFolder[] = "/tmp/quorvel-bench-XXXXXX";
    // mkdtemp writes the chosen name over the X's, which is why achFolder is a writable array. If
    // it fails, no icon is registered and the folder string stays empty, so main has nothing to
    // delete.
    if (mkdtemp(achFolder) != nullptr) {
      _strSkinFolder = achFolder;
      guiRegisterIcon(Id("Icon.Bench"), WriteSkin(achFolder).c_str(), 0, 0, 16, 16);
    }

    bp_pbnPage = NewNode(guiGetRootNode(), {0, 0, W, H});
    for (INDEX i = 0; i < 10; i++) {
      // Two columns and five rows: i = 3 gives x = 255, y = 82. The last box, i = 9, starts at
      // (255, 298) and ends at (490, 360), inside the 500 x 375 page.
      const PIX x = 10 + (i % 2) * 245, y = 10 + (i / 2) * 72;
      NewNode(bp_pbnPage, {x, y, x + 235, y + 62})->bn_bBox = TRUE;
    }
    // Runs after the whole tree is in place and before the window is made for the page.
    guiRunResizePass();
    IWindowAugment *piwa = guiAddWindowAugment(bp_pbnPage);
    bp_pwnd = IWindowAugment::CreateWindow(piwa, WCF_APPWINDOW | WCF_VISIBLE, "GuiFrameBench", FALSE);
    wndSetMainWindow(bp_pwnd);
    IWindowAugment::InstallEventHandler(piwa);
    // The window already exists when the software back end starts, and the canvas is created after
    // both.
    gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
    IWindowAugment::CreateCanvas(piwa);
    // The window event handler takes the implementation object, not the interface pointer, so it
    // is fetched once here.
    bp_pwa = static_cast<CWindowAugment *>(guiGetObjectAugmentImpl(piwa));
  }
};

BenchPage &Page(void) {
  static BenchPage bp;
  return bp;
}

void BM_GuiFramePaint(benchmark::State &state) {
  BenchPage &bp = Page();
  COSWindowEvent we;
  we.we_eKind = WEK_PAINT;
  // One paint outside the timing builds the page and shows that it does paint; otherwise the row
  // ends with an error instead of timing calls that draw nothing.
  if (!guiOnWindowEvent(bp.bp_pwnd, we, bp.bp_pwa)) {
    state.SkipWithError("the page did not paint");
    return;
  }
  for (auto _ : state) {
    guiOnWindowEvent(bp.bp_pwnd, we, bp.bp_pwa);
    // Reading a pixel of the window's frame marks the painted result as used.
    benchmark::DoNotOptimize(bp.bp_pwnd->wnd_aulFrame[0]);
  }
  // A frame is 500 * 375 * 4 = 750,000 bytes. The cast comes first so that the product is computed
  // in 64 bits.
  state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}

void BM_FrameMemcpy(benchmark::State &state) { bench::CopyFrames(state, W, H); }
}  // namespace

BENCHMARK(BM_GuiFramePaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  // The result is held back so that the folder is deleted after the last row but before the
  // program returns.
  const int iResult = bench::RunWithRatios(argc, argv, {{"BM_GuiFramePaint", "BM_FrameMemcpy"}});
  std::error_code ec;
  // The string is also empty when the paint row was filtered out, as the page is then not built.
  // With the error code, a failed removal does not throw.
  if (!_strSkinFolder.empty()) std::filesystem::remove_all(_strSkinFolder, ec);
  return iResult;
}
