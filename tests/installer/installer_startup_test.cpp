// Start-up as Setup does it: the installer's module, then the GUI module
// with every new type linked, so that pages are made by class name.

#include "core/meta/types/data_type.h"
#include "core/meta/types/type_registry.h"
#include "core/text/compare.h"
#include "gui/core/gui_object.h"
#include "installer/dialogs/wizard_page.h"
#include "tests/installer/installer_fixture.h"

namespace {
class InstallerStartup : public InstallerFixture {};
}  // namespace

TEST_F(InstallerStartup, LinksTheTypesAndMakesPagesByClassName) {
  // The fixture registered as start-up does: the installer's module first,
  // then "Bin/DovuvaDuz.module" and the linking.
  for (const char *strType : {"CInstallerInstance", "CInstallerDialog", "CInsDlgWizard", "CInsDlgCommon",
                              "CButtonControl", "CLabelControl"}) {
    CDataType *pdt = mdFindDataTypeByName(strType);
    ASSERT_NE(pdt, nullptr) << strType;
    EXPECT_NE(pdt->dt_ulFlags & DTF_LINKED, 0u) << strType;
  }
  EXPECT_TRUE(CDataType::IsDerivedFrom(mdFindDataTypeByName("CInsDlgCommon"), mdGetType<CInstallerDialog>()));

  StartWindow();
  if_pins->SetSetting("Welcome.Class", "CInsDlgCommon");
  if_pins->CreateDialog("Welcome");
  CInstallerDialog *pdlg = if_pins->GetDialog();
  ASSERT_NE(pdlg, nullptr);
  EXPECT_TRUE(guiIsObjectOfType(pdlg, mdGetType<CInsDlgCommon>()));
  EXPECT_EQ(std::string(pdlg->dlg_strName.Text()), "Welcome");
  EXPECT_EQ(pdlg->dlg_pinsInstance, if_pins);
  EXPECT_NE(pdlg->GetHostNode(), nullptr);
  // The next page replaces it, and the first one's host is gone.
  if_pins->SetSetting("Second.Class", "CInsDlgWizard");
  if_pins->CreateDialog("Second");
  EXPECT_TRUE(guiIsObjectOfType(if_pins->GetDialog(), mdGetType<CInsDlgWizard>()));
  EXPECT_FALSE(guiIsObjectOfType(if_pins->GetDialog(), mdGetType<CInsDlgCommon>()));
}
