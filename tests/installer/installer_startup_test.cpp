// Start-up as Setup does it: the installer's module, then the GUI module
// with every new type linked, so that pages are made by class name.

#include "core/meta/types/data_type.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/type_registry.h"
#include "core/text/compare.h"
#include "gui/core/nodes/gui_object.h"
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

TEST_F(InstallerStartup, TypesKeepTheirHashesFlagsAndMembers) {
  // Stored files name these hashes; registration and linking of every module
  // must give them as they always were.
  const struct {
    const char *strType;
    ULONG ulHash;
    ULONG ulFlags;
    INDEX ctMembers;  // -1: not a class
  } aCases[] = {
      {"Vector3f", 0x5B2202C2u, 0x20101u, 3},         {"CModule", 0xDE94FC91u, 0x20100u, 1},
      {"MeshSurfaceFlags", 0x0DE1079Du, 0x101u, -1},  {"CModelConfiguration", 0x2D547437u, 0x100u, 12},
      {"CInstallerInstance", 0x82335F62u, 0x100u, 0}, {"CButtonControl", 0x80FC8B31u, 0x100u, 6},
  };
  for (const auto &c : aCases) {
    const CDataType *pdt = mdFindDataTypeByName(c.strType);
    ASSERT_NE(pdt, nullptr) << c.strType;
    EXPECT_EQ(pdt->dt_ulStructureHash, c.ulHash) << c.strType;
    EXPECT_EQ(pdt->dt_ulFlags, c.ulFlags) << c.strType;
    const INDEX ctMembers =
        pdt->dt_slKind == DTT_STRUCT ? static_cast<const CDataType_Struct *>(pdt)->dts_asmMembers.Count() : -1;
    EXPECT_EQ(ctMembers, c.ctMembers) << c.strType;
  }
}
