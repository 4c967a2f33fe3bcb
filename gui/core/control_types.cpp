/*
 * Fills two GUI registries from fixed tables. The first table ties each control type name to a
 * parent type, a factory and two callbacks, one for registration and one for every new control.
 * The second ties the name of a data type to the control type that edits its values. The tables
 * meet only through the control type names: "BOOL" leads to "Control.CheckBox", whose row in the
 * first table leads to guiNewCheckBoxControl. The names are plain text, so the compiler does not
 * notice a misspelt one.
 */
#include "gui/core/control_types.h"

#include "gui/augments/state/blocker_augment.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/core/gui_registries.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/meta/bit_field_control.h"
#include "gui/controls/basic/button_control.h"
#include "gui/controls/basic/check_box_control.h"
#include "gui/controls/colors/color_control.h"
#include "gui/controls/colors/color_slider_control.h"
#include "gui/controls/colors/color_field_control.h"
#include "gui/controls/lists/drop_down_control.h"
#include "gui/controls/text/edit_control.h"
#include "gui/controls/basic/frame_control.h"
#include "gui/controls/colors/gradient_control.h"
#include "gui/controls/graphs/graph_control.h"
#include "gui/controls/graphs/graph_director_control.h"
#include "gui/controls/graphs/graph_holder_control.h"
#include "gui/controls/graphs/graph_invoker_control.h"
#include "gui/controls/basic/group_control.h"
#include "gui/controls/basic/holder_control.h"
#include "gui/controls/basic/label_control.h"
#include "gui/controls/lists/list_control.h"
#include "gui/controls/meta/meta_array_control.h"
#include "gui/controls/meta/meta_pointer_control.h"
#include "gui/controls/meta/meta_resource_control.h"
#include "gui/controls/meta/meta_tree_control.h"
#include "gui/controls/meta/quaternion_control.h"
#include "gui/dialogs/resources/resource_tree_control.h"
#include "gui/controls/text/script_edit_control.h"
#include "gui/controls/lists/selection_drop_down_control.h"
#include "gui/controls/colors/swatches_control.h"
#include "gui/dialogs/textures/texture_display_control.h"
#include "gui/controls/lists/tree_grid_control.h"
#include "gui/controls/basic/value_change_control.h"
#include "gui/dialogs/resources/resource_browse_list_control.h"

namespace {
// Registration and creation call both callbacks of every row.
void NoSetUp(IDENT) {}
// Fills the post-create column for types whose new controls need nothing more. A null pointer
// there would be called like any other callback.
void NoPostCreate(IDENT, CGuiNode *) {}

// Used by the "Control.ValueChange" row alone. It forwards to the exported function, so a control
// made through the registry and a direct caller of guiAddValueChangeDecoration get the same
// decorator.
void ValueChangeDecoration(IDENT idControlType, CGuiNode *pgnControl) {
  guiAddValueChangeDecoration(idControlType, pgnControl);
}
// Used by "Control.GraphInvoker" and "Control.GraphHolder". Those types have different parents,
// "Control.MetaPointer" and "Control.Base", so each row names the callback itself.
void NoCaptionState(IDENT idControlType, CGuiNode *pgnControl) { guiBlockCaptionState(idControlType, pgnControl); }

// One row of the control type table. The rows are brace-initialised by position, so the order of
// these fields must match the order in which the rows are written: type, parent, factory, set-up,
// post-create. The parent must be "" and not null when there is none, because its first character
// is read without a null check.
struct ControlTypeRow {
  const char *ctr_strType;
  const char *ctr_strParent;  // "" for none
  GuiControlFactory ctr_pfFactory;
  GuiControlSetUp ctr_pfSetUp;
  GuiControlPostCreate ctr_pfPostCreate;
};
}  // namespace

// A new value-change control shows its released border, "Border.None", in a
// decorator of its own that its presses change.
void guiAddValueChangeDecoration(IDENT, CGuiNode *pgnControl) {
  // The control type is not looked at, so any node passed here gets the same decorator under the
  // same name.
  guiCreateBorderDecorator(pgnControl, IDENT::FromText("Border.None"), FALSE,
                           IDENT::FromText("Control border decorator"));
}

// These controls show no caption of their own.
void guiBlockCaptionState(IDENT, CGuiNode *pgnControl) {
  // The spelling of the state name is part of the identifier. Changing it here alone would block a
  // different state from the one the rest of the GUI knows.
  guiBlockState(pgnControl, IDENT::FromText("NodeState.ForbidenCaption"));
}

// Registers the standard control types in table order. Several types may share one class: the ten
// "Control.TextBox" variants, from "Control.TextBox" to "Control.TextBox_Labeled_SL_VC", use
// guiNewEditControl and differ here only in their names. Such rows also repeat the set-up
// callback, since set-up belongs to a control type and not to a class. "Control.Base" is the one
// root; every other row names a parent. A new type needs a row with both callbacks filled in,
// using the empty ones where it has nothing to do.
void guiRegisterDefaultControlTypes(void) {
  // "Control.MetaTree" comes before its parent: parents are looked up only
  // when a control is created.
  static const ControlTypeRow actr[] = {
      {"Control.Base", "", &guiNewBaseControl, &NoSetUp, &NoPostCreate},
      {"Control.Button", "Control.Base", &guiNewButtonControl, &guiSetupButtonControl, &NoPostCreate},
      {"Control.Button_Flat", "Control.Base", &guiNewButtonControl, &guiSetupButtonControl, &NoPostCreate},
      {"Control.Button_Push", "Control.Base", &guiNewButtonControl, &guiSetupButtonControl, &NoPostCreate},
      {"Control.Label", "Control.Base", &guiNewLabelControl, &NoSetUp, &NoPostCreate},
      {"Control.Holder", "Control.Base", &guiNewHolderControl, &NoSetUp, &NoPostCreate},
      {"Control.Group", "Control.Base", &guiNewGroupControl, &NoSetUp, &NoPostCreate},
      {"Control.Frame", "Control.Base", &guiNewFrameControl, &NoSetUp, &NoPostCreate},
      {"Control.CheckBox", "Control.Base", &guiNewCheckBoxControl, &guiSetupCheckBoxControl, &NoPostCreate},
      {"Control.ValueChange", "Control.Base", &guiNewValueChangeControl, &NoSetUp, &ValueChangeDecoration},
      {"Control.TextBox", "Control.Base", &guiNewEditControl, &guiSetupEditControl, &NoPostCreate},
      {"Control.TextBox_SL", "Control.Base", &guiNewEditControl, &guiSetupEditControl, &NoPostCreate},
      {"Control.TextBox_SL_VC", "Control.Base", &guiNewEditControl, &guiSetupEditControl, &NoPostCreate},
      {"Control.TextBox_Naked", "Control.Base", &guiNewEditControl, &guiSetupEditControl, &NoPostCreate},
      {"Control.TextBox_Naked_SL", "Control.Base", &guiNewEditControl, &guiSetupEditControl, &NoPostCreate},
      {"Control.TextBox_Naked_SL_VC", "Control.Base", &guiNewEditControl, &guiSetupEditControl, &NoPostCreate},
      {"Control.TextBox_Thin_SL", "Control.Base", &guiNewEditControl, &guiSetupEditControl, &NoPostCreate},
      {"Control.TextBox_Labeled", "Control.Base", &guiNewEditControl, &guiSetupEditControl, &NoPostCreate},
      {"Control.TextBox_Labeled_SL", "Control.Base", &guiNewEditControl, &guiSetupEditControl, &NoPostCreate},
      {"Control.TextBox_Labeled_SL_VC", "Control.Base", &guiNewEditControl, &guiSetupEditControl, &NoPostCreate},
      {"Control.ScriptEdit", "Control.TextBox", &guiNewScriptEditControl, &guiSetupScriptEditControl, &NoPostCreate},
      {"Control.Color", "Control.Base", &guiNewColorControl, &NoSetUp, &NoPostCreate},
      {"Control.ColorSlider", "Control.Base", &guiNewColorSliderControl, &NoSetUp, &NoPostCreate},
      {"Control.Swatches", "Control.Base", &guiNewSwatchesControl, &NoSetUp, &NoPostCreate},
      {"Control.ColorSpectrum", "Control.Base", &guiNewColorSpectrumControl, &NoSetUp, &NoPostCreate},
      {"Control.MetaTree", "Control.TreeGrid", &guiNewMetaTreeControl, &guiSetupMetaTreeControl, &NoPostCreate},
      {"Control.TreeGrid", "Control.Base", &guiNewTreeGridControl, &guiSetupTreeGridControl, &NoPostCreate},
      {"Control.BitField", "Control.Base", &guiNewBitFieldControl, &NoSetUp, &NoPostCreate},
      {"Control.BitField_Naked", "Control.Base", &guiNewBitFieldControl, &NoSetUp, &NoPostCreate},
      {"Control.DropDown", "Control.Base", &guiNewDropDownControl, &NoSetUp, &NoPostCreate},
      {"Control.DropDown_Naked", "Control.Base", &guiNewDropDownControl, &NoSetUp, &NoPostCreate},
      {"Control.SelectionDropDown", "Control.Base", &guiNewSelectionDropDownControl, &NoSetUp, &NoPostCreate},
      {"Control.SelectionDropDown_MS", "Control.Base", &guiNewSelectionDropDownControl, &NoSetUp, &NoPostCreate},
      {"Control.List", "Control.Base", &guiNewListControl, &guiSetupListControl, &NoPostCreate},
      {"Control.ResourceBrowseList", "Control.List", &guiNewResourceBrowseListControl,
       &guiSetupResourceBrowseListControl, &NoPostCreate},
      {"Control.ResourceBrowseListSystem", "Control.List", &guiNewResourceBrowseListControl,
       &guiSetupResourceBrowseListControl, &NoPostCreate},
      {"Control.ResourceTree", "Control.TreeGrid", &guiNewResourceTreeControl, &NoSetUp, &NoPostCreate},
      {"Control.ResourceTree_MS", "Control.TreeGrid", &guiNewResourceTreeControl, &NoSetUp, &NoPostCreate},
      {"Control.ResourceList", "Control.TreeGrid", &guiNewResourceTreeControl, &NoSetUp, &NoPostCreate},
      {"Control.ResourceList_MS", "Control.TreeGrid", &guiNewResourceTreeControl, &NoSetUp, &NoPostCreate},
      {"Control.MetaResource", "Control.Base", &guiNewMetaResourceControl, &guiSetupMetaResourceControl, &NoPostCreate},
      {"Control.MetaResource_Naked", "Control.Base", &guiNewMetaResourceControl, &guiSetupMetaResourceControl,
       &NoPostCreate},
      {"Control.MetaArray", "Control.Base", &guiNewMetaArrayControl, &NoSetUp, &NoPostCreate},
      {"Control.MetaPointer", "Control.Base", &guiNewMetaPointerControl, &NoSetUp, &NoPostCreate},
      {"Control.TextureDisplay", "Control.Base", &guiNewTextureDisplayControl, &guiSetupTextureDisplayControl,
       &NoPostCreate},
      {"Control.GraphInvoker", "Control.MetaPointer", &guiNewGraphInvokerControl, &NoSetUp, &NoCaptionState},
      {"Control.GraphHolder", "Control.Base", &guiNewGraphHolderControl, &NoSetUp, &NoCaptionState},
      {"Control.Graph", "Control.Base", &guiNewGraphControl, &guiSetupGraphControl, &NoPostCreate},
      {"Control.GraphDirector", "Control.Base", &guiNewGraphDirectorControl, &NoSetUp, &NoPostCreate},
      {"Control.Gradient", "Control.Base", &guiNewGradientControl, &NoSetUp, &NoPostCreate},
      {"Control.Quaternion", "Control.Base", &guiNewQuaternionControl, &NoSetUp, &NoPostCreate},
  };
  for (const ControlTypeRow &ctr : actr) {
    // An empty parent text becomes the null identifier instead of being passed through FromText.
    // For "Control.Base" the first character is 0, so idParent is IDENT(); for
    // "Control.ScriptEdit" it is the identifier of "Control.TextBox".
    const IDENT idParent = ctr.ctr_strParent[0] != 0 ? IDENT::FromText(ctr.ctr_strParent) : IDENT();
    // The texts are turned into identifiers here, while the function pointers are passed on as
    // they stand in the row.
    guiRegisterControlType(IDENT::FromText(ctr.ctr_strType), idParent, ctr.ctr_pfFactory, ctr.ctr_pfSetUp,
                           ctr.ctr_pfPostCreate);
  }
}

// Registers which control edits a value of each data type. Whole and floating-point numbers share
// "Control.TextBox_Naked_SL_VC", while CString, IDENT and Time use the same name without "_VC",
// and the four flag types share "Control.BitField_Naked". As an example, "INDEX" maps to
// "Control.TextBox_Naked_SL_VC", which the control type table creates with guiNewEditControl. A
// pointer to CGraph has a row of its own, "*CGraph", beside the general "*" row.
void guiRegisterDefaultMetaTypeControls(void) {
  // "*" is any pointer, "Meta resource" a resource pointer, "ENUM" an
  // enumeration, "Undefined type" what the property controls cannot edit.
  static const struct {
    // The left column is matched as text, so it has to be spelt as the data type is named,
    // including the leading "*" of "*CGraph".
    const char *strDataType;
    const char *strControlType;
  } aRows[] = {
      {"BOOL", "Control.CheckBox"},
      {"COLOR", "Control.Color"},
      {"CString", "Control.TextBox_Naked_SL"},
      {"INDEX", "Control.TextBox_Naked_SL_VC"},
      {"IDENT", "Control.TextBox_Naked_SL"},
      {"Time", "Control.TextBox_Naked_SL"},
      {"PIX", "Control.TextBox_Naked_SL_VC"},
      {"UBYTE", "Control.TextBox_Naked_SL_VC"},
      {"SBYTE", "Control.TextBox_Naked_SL_VC"},
      {"UWORD", "Control.TextBox_Naked_SL_VC"},
      {"SWORD", "Control.TextBox_Naked_SL_VC"},
      {"ULONG", "Control.TextBox_Naked_SL_VC"},
      {"SLONG", "Control.TextBox_Naked_SL_VC"},
      {"FLOAT", "Control.TextBox_Naked_SL_VC"},
      {"DOUBLE", "Control.TextBox_Naked_SL_VC"},
      {"BFLAGS", "Control.BitField_Naked"},
      {"WFLAGS", "Control.BitField_Naked"},
      {"LFLAGS", "Control.BitField_Naked"},
      {"QFLAGS", "Control.BitField_Naked"},
      {"ENUM", "Control.DropDown_Naked"},
      {"Meta resource", "Control.MetaResource_Naked"},
      {"CStaticArray", "Control.MetaArray"},
      {"CStaticStackArray", "Control.MetaArray"},
      {"CDynamicContainer", "Control.MetaArray"},
      {"*", "Control.MetaPointer"},
      {"Undefined type", "Control.Label"},
      {"*CGraph", "Control.GraphInvoker"},
      {"CGraphHolder", "Control.GraphHolder"},
      {"CGradient", "Control.Gradient"},
      {"Quaternion4f", "Control.Quaternion"},
      {"CText", "Control.Text"},
  };
  // Only the two names are registered here; no control is created and no control type is looked up
  // by this loop.
  for (const auto &r : aRows) {
    guiRegisterMetaTypeControl(IDENT::FromText(r.strDataType), IDENT::FromText(r.strControlType));
  }
}
