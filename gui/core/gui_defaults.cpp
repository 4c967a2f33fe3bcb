/*
 * Fills the GUI registries with the built-in look: borders, cursors, colours, integer values and
 * icons, followed by the default control types. guiRegisterGuiDefaults runs the steps in order,
 * and each step walks literal tables or calls and hands every entry to its registry under a name.
 * The small helpers in the unnamed namespace build those entries: Border, Color, Hue and
 * ChannelHue wrap the registration, and SkinFile gives the image paths. Order matters within the
 * colours, because HalfColor reads back a colour that an earlier line registered.
 */
#include "gui/core/gui_defaults.h"

#include "core/color/color.h"
#include "core/format/print.h"
#include "core/ident/ident_text.h"
#include "core/strings/string.h"

#include <iterator>
#include "gui/core/control_types.h"
#include "gui/core/drawing/gui_borders.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_cursors.h"
#include "gui/core/drawing/gui_icons.h"
#include "gui/core/gui_registries.h"

namespace {
const char *const SKIN = "Content/QuorvelEditor2/Gui/Default/";

// The names given here are relative to the skin folder and may hold a subfolder:
// "Cursors/Cursors.tga" becomes "Content/QuorvelEditor2/Gui/Default/Cursors/Cursors.tga".
CString SkinFile(const char *strName) { return CString(SKIN) + strName; }

// The tables below fill this by position, so the order left, top, right, bottom must stay as it
// is.
struct BorderLine {
  COLOR bl_colLeft, bl_colTop, bl_colRight, bl_colBottom;
};

// Adds the lines in the order listed. An existing border is left untouched, since going on would
// append the same lines to it once more; a failed registration skips the border without a report.
void Border(const char *strName, std::initializer_list<BorderLine> abl) {
  // Borders live until process end: a second start-up finds them.
  if (guiFindBorder(Id(strName)) != nullptr) return;
  CGuiBorder *pgb = guiRegisterBorder(Id(strName));
  if (pgb == nullptr) return;
  for (const BorderLine &bl : abl) guiAddBorderLine(pgb, bl.bl_colLeft, bl.bl_colTop, bl.bl_colRight, bl.bl_colBottom);
}

BorderLine All(COLOR col) { return {col, col, col, col}; }

// Takes the group before the name, the other way round from guiRegisterColor, so that runs of
// calls for one group line up.
void Color(const char *strGroup, const char *strName, COLOR col) { guiRegisterColor(Id(strName), Id(strGroup), col); }

// Halfway towards white, from the colour's value at this moment (a saved
// scheme's, when there is one).
void HalfColor(const char *strGroup, const char *strName, const char *strOf) {
  // The colour named by strOf must already be registered. For 0xFFD4D0C8 the result is close to
  // 0xFFEAE8E4: each channel moves half of its distance to 0xFF, and the alpha is already full.
  Color(strGroup, strName, colLerp(guiGetColor(Id(strOf)), 0xFFFFFFFF, 128));
}

// The seven shades of the constant hues, darkest first.
const char *const SHADE_SUFFIXES[7] = {"_VeryDark", "_Dark", "_MediumDark", "", "_MediumLight", "_Light", "_VeryLight"};

// Pairs acol[i] with SHADE_SUFFIXES[i], so the shades must come darkest first: for "Gray", acol[0]
// becomes "Color.Gray_VeryDark" and acol[6] "Color.Gray_VeryLight".
void Hue(const char *strHue, const COLOR acol[7]) {
  for (INDEX i = 0; i < 7; i++) {
    Color("ColorGroup.Constants", (CString("Color.") + strHue + SHADE_SUFFIXES[i]).Text(), acol[i]);
  }
}

// A pure hue: its channels (mask of red 0xFF0000, green 0xFF00, blue 0xFF)
// 0x3F to 0xFF in the darker shades, then full with the others rising.
void ChannelHue(const char *strHue, ULONG ulMask) {
  static const ULONG aulLevels[4] = {0x3F, 0x7F, 0xBF, 0xFF};
  COLOR acol[7];
  // Multiplying by 0x010101 copies the level into all three channels, and the mask keeps the
  // wanted ones. For red, level 0x3F gives 0x3F3F3F and then 0xFF3F0000; the fourth level gives
  // the pure 0xFFFF0000.
  for (INDEX i = 0; i < 4; i++) acol[i] = 0xFF000000u | (ulMask & (aulLevels[i] * 0x010101u));
  // Here the masked channels stay full and the inverted mask lets the others rise; the 0xFFFFFF
  // cuts off the alpha bits that inverting turned on. Red goes on with 0xFFFF3F3F, 0xFFFF7F7F and
  // 0xFFFFBFBF. The level 0xFF is left out, as it would make every hue end in white.
  for (INDEX i = 0; i < 3; i++) acol[4 + i] = 0xFF000000u | ulMask | (~ulMask & 0xFFFFFFu & (aulLevels[i] * 0x010101u));
  Hue(strHue, acol);
}
}  // namespace

void guiRegisterDefaultBorders(void) {
  // Registered without lines, so that looking up this name finds a border that has nothing to
  // draw.
  Border("Border.None", {});
  Border("Border.Thin", {All(0xFF000000)});
  Border("Border.Thin_Bright", {All(0xFF808080)});
  // Unlike Border.None this has a line, drawn with alpha 0.
  Border("Border.Thin_Invisible", {All(0x00000000)});
  Border("Border.Thin_3D", {{0xFF808080, 0xFF808080, 0xFFFFFFFF, 0xFFFFFFFF}});
  // A light left and top with a dark right and bottom looks raised; the _In borders put the dark
  // sides first and look sunken. The M3D pair does the same with two lines.
  Border("Border.S3D_Out", {{0xFFEAEAE4, 0xFFEAEAE4, 0xFF404040, 0xFF404040}});
  Border("Border.S3D_In", {{0xFF404040, 0xFF404040, 0xFFD4D0C8, 0xFFD4D0C8}});
  Border("Border.M3D_Out",
         {{0xFFFFFFFF, 0xFFFFFFFF, 0xFF404040, 0xFF404040}, {0xFFD4D0C8, 0xFFD4D0C8, 0xFF808080, 0xFF808080}});
  Border("Border.M3D_In",
         {{0xFF808080, 0xFF808080, 0xFFFFFFFF, 0xFFFFFFFF}, {0xFF404040, 0xFF404040, 0xFFD4D0C8, 0xFFD4D0C8}});
  // Each side has a colour of its own (left green, top blue, right cyan, bottom red), so sides
  // that get mixed up show at once.
  const BorderLine blTest = {0xFF00FF00, 0xFF0000FF, 0xFF00FFFF, 0xFFFF0000};
  Border("Border.Test", {blTest, blTest, blTest, blTest});
  Border("Border.Test_Thin", {All(0xFF3E9EFF)});
}

// The cursors share one image, and a row's index is also its place in it. A new row therefore goes
// at the end, unless the image is rearranged too, and both the array size and the loop bound must
// grow with it.
void guiRegisterDefaultCursors(void) {
  static const struct {
    const char *strName;
    SLONG slHotX, slHotY;
  } aCursors[13] = {
      {"Cursor.Arrow", 8, 6},    {"Cursor.Wait", 12, 14},     {"Cursor.IBeam", 11, 12},    {"Cursor.SizeNS", 11, 13},
      {"Cursor.SizeWE", 14, 11}, {"Cursor.SizeNWSE", 11, 11}, {"Cursor.SizeSWNE", 10, 11}, {"Cursor.SizeAll", 13, 13},
      {"Cursor.Hand", 8, 3},     {"Cursor.Forbid", 15, 16},   {"Cursor.DragLink", 4, 3},   {"Cursor.DragCopy", 4, 3},
      {"Cursor.DragMove", 4, 3},
  };
  const CString strSheet = SkinFile("Cursors/Cursors.tga");
  for (INDEX i = 0; i < 13; i++) {
    // The last pair is the cell's corner: the cells lie side by side at 32 pixel steps, so
    // "Cursor.IBeam" at index 2 starts at x 64 and "Cursor.DragMove" at index 12 starts at x 384.
    guiRegisterCursor(aCursors[i].strName, strSheet.Text(), {aCursors[i].slHotX, aCursors[i].slHotY}, {32 * i, 0});
  }
}

void guiRegisterDefaultColors(void) {
  const char *const CONSTANTS = "ColorGroup.Constants";
  Color(CONSTANTS, "Color.None", 0x00000000);
  Color(CONSTANTS, "Color.Black", 0xFF000000);
  Color(CONSTANTS, "Color.White", 0xFFFFFFFF);
  // Written out in steps of 0x20 because ChannelHue cannot make it: with all three channels in the
  // mask, the shades from the fourth on would all be white.
  static const COLOR acolGray[7] = {0xFF1F1F1F, 0xFF3F3F3F, 0xFF5F5F5F, 0xFF7F7F7F, 0xFF9F9F9F, 0xFFBFBFBF, 0xFFDFDFDF};
  Hue("Gray", acolGray);
  ChannelHue("Red", 0xFF0000);
  ChannelHue("Green", 0x00FF00);
  ChannelHue("Blue", 0x0000FF);
  ChannelHue("Cyan", 0x00FFFF);
  ChannelHue("Magenta", 0xFF00FF);
  ChannelHue("Yellow", 0xFFFF00);
  // Orange, brown and pink mix their channels unevenly, which a channel mask cannot express, so
  // their shades are listed by hand, again darkest first.
  static const COLOR acolOrange[7] = {0xFF5F1F00, 0xFF7F3F00, 0xFF9F5F00, 0xFFFF7F3F,
                                      0xFFFF9F5F, 0xFFFFBF7F, 0xFFFFFF9F};
  Hue("Orange", acolOrange);
  static const COLOR acolBrown[7] = {0xFF3F1F00, 0xFF5F3F0F, 0xFF7F5F1F, 0xFF8C2717,
                                     0xFFBF3F0F, 0xFFBF7F1F, 0xFFBFBF3F};
  Hue("Brown", acolBrown);
  static const COLOR acolPink[7] = {0xFF9A5454, 0xFFAA6464, 0xFFBA7474, 0xFFC87878, 0xFFD67C7C, 0xFFE68C8C, 0xFFF68C8C};
  Hue("Pink", acolPink);

  for (INDEX i = 1; i <= 9; i++) {
    // The 0 before %1 is literal text, so the names run from "Color.Custom01" to "Color.Custom09";
    // a tenth would come out as "Color.Custom010". All nine start as the same grey.
    Color("ColorGroup.Custom", strPrintF("Color.Custom0%1", i).Text(), 0xFF7F7F7F);
  }

  const char *const SHARED = "ColorGroup.Shared";
  // The names are the lookup keys and must match their users letter for letter. The last two
  // entries carry no "Color." prefix although they are in the same group.
  static const struct {
    const char *strName;
    COLOR col;
  } aShared[] = {
      {"Color.Text_Normal", 0xFF000000},         {"Color.Text_Inverted", 0xFFFFFFFF},
      {"Color.Text_Hovered", 0xFF0000FF},        {"Color.Text_Selected", 0xFF000000},
      {"Color.Text_Disabled", 0xFF7F7F7F},       {"Color.AccentChar_Normal", 0xFF2427DC},
      {"Color.AccentChar_Selected", 0xFF2427DC}, {"Color.Back_Normal", 0xFFD4D0C8},
      {"Color.Back_Inverted", 0xFF2D1F27},       {"Color.Back_Accent", 0xFFFFFFFF},
      {"Color.Back_Menu", 0xFFD4D0C8},           {"Color.Back_PushedButton", 0xFFFFF5B8},
      {"Color.Back_Grayed", 0xFFC8C8C8},         {"Color.Back_Hoverted", 0xFFD4D0C8},
      {"Color.Back_Selected", 0xFFFFF9EB},       {"Color.Holder_Normal", 0xFFD4D0C8},
      {"SelectedBorderColor", 0xFF0A246A},       {"ToolTipBackgroundColor", 0xFFFFFFE1},
  };
  for (const auto &c : aShared) Color(SHARED, c.strName, c.col);

  const char *const TREE = "ColorGroup.TreeGridControl";
  Color(TREE, "TreeGrid.TextColor", 0xFF000000);
  Color(TREE, "TreeGrid.SelectedTextColor", 0xFF000000);
  Color(TREE, "TreeGrid.BackColor", 0xFFFFFFFF);
  Color(TREE, "TreeGrid.SelectedBackColor", 0xFFFFF7E1);
  Color(TREE, "TreeGrid.FocusedBackColor", 0xFFDCE2F0);
  Color(TREE, "TreeGrid.FocusedAndSelectedBackColor", 0xFFF9EACA);
  // Set directly because a step towards white would change nothing here: TreeGrid.BackColor
  // defaults to white.
  Color(TREE, "TreeGrid.BackColorNoInput", 0xFFFFFFFF);
  // The three NoInput backgrounds are derived from the entries just above, so these calls must
  // stay below them. They follow a saved scheme's value for the source colour, not the literal in
  // this function.
  HalfColor(TREE, "TreeGrid.SelectedBackColorNoInput", "TreeGrid.SelectedBackColor");
  HalfColor(TREE, "TreeGrid.FocusedBackColorNoInput", "TreeGrid.FocusedBackColor");
  HalfColor(TREE, "TreeGrid.FocusedAndSelectedBackColorNoInput", "TreeGrid.FocusedAndSelectedBackColor");
  Color(TREE, "TreeGrid.GridColor", 0xFFD4D0C8);
  Color(TREE, "TreeGrid.SelectedGridColor", 0xFFD4D0C8);
  Color(TREE, "TreeGrid.FocusedGridColor", 0xFF95928C);
  Color(TREE, "TreeGrid.FocusedAndSelectedGridColor", 0xFF95928C);
  // Again after their sources: the four grid colours above must be registered before they are
  // paled.
  HalfColor(TREE, "TreeGrid.GridColorNoInput", "TreeGrid.GridColor");
  HalfColor(TREE, "TreeGrid.SelectedGridColorNoInput", "TreeGrid.SelectedGridColor");
  HalfColor(TREE, "TreeGrid.FocusedGridColorNoInput", "TreeGrid.FocusedGridColor");
  HalfColor(TREE, "TreeGrid.FocusedAndSelectedGridColorNoInput", "TreeGrid.FocusedAndSelectedGridColor");

  const char *const LIST = "ColorGroup.ListControl";
  Color(LIST, "ListControl.FocusedBackColor", 0xFFE6E6E6);
  Color(LIST, "ListControl.SelectedAndFocusedBackColor", 0xFFF0F0F0);
  Color(LIST, "ListControl.SelectedBackColor", 0xFFFFFAE6);
  Color(LIST, "ListControl.StringItemColor", 0xFF000000);
  Color(LIST, "ListControl.StringItemSelectedColor", 0xFFFF0000);
  // The NoInput colours of the list are literals, unlike those of the tree, so changing
  // ListControl.FocusedBackColor does not shift this default with it.
  Color(LIST, "ListControl.NoInputFocusedBackColor", 0xFFFAFAFA);
  Color(LIST, "ListControl.NoInputSelectedAndFocusedBackColor", 0xFFFCFCFC);
  Color(LIST, "ListControl.NoInputSelectedBackColor", 0xFFFFFFF5);
  Color(LIST, "ListControl.NoInputStringItemColor", 0xFFDFDFDF);
  Color(LIST, "ListControl.NoInputStringItemSelectedColor", 0xFF7F7F7F);

  Color("ColorGroup.Misc", "FilePanel.SelectedListBackColor", 0xFFA6CAF0);
  Color("ColorGroup.ViewControl", "View.BackColor", 0xFF808080);
  Color("ColorGroup.InfoTip", "Color.InfoTip_Back", 0xFFFFFFE1);
  const char *const STATUS = "ColorGroup.StatusBar";
  Color(STATUS, "Color.StatusLine_BackEntity", 0xFFB2D2FF);
  Color(STATUS, "Color.StatusLine_BackMesh", 0xFFD0FFC1);
  Color(STATUS, "Color.StatusLine_BackGrid", 0xFFB9B9B4);
  Color(STATUS, "Color.StatusLine_Warning", 0xFFFFFFC0);
  Color(STATUS, "Color.StatusLine_Error", 0xFFFFC0C0);
  // Black with alpha 0x19, 25 of 255 or about a tenth, so what lies beneath stays visible; the
  // border below it is opaque.
  Color("ColorGroup.AxisPreview", "Color.AxisPreviewFilterColor", 0x19000000);
  Color("ColorGroup.AxisPreview", "Color.AxisPreviewBorderColor", 0xFF000000);
}

// Plain integers looked up by name, in the same way as the colours.
void guiRegisterDefaultValues(void) {
  guiRegisterValue(Id("Value.PanelTitleDecorator_NormalSize"), 17);
  guiRegisterValue(Id("Value.PanelTitleDecorator_DockedSize"), 13);
  guiRegisterValue(Id("ActiveNormalScrollSize"), 14);
  guiRegisterValue(Id("MinimumScrollSize"), 8);
  guiRegisterValue(Id("BitFieldPopupHeight"), 140);
  guiRegisterValue(Id("DefaultIconWidth"), 15);
  guiRegisterValue(Id("DefaultIconHeight"), 15);
  guiRegisterValue(Id("Value.CtrlSpliterDecorator_Size"), 3);
}

void guiRegisterDefaultIcons(void) {
  // The icon's rectangle within its image: left, top, width and height in pixels. The size is that
  // of the drawing, not of the cell around it: the right arrow starts at x 16 and is 4 wide, and
  // the left arrow starts at x 24.
  struct IconRow {
    const char *strName;
    SLONG x, y, w, h;
  };
  static const IconRow aGui[] = {
      {"Icon.Direction.Down_Enabled", 0, 0, 8, 4},
      {"Icon.Direction.Up_Enabled", 8, 0, 8, 4},
      {"Icon.Direction.Right_Enabled", 16, 0, 4, 8},
      {"Icon.Direction.Left_Enabled", 24, 0, 4, 8},
      {"Icon.Direction.Down_Disabled", 0, 8, 7, 4},
      {"Icon.Direction.Up_Disabled", 8, 8, 7, 4},
      {"Icon.Direction.Right_Disabled", 16, 8, 4, 7},
      {"Icon.Direction.Left_Disabled", 24, 8, 4, 7},
      {"Icon.Direction.Down_Selected", 0, 16, 7, 4},
      {"Icon.Direction.Up_Selected", 8, 16, 7, 4},
      {"Icon.Direction.Right_Selected", 16, 16, 4, 7},
      {"Icon.Direction.Left_Selected", 24, 16, 4, 7},
      {"Icon.Close_Enabled", 64, 0, 8, 7},
      {"Icon.Maximize_Enabled", 80, 0, 8, 8},
      {"Icon.Minimize_Enabled", 96, 0, 10, 10},
      {"Icon.Check_Enabled", 112, 0, 10, 10},
      {"Icon.Close_Disabled", 64, 16, 8, 7},
      {"Icon.Maximize_Disabled", 80, 16, 10, 10},
      {"Icon.Minimize_Disabled", 96, 16, 10, 10},
      {"Icon.Check_Disabled", 112, 16, 10, 10},
      {"Icon.Expand_Normal", 0, 32, 11, 11},
      {"Icon.Colapse_Normal", 16, 32, 11, 11},
      {"Icon.Expand_Selected", 32, 32, 11, 11},
      {"Icon.Colapse_Selected", 48, 32, 11, 11},
      {"Icon.Browse_Enabled", 64, 32, 10, 10},
      {"Icon.Add_Enabled", 80, 32, 8, 8},
      {"Icon.Delete_Enabled", 88, 32, 8, 8},
      {"Icon.MoveDown_Enabled", 80, 40, 8, 8},
      {"Icon.MoveUp_Enabled", 88, 40, 8, 8},
      {"Icon.ValueChange", 0, 48, 16, 16},
      {"Icon.ValueChangeHoverted", 16, 48, 16, 16},
      {"Icon.Warning", 0, 96, 32, 32},
      {"Icon.Question", 32, 96, 32, 32},
      {"Icon.Stop", 64, 96, 32, 32},
      {"Icon.Info", 96, 96, 32, 32},
      {"Icon.Graph", 64, 48, 16, 16},
      {"Icon.EFCPGraph", 48, 48, 16, 16},
      {"Icon.SwapColors", 80, 48, 16, 16},
      {"Icon.ColorPicker", 96, 48, 16, 16},
      {"Icon.Brush", 112, 48, 16, 16},
      {"Icon.Eraser", 0, 64, 16, 16},
      {"Icon.Smudge", 16, 64, 16, 16},
      {"Icon.GreenCheck", 64, 64, 10, 10},
      {"Icon.Breakpoint", 96, 64, 16, 16},
      {"Icon.Bookmark", 112, 64, 16, 16},
      {"Icon.Clock", 0, 80, 16, 16},
      {"Icon.Root", 16, 80, 12, 12},
      {"Icon.OneLevelUp", 28, 80, 12, 12},
      {"Icon.NewDirectory", 40, 80, 12, 12},
      {"Icon.Previous", 52, 80, 12, 12},
      {"Icon.Next", 64, 80, 12, 12},
      {"Icon.SmallClock", 76, 80, 12, 12},
      {"Icon.List", 88, 80, 12, 12},
      {"Icon.Find", 100, 80, 12, 12},
      {"Icon.Favorites", 112, 80, 12, 12},
  };
  // Several names may share a rectangle: the .exe and .com icons both use the one at 16, 0.
  static const IconRow aFiles[] = {
      {"DrivesIcon", 80, 16, 16, 16},
      {"DrivesIconChecked", 96, 16, 16, 16},
      {"DirectoryIcon", 0, 0, 16, 16},
      {"DirectoryIconChecked", 32, 16, 16, 16},
      {"VirtualTreeIcon", 0, 16, 16, 16},
      {"VirtualTreeIconChecked", 48, 16, 16, 16},
      {"VirtualTreeReadOnlyIcon", 16, 16, 16, 16},
      {"VirtualTreeReadOnlyIconChecked", 64, 16, 16, 16},
      {"Icon.BlankFile", 48, 0, 16, 16},
      {"Icon.InvalidFile", 64, 0, 16, 16},
      {".exe icon", 16, 0, 16, 16},
      {".com icon", 16, 0, 16, 16},
      {".txt icon", 32, 0, 16, 16},
  };
  static const IconRow aPatterns[] = {{"Icon.Patern_Diagonal", 0, 0, 16, 16}};
  // Ties each table to the image its rectangles refer to. The row count comes from std::size, so a
  // row added to a table is registered without further changes; a new image needs a table and an
  // entry here.
  const struct {
    const char *strFile;
    const IconRow *air;
    size_t ct;
  } aSheets[] = {
      {"NewGuiIcons.tga", aGui, std::size(aGui)},
      {"FileIcons.tex", aFiles, std::size(aFiles)},
      {"Patterns/Pattern01.tga", aPatterns, std::size(aPatterns)},
  };
  for (const auto &s : aSheets) {
    // Built once per image, as all rows of a table share the path.
    const CString strFile = SkinFile(s.strFile);
    for (size_t i = 0; i < s.ct; i++) {
      const IconRow &ir = s.air[i];
      guiRegisterIcon(Id(ir.strName), strFile.Text(), ir.x, ir.y, ir.w, ir.h);
    }
  }
}

// The control types and the controls for meta types come last, when the borders, cursors, colours,
// values and icons are already in their registries.
void guiRegisterGuiDefaults(void) {
  guiRegisterDefaultBorders();
  guiRegisterDefaultCursors();
  guiRegisterDefaultColors();
  guiRegisterDefaultValues();
  guiRegisterDefaultIcons();
  guiRegisterDefaultControlTypes();
  guiRegisterDefaultMetaTypeControls();
}
