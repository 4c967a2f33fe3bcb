// The installer's window: the GUI and the software renderer, the main panel
// centred on the desktop, and the fonts, borders and icon every page uses.

#include "core/errors/exception.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/resources/resource_proxy.h"
#include "core/resources/stock.h"
#include "gui/augments/panels/work_panel.h"
#include "gui/core/drawing/gui_borders.h"
#include "gui/core/drawing/gui_fonts.h"
#include "gui/core/drawing/gui_icons.h"
#include "gui/core/gui_loop.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/drawing/window_augment.h"
#include "installer/installer_instance.h"
#include "platform/gfx/font.h"
#include "platform/gfx/gfx_api.h"
#include "platform/window/monitors.h"

namespace {
constexpr const CHAR *INSTALLER_TITLE = "Quorvel Installer";
constexpr SLONG DEFAULT_WIDTH = 500;
constexpr SLONG DEFAULT_HEIGHT = 375;
// A side outside this is a typing error, not a window.
constexpr SLONG MAX_SIDE = 8192;
// Work panel styles: a bare panel, or a framed one of fixed size.
constexpr ULONG NAKED_PANEL_STYLE = WPF_BORDERLESS | WPF_CANVAS;
constexpr ULONG FRAMED_PANEL_STYLE = WPF_CANVAS | WPF_FIXED_SIZE;

constexpr COLOR COL_WHITE = 0xFFFFFFFFu;
constexpr COLOR COL_GREY = 0xFF808080u;

struct InstallerFont {
  const CHAR *if_strIdent;
  const CHAR *if_strFile;
  ULONG if_ulFlags;
};

// clang-format off
const InstallerFont _aifFonts[] = {
  {"Font.Default_Normal", "Content/QuorvelEditor2/Gui/Default/Fonts/Tahoma8.fnt",        0},
  {"Font.Default_Bold",   "Content/QuorvelEditor2/Gui/Default/Fonts/Tahoma8B.fnt",       0},
  {"Font.Default_Big",    "Content/QuorvelEditor2/Gui/Default/Fonts/Large/Tahoma8B.fnt", 0},
  {"Font.Default_Fixed",  "Content/QuorvelEditor2/Gui/Default/Fonts/CourierNew10.fnt",   FNT_FIXED_WIDTH},
};
// clang-format on

constexpr const CHAR *FOLDER_IMAGE = "Content/QuorvelEditor2/Gui/Default/DirectoryPreview.tga";

// The window size from "PanelSize" ("<width>x<height>"); the default when
// the setting is missing, unreadable or out of range.
void ReadPanelSize(const CString &strSize, SLONG &slWidth, SLONG &slHeight) {
  slWidth = DEFAULT_WIDTH;
  slHeight = DEFAULT_HEIGHT;
  if (strSize.IsEmpty()) return;
  SLONG slW = 0, slH = 0;
  if (strScanF(strSize, "%1x%2", &slW, &slH) < 0) return;
  if (slW < 1 || slW > MAX_SIDE || slH < 1 || slH > MAX_SIDE) {
    conWarning("Setting PanelSize = %1 is outside 1x1 to 8192x8192; the window keeps %2x%3.\n", strSize, slWidth,
               slHeight);
    return;
  }
  slWidth = slW;
  slHeight = slH;
}
}  // namespace

void CInstallerInstance::SetupWindow(void) {
  guiSetContentFolder("");
  guiStartup(INSTALLER_TITLE);
  guiSetAcceleratorsHighlighted(FALSE);
  guiSetAcceleratorsUnderlined(TRUE);

  // The loader reads the fonts and the folder image while the window is
  // made; all are in before the renderer starts, which then uploads them
  // with the rest. Held until they are registered below, so that nothing
  // frees them in between.
  constexpr INDEX ctFonts = INDEX(sizeof(_aifFonts) / sizeof(_aifFonts[0]));
  Ptr<CSmartObject> apsoAhead[ctFonts + 1];
  // The wait keeps the queued requests: a failed load stays failed, and its
  // error is reported once.
  const auto LoadAhead = [&apsoAhead](INDEX iLoadMode) {
    for (INDEX i = 0; i <= ctFonts; i++) {
      CDataType *pdt = i < ctFonts ? mdGetType<CFont>() : mdGetType<CTexture>();
      const CHAR *strFile = i < ctFonts ? _aifFonts[i].if_strFile : FOLDER_IMAGE;
      Ptr<CSmartObject> psoWaited;
      resObtainResourceEx(iLoadMode == RLM_WAIT ? psoWaited : apsoAhead[i], pdt, iLoadMode, FALSE, TRUE, strFile, "");
    }
  };
  LoadAhead(RLM_QUEUE);

  SLONG slWidth, slHeight;
  ReadPanelSize(GetSetting("PanelSize"), slWidth, slHeight);
  CStaticStackArray<WndMonitor> amon;
  wndEnumMonitors(amon);
  const Box2l boxDesktop = wndGetUsableDesktopRect(amon);
  const SLONG slCX = (boxDesktop.x0 + boxDesktop.x1) / 2;
  const SLONG slCY = (boxDesktop.y0 + boxDesktop.y1) / 2;
  const Box2l boxWindow = {slCX - slWidth / 2, slCY - slHeight / 2, slCX + (slWidth - slWidth / 2),
                           slCY + (slHeight - slHeight / 2)};

  const ULONG ulStyle = GetSetting("NakedPanel") == "1" ? NAKED_PANEL_STYLE : FRAMED_PANEL_STYLE;
  IWorkPanel *pwp = guiCreateMainWorkPanel(boxWindow, INSTALLER_TITLE, ulStyle);
  ins_pgnMainPanel = pwp;
  if (pwp != nullptr) {
    IWindowAugment::SetBackColor(guiGetWindowAugment(guiGetNode(pwp)), IDENT::FromText("Color.Back_Normal"));
  }

  LoadAhead(RLM_WAIT);
  try {
    gfxInitialize(GFX_API_SWR, 0, 0, 0, 0, 0);
  } catch (QuorvelEngine::CException &ex) {
    conFatalError("%1\n", ex.GetMessage());
  }

  for (const InstallerFont &inf : _aifFonts) {
    CFontInstance *pfi = guiRegisterFontFile(IDENT::FromText(inf.if_strIdent), inf.if_strFile);
    if (pfi != nullptr) pfi->fi_ulFlags = FontFlags(ULONG(pfi->fi_ulFlags) | inf.if_ulFlags);
  }

  // Borders outlive the GUI's start: a second window set-up in one process
  // finds them made.
  const IDENT idSeparator = IDENT::FromText("Border.Separator");
  CGuiBorder *pgbSeparator = guiFindBorder(idSeparator) == nullptr ? guiRegisterBorder(idSeparator) : nullptr;
  if (pgbSeparator != nullptr) {
    guiAddBorderEdgeLine(pgbSeparator, 3, COL_WHITE);
    guiAddBorderEdgeLine(pgbSeparator, 2, COL_WHITE);
    guiAddBorderEdgeLine(pgbSeparator, 1, COL_GREY);
  }
  const IDENT idTextBox = IDENT::FromText("Border.TextBox");
  CGuiBorder *pgbTextBox = guiFindBorder(idTextBox) == nullptr ? guiRegisterBorder(idTextBox) : nullptr;
  if (pgbTextBox != nullptr) {
    for (INDEX iEdge : {3, 2, 0, 1}) guiAddBorderEdgeLine(pgbTextBox, iEdge, COL_WHITE);
  }

  guiRegisterIcon(IDENT::FromText("InstallerImage.Folder"), FOLDER_IMAGE, 0, 0, 32, 32);
}

void CInstallerInstance::Shutdown(void) {
  gfxShutdown();
  // The panel may be gone already (the window was closed); the GUI knows.
  CGuiNode *pgnPanel = guiGetMainWorkPanel();
  if (pgnPanel != nullptr) guiTerminateObject(pgnPanel);
  ins_pgnMainPanel = nullptr;
  guiShutdown();
  if (ins_pdlgDialog != nullptr) {
    ins_pdlgDialog->Close();
    ins_pdlgDialog = nullptr;
  }
}
